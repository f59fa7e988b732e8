/*
 * Registers both renderer types on the first call; a static flag makes later calls return early.
 */
#include "engine/effects/EffectTypes.h"

#include "engine/effects/LineRenderer.h"
#include "engine/effects/ParticleSystem.h"

namespace engine {

void RegisterEffectTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterType<ParticleSystem>();
    RegisterType<LineRenderer>();
}

}  // namespace engine
