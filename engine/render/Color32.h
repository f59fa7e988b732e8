/*
 * An 8-bit RGBA value with conversion and blending; FromColor rounds to the nearest step, while
 * the two blends drop the fraction.
 */
#pragma once
// Colour with 8-bit channels, as pixels are stored; converts to and from Color (rounded, clamped).
#include <cmath>
#include <cstdint>

#include "engine/core/Color.h"

namespace engine {

struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;

    constexpr Color32() = default;
    constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_ = 255)
        : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color32&) const = default;

    // Clamping comes before scaling, so the result fits a byte: 0.5 becomes 127.5 and rounds to
    // 128, and 1.7 becomes 255.
    static Color32 FromColor(Color c) {
        auto q = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
        return {q(c.r), q(c.g), q(c.b), q(c.a)};
    }
    constexpr Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
    // Only the low 8 bits are kept, so t outside 0..1 can wrap: 100 to 200 at t = 2 is 300, stored
    // as 44.
    static Color32 LerpUnclamped(Color32 x, Color32 y, float t) {
        auto l = [t](std::uint8_t p, std::uint8_t q) {
            return static_cast<std::uint8_t>(static_cast<int>(p + (q - p) * t) & 0xff);
        };
        return {l(x.r, y.r), l(x.g, y.g), l(x.b, y.b), l(x.a, y.a)};
    }
    static Color32 Lerp(Color32 x, Color32 y, float t) { return LerpUnclamped(x, y, std::clamp(t, 0.0f, 1.0f)); }
};

}  // namespace engine
