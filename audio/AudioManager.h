#pragma once
// GameAudio::AudioManager: the game's one audio interface for Lua. A persistent component
// singleton that owns a music player ("BGM", cross-fading one track at a time) and an effect
// player ("SFX", pooled overlays), both children of "audioRoot", which carries the listener.
// Lua supplies the clips; the manager keeps no list of sounds. InitAudio runs once at launch;
// every other operation does nothing (with a logged error) before it. Not hookable. Main thread
// only.
#include <cstdint>
#include <string>

#include "audio/AudioPlayer.h"
#include "engine/core/Ref.h"
#include "launch/MonoSingleton.h"

namespace engine {
class AudioClip;
class GameObject;
}  // namespace engine

namespace GameAudio {

class AudioPlayer;

class AudioManager : public MonoSingleton<AudioManager> {
    ENGINE_TYPE(AudioManager, engine::Component)
public:
    void InitAudio();
    void PlayBGM(engine::AudioClip* bgm);
    void PlaySFX(engine::AudioClip* audioClip, bool loop);
    void SetBGMVolume(float value);
    void SetSFXVolume(float value);
    void StopBGM();
    void StopSFX();
    void StopAll();
    void StopSFXbyName(const std::string& clip);
    void MuteBGM(bool value);
    void MuteSFX(bool value);

    // The players (null before InitAudio).
    AudioPlayer* BgmPlayer() const { return bgmAudio.Get(); }
    AudioPlayer* SfxPlayer() const { return sfxAudio.Get(); }

    float FadeInTime = 0.5f;
    float FadeOutTime = 0.5f;
    std::int32_t OverlayAudioLimit = 10;

private:
    // The player, or null with a logged error naming the operation.
    AudioPlayer* Player(const engine::Ref<AudioPlayer>& player, const char* operation) const;

    engine::Ref<engine::GameObject> audioRoot;
    engine::Ref<engine::GameObject> audioBGM;
    engine::Ref<engine::GameObject> audioSFX;
    engine::Ref<AudioPlayer> bgmAudio;
    engine::Ref<AudioPlayer> sfxAudio;
    bool muteBGM = false;
    bool muteSFX = false;
};

}  // namespace GameAudio
