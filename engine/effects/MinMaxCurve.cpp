/*
 * Turns a mode, a time and a random number into one value; between constants 2 and 6, random 0.25
 * gives 3.
 */
#include "engine/effects/MinMaxCurve.h"

namespace engine {

float MinMaxCurve::Evaluate(float time, float random) const {
    switch (mode) {
        case ParticleSystemCurveMode::Constant: return constantMax;
        case ParticleSystemCurveMode::TwoConstants: return constantMin + (constantMax - constantMin) * random;
        case ParticleSystemCurveMode::Curve: return curveMax.Evaluate(time) * curveMultiplier;
        case ParticleSystemCurveMode::TwoCurves: {
            const float a = curveMin.Evaluate(time), b = curveMax.Evaluate(time);
            // Both curves are read at the same time before mixing, and the multiplier scales the
            // mix.
            return (a + (b - a) * random) * curveMultiplier;
        }
    }
    return constantMax;
}

}  // namespace engine
