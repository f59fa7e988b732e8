#pragma once
// GameAudio::SingleAudioPlayerWithFade: one music track at a time on a single audio source. A new
// track fades the playing one out over fadeOutTime, then starts and fades in over fadeInTime
// (both copied from the manager at each Play). Each frame runs the fade-out stage, then the
// fade-in stage: the frame in which a fade-out ends already advances the new track's fade-in, and
// while both run the fade-in writes the volume last. Fades run between 0 and 1 and hold 0 while
// muted. Main thread only.
#include <memory>

#include "audio/AudioPlayer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"

namespace GameAudio {

class SingleAudioPlayerWithFade : public AudioPlayer {
    ENGINE_TYPE(SingleAudioPlayerWithFade, AudioPlayer)
public:
    void Mute(bool value) override;
    void SetVolume(float value) override;
    void Stop(const std::string& clip) override;
    void Pause(const std::string& clip) override;
    void PauseAll() override;
    void ResumeAll() override;
    void Resume(const std::string& clip) override;
    void Play(engine::AudioClip* clipName, bool mute, bool loop) override;
    void StopAll() override;

    // The single source, or null before the first need (tests, scripts).
    engine::AudioSource* Source() const { return source.Get(); }
    float FadeInTimeCounter() const { return fadeInTimeCounter; }
    float FadeOutTimeCounter() const { return fadeOutTimeCounter; }

protected:
    bool Mute() const override { return mute; }
    engine::AudioSource* GetAvailbleAudioSource() override;
    void OnDisabled() override;
    void OnTick(float deltaTime) override;

private:
    void StartPendingTrack();
    float FadeVolume(float level) const { return mute ? 0.0f : level; }

    std::shared_ptr<engine::AudioClip> audioClip;
    float fadeInTime = 0;
    float fadeOutTime = 0;
    float fadeInTimeCounter = 0;
    float fadeOutTimeCounter = 0;
    bool isPaused = false;
    bool loop = false;
    engine::Ref<engine::AudioSource> source;
};

}  // namespace GameAudio
