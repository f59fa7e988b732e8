/*
 * Forwards the engine's frame and disable callbacks to hooks that players override, and matches
 * sources by clip name.
 */
#include "audio/AudioPlayer.h"

#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/runtime/Time.h"

namespace GameAudio {

void AudioPlayer::Update() { OnTick(static_cast<float>(engine::Time::deltaTime())); }

void AudioPlayer::OnDisable() { OnDisabled(); }

// A null source matches nothing, so callers may pass an unresolved ref's result.
bool AudioPlayer::HasClip(const engine::AudioSource* source, const std::string& clip) {
    const engine::AudioClip* c = source ? source->clip() : nullptr;
    return c && c->GetName() == clip;
}

}  // namespace GameAudio
