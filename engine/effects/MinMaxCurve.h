#pragma once
// engine::MinMaxCurve: a particle property given as a constant, a random value between two
// constants, a curve over the particle's (or the system's) normalised time, or a random value
// between two curves; curves are scaled by curveMultiplier. `random` is a number in 0..1 the
// caller draws (once per particle, so one particle keeps its place between the two).
#include "engine/anim/AnimationCurve.h"

namespace engine {

enum class ParticleSystemCurveMode { Constant = 0, Curve = 1, TwoCurves = 2, TwoConstants = 3 };

struct MinMaxCurve {
    ParticleSystemCurveMode mode = ParticleSystemCurveMode::Constant;
    float constantMin = 0;
    float constantMax = 0;  // the constant of Constant mode
    float curveMultiplier = 1;
    AnimationCurve curveMin;
    AnimationCurve curveMax;

    MinMaxCurve() = default;
    MinMaxCurve(float constant) : constantMax(constant) {}
    MinMaxCurve(float min, float max)
        : mode(ParticleSystemCurveMode::TwoConstants), constantMin(min), constantMax(max) {}
    MinMaxCurve(float multiplier, AnimationCurve curve)
        : mode(ParticleSystemCurveMode::Curve), curveMultiplier(multiplier), curveMax(std::move(curve)) {}

    float constant() const { return constantMax; }
    float Evaluate(float time, float random = 1) const;
};

}  // namespace engine
