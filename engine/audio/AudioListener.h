#pragma once
// AudioListener: the ears of the scene. The mixer hears through the first enabled listener on an
// active object; without one it writes silence (sources still advance). `volume` and `pause` are
// global, as scripts expect: a paused listener holds every source where it is. Main thread only.
#include "engine/core/Component.h"

namespace engine {

class AudioListener : public Component {
    ENGINE_TYPE(AudioListener, Component)
public:
    AudioListener();
    ~AudioListener() override;
    static float volume();
    static void SetVolume(float volume);  // clamped to 0..1
    static bool pause();
    static void SetPause(bool paused);
    // The listener the mixer hears through, or null.
    static AudioListener* Active();
    // Back to volume 1, not paused (Engine::Reset).
    static void ResetGlobals();

private:
    static AudioListener* FirstInScene();
};

}  // namespace engine
