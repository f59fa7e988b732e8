/*
 * Plays overlapping effects by giving each one an idle audio source from a pool, adding a source
 * when all are busy and the limit allows. Play sets volume, clip and loop afresh, because a reused
 * source still carries the settings of its last effect. A second list records which pool sources
 * were paused, and the resume calls work from that list alone.
 */
#include "audio/OverlayAudioPlayer.h"

#include "audio/AudioManager.h"
#include "engine/audio/AudioSource.h"

namespace GameAudio {

namespace {

using SourceList = std::vector<engine::Ref<engine::AudioSource>>;

// Resolves the refs into a separate list of pointers and drops those that give null, so the loops
// below need no null checks.
std::vector<engine::AudioSource*> Live(const SourceList& list) {
    std::vector<engine::AudioSource*> out;
    for (const auto& ref : list)
        if (engine::AudioSource* s = ref.Get()) out.push_back(s);
    return out;
}

template <class F>
void ForEach(const SourceList& list, F&& f) {
    for (engine::AudioSource* s : Live(list)) f(*s);
}

}  // namespace

std::vector<engine::AudioSource*> OverlayAudioPlayer::AudioSources() const { return Live(audioSources); }
std::vector<engine::AudioSource*> OverlayAudioPlayer::PausedSources() const { return Live(pausedSources); }

void OverlayAudioPlayer::Play(engine::AudioClip* clipName, bool muted, bool loop) {
    // Runs before a source is sought, so the new mute state reaches the whole pool even when the
    // effect itself is then dropped.
    if (muted != Mute()) Mute(muted);
    engine::AudioSource* source = GetAvailbleAudioSource();
    if (!source) return;
    source->SetVolume(muted ? 0.0f : 1.0f);
    source->SetClip(clipName);
    source->SetLoop(loop);
    source->Play();
}

engine::AudioSource* OverlayAudioPlayer::GetAvailbleAudioSource() {
    for (engine::AudioSource* s : Live(audioSources))
        if (!s->isPlaying()) return s;
    const int limit = AudioManager::Instance()->OverlayAudioLimit;
    // The test comes before the add, hence one source more than the limit: with 10, a pool of 10
    // still grows to 11, and at 11 the call returns null. The signed cast keeps a negative limit
    // negative; compared as unsigned it would become a huge number.
    if (static_cast<long long>(audioSources.size()) > limit) return nullptr;
    engine::AudioSource* source = AddComponent<engine::AudioSource>();
    if (!source) return nullptr;
    source->SetPlayOnAwake(false);
    audioSources.emplace_back(source);
    return source;
}

void OverlayAudioPlayer::Mute(bool value) {
    const float volume = value ? 0.0f : 1.0f;
    ForEach(audioSources, [volume](engine::AudioSource& s) { s.SetVolume(volume); });
    // Paused sources come from the pool, so this normally repeats the same value on them.
    ForEach(pausedSources, [volume](engine::AudioSource& s) { s.SetVolume(volume); });
    mute = value;
}

void OverlayAudioPlayer::SetVolume(float value) {
    ForEach(audioSources, [value](engine::AudioSource& s) { s.SetVolume(value); });
    ForEach(pausedSources, [value](engine::AudioSource& s) { s.SetVolume(value); });
}

void OverlayAudioPlayer::Stop(const std::string& clip) {
    for (engine::AudioSource* s : Live(audioSources)) {
        if (!HasClip(s, clip)) continue;
        s->Stop();
        return;
    }
}

void OverlayAudioPlayer::StopAll() {
    ForEach(audioSources, [](engine::AudioSource& s) { s.Stop(); });
}

void OverlayAudioPlayer::Pause(const std::string& clip) {
    for (engine::AudioSource* s : Live(audioSources)) {
        // The isPlaying test passes over a source that has the right clip but is not sounding, so
        // a playing one later in the pool is found.
        if (!s->isPlaying() || !HasClip(s, clip)) continue;
        s->Pause();
        pausedSources.emplace_back(s);
        return;
    }
}

void OverlayAudioPlayer::PauseAll() {
    // Cleared first, since every live source is added again below and one paused earlier would
    // otherwise be listed twice.
    pausedSources.clear();
    for (engine::AudioSource* s : Live(audioSources)) {
        s->Pause();
        pausedSources.emplace_back(s);
    }
}

void OverlayAudioPlayer::Resume(const std::string& clip) {
    for (auto it = pausedSources.begin(); it != pausedSources.end(); ++it) {
        engine::AudioSource* s = it->Get();
        if (!s || !HasClip(s, clip)) continue;
        s->UnPause();
        // Erasing invalidates the iterator, so the loop must end here. One call resumes one
        // source; other entries with the same clip stay paused.
        pausedSources.erase(it);
        return;
    }
}

void OverlayAudioPlayer::ResumeAll() {
    ForEach(pausedSources, [](engine::AudioSource& s) { s.UnPause(); });
    pausedSources.clear();
}

void OverlayAudioPlayer::OnDisabled() { StopAll(); }

}  // namespace GameAudio
