/*
 * Turns a normalised time into an eased fraction and translates between ease values and their
 * names. EaseValue is the entry: it picks a formula by enumerator, works out the simple curves in
 * place and passes the elastic, bounce and flash ones to helpers. Its third parameter serves as
 * overshoot, amplitude or flash count, depending on the case. The functions keep no state, so they
 * can be called in any order. ParseEase and EaseName share one table.
 */
#include "engine/tween/Ease.h"

#include <array>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr float HALF_PI = PI / 2;
constexpr float TWO_PI = PI * 2;

// Four parabolas of equal steepness that meet at height 1. At t = 1/2.75 the first gives 7.5625 /
// 7.5625 = 1, and the second starts from 7.5625 * (-0.5/2.75) squared + 0.75 = 0.25 + 0.75 = 1, so
// changing one constant alone breaks the join.
float OutBounce(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// The phase shift of an elastic ease; an amplitude below 1 is taken as 1.
float ElasticShift(float& amplitude, float period) {
    // amplitude is a reference, so the caller's formula uses the raised value too. The limit keeps
    // 1 / amplitude within the domain of asin; at exactly 1 the general formula also gives period
    // / 4.
    if (amplitude < 1) {
        amplitude = 1;
        return period / 4;
    }
    return period / TWO_PI * std::asin(1 / amplitude);
}

float InElastic(float t, float a, float p) {
    // The start is returned exactly, because the formula alone leaves up to 2^-10 of the amplitude
    // at t = 0.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    if (p == 0) p = 0.3f;
    const float s = ElasticShift(a, p);
    t -= 1;
    return -(a * std::pow(2.0f, 10 * t) * std::sin((t - s) * TWO_PI / p));
}

float OutElastic(float t, float a, float p) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    if (p == 0) p = 0.3f;
    const float s = ElasticShift(a, p);
    // The shift makes the sine term -1 at t = 0 whatever the amplitude, so the curve leaves from
    // -1 + 1 = 0 without a jump.
    return a * std::pow(2.0f, -10 * t) * std::sin((t - s) * TWO_PI / p) + 1;
}

float InOutElastic(float t, float a, float p) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    if (p == 0) p = 0.3f * 1.5f;
    const float s = ElasticShift(a, p);
    t = t * 2 - 1;
    if (t < 0) return -0.5f * (a * std::pow(2.0f, 10 * t) * std::sin((t - s) * TWO_PI / p));
    return a * std::pow(2.0f, -10 * t) * std::sin((t - s) * TWO_PI / p) * 0.5f + 1;
}

float InOutBack(float t, float s) {
    s *= 1.525f;
    t *= 2;
    if (t < 1) return 0.5f * (t * t * ((s + 1) * t - s));
    t -= 2;
    return 0.5f * (t * t * ((s + 1) * t + s) + 2);
}

// The flash eases: the time runs back and forth in `flashes` steps, each step eased by `shape`
// (0 linear, 1 in, 2 out, 3 in-out); the period weights the steps so they settle.
float WeightedFlash(float flashes, float period, int step, float dir, float res) {
    // With an even count such as 4, steps 1 and 2 both count as 2, and steps 3 and 4 as 4, so a
    // step out and its return get the same weight.
    float eased = 0;
    float decimals = 0;
    // The step before for odd ones, so a back ease is not clamped.
    if (dir > 0 && int(flashes) % 2 == 0) ++step;
    else if (dir < 0 && int(flashes) % 2 != 0) ++step;
    if (period > 0) {
        // With period 1 and 4 flashes the two peaks are (4 - 2) / 4 = 0.5 and 0. An odd count has
        // to settle at 1 instead: with 3 flashes decimals starts as 1 and adds step / flashes, so
        // the first peak is 2/3 + 1/3 = 1 and the last step ends at 0 + 1 = 1.
        const float truncated = std::trunc(flashes);
        decimals = flashes - truncated;
        if (std::fmod(truncated, 2.0f) > 0) decimals = 1 - decimals;
        decimals = decimals * float(step) / flashes;
        eased = res * (flashes - float(step)) / flashes;
    } else if (period < 0) {
        period = -period;
        eased = res * float(step) / flashes;
    }
    res += (eased - res) * period + decimals;
    return res > 1 ? 1 : res;
}

float FlashEase(int shape, float t, float flashes, float period) {
    // The negated comparison also turns NaN into 1.
    if (!(flashes > 0)) flashes = 1;
    const int step = int(std::ceil(t * flashes));
    const float stepDuration = 1 / flashes;
    t -= stepDuration * float(step - 1);
    const float dir = step % 2 != 0 ? 1.0f : -1.0f;
    // Even steps run back from 1 to 0. With 2 flashes and t = 0.75, step is 2 and t goes from 0.25
    // to -0.25, then to 0.5 after the division: halfway back.
    if (dir < 0) t -= stepDuration;
    t = t * dir / stepDuration;
    float res = t;
    switch (shape) {
        case 1: res = t * t; break;
        case 2: res = -t * (t - 2); break;
        case 3: {
            const float u = t * 2;
            res = u < 1 ? 0.5f * u * u : -0.5f * ((u - 1) * (u - 3) - 1);
            break;
        }
        default: break;
    }
    return WeightedFlash(flashes, period, step, dir, res);
}

// Entry i names the enumerator with value i, so the table and the enumeration must keep the same
// order. INTERNAL_Custom is 37, just past the last index, which is why both lookups handle it by
// hand.
constexpr std::array<const char*, 37> NAMES{
    "Unset",      "Linear",       "InSine",     "OutSine",    "InOutSine",    "InQuad",     "OutQuad",   "InOutQuad",
    "InCubic",    "OutCubic",     "InOutCubic", "InQuart",    "OutQuart",     "InOutQuart", "InQuint",   "OutQuint",
    "InOutQuint", "InExpo",       "OutExpo",    "InOutExpo",  "InCirc",       "OutCirc",    "InOutCirc", "InElastic",
    "OutElastic", "InOutElastic", "InBack",     "OutBack",    "InOutBack",    "InBounce",   "OutBounce", "InOutBounce",
    "Flash",      "InFlash",      "OutFlash",   "InOutFlash", "INTERNAL_Zero"};

}  // namespace

float EaseValue(Ease ease, float t, float s, float period) {
    switch (ease) {
        case Ease::Unset:
        case Ease::Linear:
        case Ease::INTERNAL_Custom: return t;
        case Ease::InSine: return 1 - std::cos(t * HALF_PI);
        case Ease::OutSine: return std::sin(t * HALF_PI);
        case Ease::InOutSine: return -0.5f * (std::cos(PI * t) - 1);
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return -t * (t - 2);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: t -= 1; return t * t * t + 1;
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4 * t * t * t;
            // The second half mirrors the first: t = 0.25 gives 4 * 0.015625 = 0.0625, while t =
            // 0.75 becomes -0.5 and gives 0.5 * -0.125 + 1 = 0.9375.
            t = 2 * t - 2;
            return 0.5f * t * t * t + 1;
        }
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: t -= 1; return -(t * t * t * t - 1);
        case Ease::InOutQuart: {
            if (t < 0.5f) return 8 * t * t * t * t;
            t = 2 * t - 2;
            return -0.5f * (t * t * t * t - 2);
        }
        case Ease::InQuint: return t * t * t * t * t;
        case Ease::OutQuint: t -= 1; return t * t * t * t * t + 1;
        case Ease::InOutQuint: {
            if (t < 0.5f) return 16 * t * t * t * t * t;
            t = 2 * t - 2;
            return 0.5f * (t * t * t * t * t + 2);
        }
        // At t = 0 the power would still be 2^-10, about 0.001, so the start is returned as a
        // plain 0.
        case Ease::InExpo: return t <= 0 ? 0 : std::pow(2.0f, 10 * (t - 1));
        case Ease::OutExpo: return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo: {
            if (t <= 0) return 0;
            if (t >= 1) return 1;
            if (t < 0.5f) return 0.5f * std::pow(2.0f, 10 * (2 * t - 1));
            return 0.5f * (2 - std::pow(2.0f, -10 * (2 * t - 1)));
        }
        case Ease::InCirc: return -(std::sqrt(1 - t * t) - 1);
        case Ease::OutCirc: t -= 1; return std::sqrt(1 - t * t);
        case Ease::InOutCirc: {
            if (t < 0.5f) return -0.5f * (std::sqrt(1 - 4 * t * t) - 1);
            t = 2 * t - 2;
            return 0.5f * (std::sqrt(1 - t * t) + 1);
        }
        case Ease::InElastic: return InElastic(t, s, period);
        case Ease::OutElastic: return OutElastic(t, s, period);
        case Ease::InOutElastic: return InOutElastic(t, s, period);
        case Ease::InBack: return t * t * ((s + 1) * t - s);
        case Ease::OutBack: t -= 1; return t * t * ((s + 1) * t + s) + 1;
        case Ease::InOutBack: return InOutBack(t, s);
        case Ease::InBounce: return 1 - OutBounce(1 - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) * 0.5f : OutBounce(2 * t - 1) * 0.5f + 0.5f;
        case Ease::Flash: return FlashEase(0, t, s, period);
        case Ease::InFlash: return FlashEase(1, t, s, period);
        case Ease::OutFlash: return FlashEase(2, t, s, period);
        case Ease::InOutFlash: return FlashEase(3, t, s, period);
        case Ease::INTERNAL_Zero: return 1;
    }
    // Reached by numbers that match no enumerator; they ease linearly.
    return t;
}

std::optional<Ease> ParseEase(std::string_view name) {
    for (std::size_t i = 0; i < NAMES.size(); ++i)
        if (name == NAMES[i]) return static_cast<Ease>(i);
    if (name == "INTERNAL_Custom") return Ease::INTERNAL_Custom;
    return std::nullopt;
}

const char* EaseName(Ease ease) {
    const auto i = static_cast<std::size_t>(ease);
    if (i < NAMES.size()) return NAMES[i];
    return ease == Ease::INTERNAL_Custom ? "INTERNAL_Custom" : "Unset";
}

}  // namespace engine
