/*
 * Holds volume and pause in one static record, apart from the listener instances, so both outlast
 * the listeners until ResetGlobals.
 */
#include "engine/audio/AudioListener.h"

#include <algorithm>

#include "engine/audio/AudioMixer.h"

namespace engine {

namespace {

struct ListenerGlobals {
    float volume = 1;
    bool paused = false;
};

ListenerGlobals& G() {
    static ListenerGlobals g;
    return g;
}

}  // namespace

float AudioListener::volume() { return G().volume; }
void AudioListener::SetVolume(float volume) { G().volume = std::clamp(volume, 0.0f, 1.0f); }
bool AudioListener::pause() { return G().paused; }
void AudioListener::SetPause(bool paused) { G().paused = paused; }
void AudioListener::ResetGlobals() { G() = ListenerGlobals{}; }

// Searches anew on each call, so no pointer to a disabled or destroyed listener is kept.
AudioListener* AudioListener::Active() {
    for (AudioListener* l : FindObjectsOfType<AudioListener>())
        if (l->isActiveAndEnabled()) return l;
    return nullptr;
}

}  // namespace engine
