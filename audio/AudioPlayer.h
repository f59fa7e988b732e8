#pragma once
// GameAudio::AudioPlayer: the abstract player component behind the audio manager. Subclasses
// play through engine audio sources they add to their own scene object, and match sounds by the
// clip's asset name (exact, ordinal). The base ticks OnTick every frame with the scaled delta
// time and calls OnDisabled when the component is disabled. Not hookable. Main thread only.
#include <string>

#include "engine/core/Component.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

namespace GameAudio {

class AudioPlayer : public engine::Component {
    ENGINE_TYPE(AudioPlayer, engine::Component)
public:
    virtual void Mute(bool value) = 0;
    virtual void SetVolume(float value) = 0;
    virtual void Stop(const std::string& clip) = 0;
    virtual void Pause(const std::string& clip) = 0;
    virtual void PauseAll() = 0;
    virtual void ResumeAll() = 0;
    virtual void Resume(const std::string& clip) = 0;
    virtual void Play(engine::AudioClip* clipName, bool mute, bool loop) = 0;
    virtual void StopAll() = 0;

    void Update() override;
    void OnDisable() override;

    // Whether `source` has a clip called `clip`.
    static bool HasClip(const engine::AudioSource* source, const std::string& clip);

protected:
    virtual bool Mute() const = 0;
    virtual engine::AudioSource* GetAvailbleAudioSource() { return nullptr; }
    virtual void OnDisabled() {}
    virtual void OnTick(float deltaTime) {}

    bool mute = false;
};

}  // namespace GameAudio
