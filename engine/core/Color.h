/*
 * Float colour arithmetic on a small value type that holds nothing but its four channels.
 * Interpolation is built from the operators, so alpha blends along with the other channels. The
 * operators do not clamp, so sums and scaled colours can leave 0..1. The two HSV functions mirror
 * each other: both split the hue circle into six sectors and keep hue as a fraction of a full
 * turn.
 */
#pragma once
// RGBA colour, components in 0..1, with the named colours, interpolation and the HSV conversion
// of a game engine's scripting API.
#include <algorithm>
#include <cmath>

namespace engine {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.921568632f, 0.0156862754f, 1}; }
    static constexpr Color cyan() { return {0, 1, 1, 1}; }
    static constexpr Color magenta() { return {1, 0, 1, 1}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
    constexpr bool operator==(const Color&) const = default;

    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color operator*(float k) const { return {r * k, g * k, b * k, a * k}; }
    constexpr Color operator/(float k) const { return {r / k, g / k, b / k, a / k}; }

    // Weighted brightness of the three colour channels; alpha plays no part.
    constexpr float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
    constexpr float maxColorComponent() const { return std::max(std::max(r, g), b); }

    static constexpr Color LerpUnclamped(Color x, Color y, float t) { return x + (y - x) * t; }
    // Holds t to 0..1 first, so the result stays between x and y; t = 1.5 gives y.
    static constexpr Color Lerp(Color x, Color y, float t) { return LerpUnclamped(x, y, t < 0 ? 0 : (t > 1 ? 1 : t)); }

    // Hue, saturation and value in 0..1; alpha 1.
    static Color HSVToRGB(float h, float s, float v) {
        if (s == 0) return {v, v, v, 1};
        // Hue wraps: -0.25 becomes 0.75, so h6 is 4.5. A tiny negative hue can round up to a full
        // 6, which the remainder below brings back to sector 0.
        const float h6 = (h - std::floor(h)) * 6;
        const int sector = static_cast<int>(h6) % 6;
        const float f = h6 - std::floor(h6);
        // Across a sector q falls from v to p while t rises from p to v. Hue 0.5 with s = v = 1
        // gives sector 3, f = 0, p = 0 and q = 1: cyan.
        const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
        switch (sector) {
            case 0: return {v, t, p, 1};
            case 1: return {q, v, p, 1};
            case 2: return {p, v, t, 1};
            case 3: return {p, q, v, 1};
            case 4: return {t, p, v, 1};
            default: return {v, p, q, 1};
        }
    }
    static void RGBToHSV(Color c, float& h, float& s, float& v) {
        const float max = c.maxColorComponent(), min = std::min(std::min(c.r, c.g), c.b);
        const float delta = max - min;
        v = max;
        s = max > 0 ? delta / max : 0;
        // A grey has no hue, and returning here also avoids dividing by zero below.
        if (delta <= 0) {
            h = 0;
            return;
        }
        if (max == c.r) h = (c.g - c.b) / delta;
        else if (max == c.g) h = 2 + (c.b - c.r) / delta;
        else h = 4 + (c.r - c.g) / delta;
        h /= 6;
        // Hues between magenta and red come out negative: magenta gives -1, then -1/6, and ends at
        // 5/6.
        if (h < 0) h += 1;
    }
};

constexpr Color operator*(float k, Color c) { return c * k; }

}  // namespace engine
