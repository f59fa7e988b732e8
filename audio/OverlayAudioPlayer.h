#pragma once
// GameAudio::OverlayAudioPlayer: sound effects, any number at once up to a pool of audio sources
// that grows to the manager's OverlayAudioLimit + 1 and never shrinks. A source is reused as soon
// as it no longer plays; with every source busy and the pool full, a new effect is dropped.
// Main thread only.
#include <vector>

#include "audio/AudioPlayer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"

namespace GameAudio {

class OverlayAudioPlayer : public AudioPlayer {
    ENGINE_TYPE(OverlayAudioPlayer, AudioPlayer)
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

    // The pool in creation order, and the sources this player paused (tests, scripts).
    std::vector<engine::AudioSource*> AudioSources() const;
    std::vector<engine::AudioSource*> PausedSources() const;

protected:
    bool Mute() const override { return mute; }
    engine::AudioSource* GetAvailbleAudioSource() override;
    void OnDisabled() override;

private:
    std::vector<engine::Ref<engine::AudioSource>> audioSources;
    std::vector<engine::Ref<engine::AudioSource>> pausedSources;
};

}  // namespace GameAudio
