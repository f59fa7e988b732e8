/*
 * Provides a small value type whose operations return new vectors, apart from the compound
 * assignments and Normalize, which change the vector in place. Length-based helpers build on
 * sqrMagnitude and take a square root only when the real length is needed. Those that divide by a
 * length first handle the zero or near-zero case.
 */
#pragma once
// 2D vector: positions, sizes, anchors, with the everyday vector operations of a game engine's
// scripting API (angles in degrees).
#include <algorithm>
#include <cmath>

namespace engine {

struct Vector2 {
    float x = 0, y = 0;

    static constexpr float kEpsilon = 0.00001f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }
    static constexpr Vector2 up() { return {0, 1}; }
    static constexpr Vector2 down() { return {0, -1}; }
    static constexpr Vector2 left() { return {-1, 0}; }
    static constexpr Vector2 right() { return {1, 0}; }

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float k) const { return {x * k, y * k}; }
    constexpr Vector2 operator/(float k) const { return {x / k, y / k}; }
    constexpr Vector2& operator+=(Vector2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2& operator-=(Vector2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // Compares components exactly; Approximately is the test that tolerates rounding.
    constexpr bool operator==(const Vector2&) const = default;

    constexpr float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vector2 normalized() const {
        const float m = magnitude();
        // Vectors no longer than kEpsilon become zero, which avoids dividing by a vanishing
        // length; callers can't assume a unit result. (3, 4) has length 5 and gives (0.6, 0.8).
        return m > kEpsilon ? *this / m : zero();
    }
    void Normalize() { *this = normalized(); }
    // The limit applies to the squared distance, so points closer than about 0.00001 match.
    static bool Approximately(Vector2 a, Vector2 b) { return (a - b).sqrMagnitude() < 9.99999944e-11f; }

    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) {
        return LerpUnclamped(a, b, t < 0 ? 0 : (t > 1 ? 1 : t));
    }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDelta) {
        const Vector2 d = target - current;
        const float sq = d.sqrMagnitude();
        // The zero test also prevents a division by zero below. From (0, 0) to (3, 4) with
        // maxDelta 2, 25 exceeds 4, so the step is (1.2, 1.6). A negative maxDelta skips the
        // arrival test and moves away from the target.
        if (sq == 0 || (maxDelta >= 0 && sq <= maxDelta * maxDelta)) return target;
        return current + d / std::sqrt(sq) * maxDelta;
    }
    static Vector2 ClampMagnitude(Vector2 v, float maxLength) {
        const float sq = v.sqrMagnitude();
        if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
        return v;
    }
    static float Angle(Vector2 from, Vector2 to) {
        const float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        if (denom < 1e-15f) return 0;
        // Rounding can push the ratio just past 1 or -1, where acos returns NaN, hence the clamp.
        return std::acos(std::clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * 57.29578f;
    }
    // Counter-clockwise positive.
    static float SignedAngle(Vector2 from, Vector2 to) {
        const float a = Angle(from, to);
        // The cross product gives the turn's side: (1, 0) to (0, 1) yields 1, so +90, and the
        // reverse -90. Opposite vectors along an axis yield 0 and stay at +180.
        return from.x * to.y - from.y * to.x < 0 ? -a : a;
    }
    // The normal must have unit length for a true mirror image. (1, -1) against (0, 1) has dot -1,
    // so (0, 2) is added, giving (1, 1).
    static constexpr Vector2 Reflect(Vector2 direction, Vector2 normal) {
        return direction + normal * (-2 * Dot(normal, direction));
    }
    // A quarter turn counter-clockwise with the length kept: (1, 0) becomes (0, 1).
    static constexpr Vector2 Perpendicular(Vector2 v) { return {-v.y, v.x}; }
    static Vector2 Min(Vector2 a, Vector2 b) { return {std::min(a.x, b.x), std::min(a.y, b.y)}; }
    static Vector2 Max(Vector2 a, Vector2 b) { return {std::max(a.x, b.x), std::max(a.y, b.y)}; }
};

constexpr Vector2 operator*(float k, Vector2 v) { return v * k; }

}  // namespace engine
