/*
 * Plays one track at a time on a single source and moves between tracks with two countdown timers.
 * Play stores the wanted track as pending; it starts at once, or, if a track is playing and a
 * fade-out time is set, when OnTick has run the fade-out timer down. StartPendingTrack then arms
 * the fade-in timer, which OnTick also counts down. A timer at or below zero means that its fade
 * is not running.
 */
#include "audio/SingleAudioPlayerWithFade.h"

#include "audio/AudioManager.h"
#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioSource.h"

namespace GameAudio {

// The source is added on first need, and again if the stored ref no longer resolves.
engine::AudioSource* SingleAudioPlayerWithFade::GetAvailbleAudioSource() {
    if (engine::AudioSource* s = source.Get()) return s;
    source = engine::Ref<engine::AudioSource>(AddComponent<engine::AudioSource>());
    return source.Get();
}

void SingleAudioPlayerWithFade::Mute(bool value) {
    if (engine::AudioSource* s = GetAvailbleAudioSource()) s->SetVolume(value ? 0.0f : 1.0f);
    mute = value;
}

// The pending clip is held by a shared pointer because its start may be many frames away. A clip
// that no shared pointer owns locks to null, and the pending track is then null too.
void SingleAudioPlayerWithFade::Play(engine::AudioClip* clipName, bool muted, bool looped) {
    // 1. The source, and the mute state the caller asks for.
    engine::AudioSource* s = GetAvailbleAudioSource();
    if (muted != Mute()) Mute(muted);
    // 2. The pending track and the manager's fade times as they are now.
    audioClip = clipName ? std::static_pointer_cast<engine::AudioClip>(clipName->weak_from_this().lock()) : nullptr;
    loop = looped;
    AudioManager* manager = AudioManager::Instance();
    fadeInTime = manager->FadeInTime;
    fadeOutTime = manager->FadeOutTime;
    // 3. A playing track fades out first; the pending track starts when that ends.
    if (fadeOutTime > 0 && s && s->isPlaying()) {
        // A further Play during a fade-out replaces the pending track and restarts the countdown,
        // so the earlier pending track never starts.
        fadeOutTimeCounter = fadeOutTime;
        return;
    }
    // 4. Otherwise at once.
    StartPendingTrack();
}

void SingleAudioPlayerWithFade::StartPendingTrack() {
    engine::AudioSource* s = GetAvailbleAudioSource();
    if (!s) return;
    s->SetClip(audioClip.get());
    s->SetLoop(loop);
    s->Play();
    isPaused = false;
    s->SetVolume(fadeInTime > 0 ? 0.0f : FadeVolume(1));
    // With a fade-in time of 0 the timer stays at 0, OnTick skips the fade-in, and the volume set
    // above stands.
    fadeInTimeCounter = fadeInTime;
}

// Example with both times 0.5 and frames of 0.25 s: the first frame leaves 0.25 and sets volume
// 0.5; the second reaches 0, starts the new track with its timer at 0.5, and the fade-in stage at
// once takes that to 0.25 and sets volume 0.5.
void SingleAudioPlayerWithFade::OnTick(float deltaTime) {
    // 1. Fade-out.
    if (fadeOutTimeCounter > 0) {
        fadeOutTimeCounter -= deltaTime;
        if (fadeOutTimeCounter <= 0) {
            if (engine::AudioSource* s = source.Get()) s->SetVolume(0);
            StartPendingTrack();
        } else if (engine::AudioSource* s = source.Get()) {
            s->SetVolume(FadeVolume(fadeOutTimeCounter / fadeOutTime));
        }
    }
    // 2. Fade-in, in the same frame.
    if (fadeInTimeCounter > 0) {
        fadeInTimeCounter -= deltaTime;
        engine::AudioSource* s = source.Get();
        if (!s) return;
        // The end case pins the level to 1: with 0.1 s left of 0.5 and a frame of 0.25 s, the
        // formula would give 1.3.
        s->SetVolume(fadeInTimeCounter <= 0 ? FadeVolume(1) : FadeVolume(1 - fadeInTimeCounter / fadeInTime));
    }
}

// A running fade overwrites this value on its next tick.
void SingleAudioPlayerWithFade::SetVolume(float value) {
    if (engine::AudioSource* s = source.Get()) s->SetVolume(value);
}

void SingleAudioPlayerWithFade::Stop(const std::string& clip) {
    engine::AudioSource* s = source.Get();
    if (HasClip(s, clip)) s->Stop();
}

void SingleAudioPlayerWithFade::StopAll() {
    if (engine::AudioSource* s = source.Get()) s->Stop();
    // Without clearing the timers, a fade-out under way would still end in OnTick and start the
    // pending track after the stop.
    fadeInTimeCounter = 0;
    fadeOutTimeCounter = 0;
}

void SingleAudioPlayerWithFade::Pause(const std::string& clip) {
    engine::AudioSource* s = source.Get();
    if (!HasClip(s, clip)) return;
    s->Pause();
    isPaused = true;
}

void SingleAudioPlayerWithFade::PauseAll() {
    if (engine::AudioSource* s = source.Get()) s->Pause();
    isPaused = true;
}

void SingleAudioPlayerWithFade::Resume(const std::string& clip) {
    if (!isPaused) return;
    engine::AudioSource* s = source.Get();
    // A name that does not match leaves isPaused set, so a later call with the right name still
    // resumes the track.
    if (!HasClip(s, clip)) return;
    s->UnPause();
    isPaused = false;
}

void SingleAudioPlayerWithFade::ResumeAll() {
    if (!isPaused) return;
    if (engine::AudioSource* s = source.Get()) s->UnPause();
    isPaused = false;
}

void SingleAudioPlayerWithFade::OnDisabled() { StopAll(); }

}  // namespace GameAudio
