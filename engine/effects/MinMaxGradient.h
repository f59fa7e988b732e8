#pragma once
// engine::MinMaxGradient: a particle colour given as a colour, a gradient over the particle's
// (or the system's) normalised time, a random colour between two colours or between two
// gradients, or a random point of one gradient. `random` is a number in 0..1 the caller draws
// once per particle, so a particle keeps its place between the two.
#include "engine/effects/Gradient.h"

namespace engine {

enum class ParticleSystemGradientMode { Color = 0, Gradient = 1, TwoColors = 2, TwoGradients = 3, RandomColor = 4 };

struct MinMaxGradient {
    ParticleSystemGradientMode mode = ParticleSystemGradientMode::Color;
    Color colorMin = Color::white();
    Color colorMax = Color::white();  // the colour of Color mode
    Gradient gradientMin;
    Gradient gradientMax;  // the gradient of Gradient and RandomColor modes

    MinMaxGradient() = default;
    MinMaxGradient(Color color) : colorMax(color) {}
    MinMaxGradient(Color min, Color max) : mode(ParticleSystemGradientMode::TwoColors), colorMin(min), colorMax(max) {}
    MinMaxGradient(Gradient gradient) : mode(ParticleSystemGradientMode::Gradient), gradientMax(std::move(gradient)) {}
    MinMaxGradient(Gradient min, Gradient max)
        : mode(ParticleSystemGradientMode::TwoGradients), gradientMin(std::move(min)), gradientMax(std::move(max)) {}

    Color color() const { return colorMax; }
    const Gradient& gradient() const { return gradientMax; }
    Color Evaluate(float time, float random = 1) const;
};

}  // namespace engine
