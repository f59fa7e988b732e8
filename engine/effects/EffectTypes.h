#pragma once
// The effect renderers for the type registry ("ParticleSystem", "LineRenderer"), so scene
// documents, templates and scripts can add them by name. The frame loop calls it; calling it
// again is harmless.
namespace engine {

void RegisterEffectTypes();

}  // namespace engine
