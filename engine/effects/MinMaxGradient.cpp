/*
 * Picks a colour by mode, using time along gradients and random to mix between two ends.
 */
#include "engine/effects/MinMaxGradient.h"

namespace engine {

namespace {
Color Mix(Color a, Color b, float u) {
    return {a.r + (b.r - a.r) * u, a.g + (b.g - a.g) * u, a.b + (b.b - a.b) * u, a.a + (b.a - a.a) * u};
}
}  // namespace

Color MinMaxGradient::Evaluate(float time, float random) const {
    switch (mode) {
        case ParticleSystemGradientMode::Color: return colorMax;
        case ParticleSystemGradientMode::Gradient: return gradientMax.Evaluate(time);
        case ParticleSystemGradientMode::TwoColors: return Mix(colorMin, colorMax, random);
        case ParticleSystemGradientMode::TwoGradients:
            return Mix(gradientMin.Evaluate(time), gradientMax.Evaluate(time), random);
        // Random takes the place of time here, so a particle with a fixed random number keeps one
        // colour for life.
        case ParticleSystemGradientMode::RandomColor: return gradientMax.Evaluate(random);
    }
    return colorMax;
}

}  // namespace engine
