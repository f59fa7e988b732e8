#pragma once
// engine::Ease: the easing functions of the tweening library, as the Penner formulas on a
// normalised time t in 0..1 (0 at the start, 1 at the end). Back takes its overshoot, Elastic its
// amplitude and Flash its number of flashes from overshootOrAmplitude (default 1.70158, as in the
// usual tweening libraries, where they share one setting); Elastic's period defaults (period 0)
// to 0.3 of the duration, 0.45 for InOutElastic. Values of the enumeration follow the usual
// tweening library's numbering, which Lua scripts may use directly.
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

enum class Ease : std::uint8_t {
    Unset = 0,
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    // Flashes: overshootOrAmplitude is the number of flashes (back and forth between the start
    // and the end), period the power that damps them (0: none; above 0 they settle towards
    // the end, below 0 towards the start).
    Flash,
    InFlash,
    OutFlash,
    InOutFlash,
    INTERNAL_Zero,
    // Set through a curve (Tween::SetEase(curve)); evaluated by the curve, not here.
    INTERNAL_Custom = 37,
};

constexpr float DEFAULT_OVERSHOOT = 1.70158f;

// The eased fraction at t (0..1). Linear for Unset and INTERNAL_Custom.
float EaseValue(Ease ease, float t, float overshootOrAmplitude = DEFAULT_OVERSHOOT, float period = 0);

// "Linear", "InOutQuad", ...; nullopt for other names.
std::optional<Ease> ParseEase(std::string_view name);
const char* EaseName(Ease ease);

}  // namespace engine
