#include "engine/audio/AudioListener.h"

#include <algorithm>
#include <vector>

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

// Every listener alive, so that the mixer's look for the one it hears through, once per frame,
// does not walk the whole scene.
std::vector<AudioListener*>& Live() {
    static std::vector<AudioListener*> live;
    return live;
}

}  // namespace

float AudioListener::volume() { return G().volume; }
void AudioListener::SetVolume(float volume) { G().volume = std::clamp(volume, 0.0f, 1.0f); }
bool AudioListener::pause() { return G().paused; }
void AudioListener::SetPause(bool paused) { G().paused = paused; }
void AudioListener::ResetGlobals() { G() = ListenerGlobals{}; }

AudioListener::AudioListener() { Live().push_back(this); }

AudioListener::~AudioListener() { std::erase(Live(), this); }

AudioListener* AudioListener::Active() {
    AudioListener* found = nullptr;
    for (AudioListener* l : Live()) {
        if (l->IsDestroyed() || !l->isActiveAndEnabled()) continue;
        // Two that could be heard: the first in scene order is.
        if (found) return FirstInScene();
        found = l;
    }
    return found;
}

AudioListener* AudioListener::FirstInScene() {
    for (AudioListener* l : FindObjectsOfType<AudioListener>())
        if (l->isActiveAndEnabled()) return l;
    return nullptr;
}

}  // namespace engine
