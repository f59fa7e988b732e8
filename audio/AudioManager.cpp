/*
 * Routes each music or effect request to one of two players that InitAudio builds on persistent
 * objects under a common root. A request resolves its player through a stored ref on every call,
 * so before InitAudio it finds null and plays nothing. The two mute flags are kept here and travel
 * with each play request, which brings the player's own mute state into line.
 */
#include "audio/AudioManager.h"

#include "audio/OverlayAudioPlayer.h"
#include "audio/SingleAudioPlayerWithFade.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Debug.h"

namespace GameAudio {

namespace {

// The object is marked persistent while it has no parent yet, and only then attached.
engine::GameObject* KeptObject(const char* name, engine::GameObject* parent) {
    engine::GameObject* go = engine::GameObject::Create(name);
    engine::Object::DontDestroyOnLoad(go);
    if (parent) go->SetParent(parent);
    return go;
}

}  // namespace

// Must run once: each call builds a new root and new players and points the refs at them. The root
// comes first because both players' objects are parented to it.
void AudioManager::InitAudio() {
    engine::GameObject* root = KeptObject("audioRoot", nullptr);
    root->AddComponent<engine::AudioListener>();
    audioRoot = engine::Ref<engine::GameObject>(root);
    engine::GameObject* bgm = KeptObject("BGM", root);
    audioBGM = engine::Ref<engine::GameObject>(bgm);
    bgmAudio = engine::Ref<AudioPlayer>(bgm->AddComponent<SingleAudioPlayerWithFade>());
    engine::GameObject* sfx = KeptObject("SFX", root);
    audioSFX = engine::Ref<engine::GameObject>(sfx);
    sfxAudio = engine::Ref<AudioPlayer>(sfx->AddComponent<OverlayAudioPlayer>());
}

AudioPlayer* AudioManager::Player(const engine::Ref<AudioPlayer>& player, const char* operation) const {
    AudioPlayer* p = player.Get();
    if (!p) engine::Debug::LogError(std::string("AudioManager.") + operation + " before InitAudio: ignored");
    return p;
}

void AudioManager::PlayBGM(engine::AudioClip* bgm) {
    if (AudioPlayer* p = Player(bgmAudio, "PlayBGM")) p->Play(bgm, muteBGM, true);
}

void AudioManager::PlaySFX(engine::AudioClip* audioClip, bool loop) {
    if (AudioPlayer* p = Player(sfxAudio, "PlaySFX")) p->Play(audioClip, muteSFX, loop);
}

void AudioManager::SetBGMVolume(float value) {
    if (AudioPlayer* p = Player(bgmAudio, "SetBGMVolume")) p->SetVolume(value);
}

void AudioManager::SetSFXVolume(float value) {
    if (AudioPlayer* p = Player(sfxAudio, "SetSFXVolume")) p->SetVolume(value);
}

void AudioManager::StopBGM() {
    if (AudioPlayer* p = Player(bgmAudio, "StopBGM")) p->StopAll();
}

void AudioManager::StopSFX() {
    if (AudioPlayer* p = Player(sfxAudio, "StopSFX")) p->StopAll();
}

// Before InitAudio this logs two errors, one naming StopBGM and one naming StopSFX.
void AudioManager::StopAll() {
    StopBGM();
    StopSFX();
}

void AudioManager::StopSFXbyName(const std::string& clip) {
    if (AudioPlayer* p = Player(sfxAudio, "StopSFXbyName")) p->Stop(clip);
}

// The flag changes only together with the player: before InitAudio the call leaves muteBGM as it
// was, and a repeated value returns without touching the volume.
void AudioManager::MuteBGM(bool value) {
    AudioPlayer* p = bgmAudio.Get();
    if (value == muteBGM || !p) return;
    muteBGM = value;
    p->Mute(value);
}

void AudioManager::MuteSFX(bool value) {
    if (value == muteSFX) return;
    muteSFX = value;
    // Before InitAudio the flag alone is kept: every PlaySFX hands it to the player.
    if (AudioPlayer* p = sfxAudio.Get()) p->Mute(value);
}

}  // namespace GameAudio
