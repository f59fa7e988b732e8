#pragma once
// engine::Keyframe: one key of an animation curve. Tangents are slopes (value per second) on
// either side of the key; the weights say how far (as a fraction of the span to the neighbour
// key) the tangent reaches when the span is weighted (weightedMode). An infinite tangent makes
// the span before or after the key a step.

namespace engine {

enum class WeightedMode { None = 0, In = 1, Out = 2, Both = 3 };

struct Keyframe {
    static constexpr float DEFAULT_WEIGHT = 1.0f / 3.0f;

    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
    float inWeight = DEFAULT_WEIGHT;
    float outWeight = DEFAULT_WEIGHT;
    WeightedMode weightedMode = WeightedMode::None;

    constexpr Keyframe() = default;
    constexpr Keyframe(float t, float v) : time(t), value(v) {}
    constexpr Keyframe(float t, float v, float inT, float outT) : time(t), value(v), inTangent(inT), outTangent(outT) {}
    constexpr Keyframe(float t, float v, float inT, float outT, float inW, float outW)
        : time(t),
          value(v),
          inTangent(inT),
          outTangent(outT),
          inWeight(inW),
          outWeight(outW),
          weightedMode(WeightedMode::Both) {}
    constexpr bool operator==(const Keyframe&) const = default;
};

}  // namespace engine
