/*
 * Enters the audio types in the type registry; the static flag makes every call after the first do
 * nothing.
 */
#include "engine/audio/AudioTypes.h"

#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"

namespace engine {

void RegisterAudioTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterType<AudioClip>();
    RegisterType<AudioSource>();
    RegisterType<AudioListener>();
}

}  // namespace engine
