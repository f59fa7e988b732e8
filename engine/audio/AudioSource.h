#pragma once
// AudioSource: a component that plays one clip through the mixer. Play starts the clip from its
// first sample at the start of the block the mixer writes for the current frame; Stop and a
// clip's end without loop take effect at a block boundary too, so what a stepped run hears is
// exact to the sample. A paused source keeps its place and does not count as playing. Disabling
// the component (or its object) stops it; enabling it again replays the clip when playOnAwake.
// Fields "volume", "loop", "mute", "playOnAwake", "pitch", "spatialBlend" travel in templates.
// Only pitch 1 and a spatial blend of 0 are mixed: other values are stored and logged once.
// Main thread only (the mixer runs in the frame loop).
#include <cstdint>
#include <memory>

#include "engine/core/Component.h"

namespace engine {

class AudioClip;

class AudioSource : public Component {
    ENGINE_TYPE(AudioSource, Component)
public:
    AudioSource();
    ~AudioSource() override;

    AudioClip* clip() const;
    void SetClip(AudioClip* clip);
    float volume() const { return volume_; }
    void SetVolume(float volume);
    bool loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    bool mute() const { return mute_; }
    void SetMute(bool mute) { mute_ = mute; }
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool play) { playOnAwake_ = play; }
    float pitch() const { return pitch_; }
    void SetPitch(float pitch);
    float spatialBlend() const { return spatialBlend_; }
    void SetSpatialBlend(float blend);

    void Play();
    void Pause();
    void UnPause();
    void Stop();
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return playing_ && paused_; }

    // Position in the clip, in seconds and in frames at the mixer's rate.
    double time() const;
    void SetTime(double seconds);
    std::int64_t timeSamples() const { return position_; }
    void SetTimeSamples(std::int64_t frames);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;

    // Mixer side: adds this source's next `frames` stereo frames into `out` and advances it.
    void MixInto(float* out, std::int64_t frames, float listenerVolume);

private:
    void Unregister();

    std::shared_ptr<AudioClip> clip_;
    float volume_ = 1;
    bool loop_ = false;
    bool mute_ = false;
    bool playOnAwake_ = true;
    float pitch_ = 1;
    float spatialBlend_ = 0;
    bool playing_ = false;
    bool paused_ = false;
    bool registered_ = false;
    std::int64_t position_ = 0;
};

}  // namespace engine
