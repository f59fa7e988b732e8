/*
 * Applies component-wise arithmetic to four floats, with w counted like the other three in
 * lengths, dot products and distances; nothing divides by w. Operations return new values, except
 * Normalize, which overwrites its object. normalized and Project return zero for input too short
 * to divide by.
 */
#pragma once
// 4D vector (sprite borders: left, bottom, right, top; homogeneous points), with the everyday
// vector operations of a game engine's scripting API.
#include <algorithm>
#include <cmath>

namespace engine {

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Vector4 zero() { return {0, 0, 0, 0}; }
    static constexpr Vector4 one() { return {1, 1, 1, 1}; }

    constexpr Vector4 operator+(Vector4 o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    constexpr Vector4 operator-(Vector4 o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    constexpr Vector4 operator-() const { return {-x, -y, -z, -w}; }
    constexpr Vector4 operator*(float k) const { return {x * k, y * k, z * k, w * k}; }
    constexpr Vector4 operator/(float k) const { return {x / k, y / k, z / k, w / k}; }
    // Exact per component; Approximately allows for rounding.
    constexpr bool operator==(const Vector4&) const = default;

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vector4 normalized() const {
        const float m = magnitude();
        // The length includes w, so (0, 0, 0, 2) becomes (0, 0, 0, 1).
        return m > 0.00001f ? *this / m : zero();
    }
    void Normalize() { *this = normalized(); }
    // A limit on the squared distance, about 0.00001 as a length.
    static bool Approximately(Vector4 a, Vector4 b) { return (a - b).sqrMagnitude() < 9.99999944e-11f; }

    static constexpr Vector4 Scale(Vector4 a, Vector4 b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
    static constexpr float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static constexpr Vector4 LerpUnclamped(Vector4 a, Vector4 b, float t) { return a + (b - a) * t; }
    static constexpr Vector4 Lerp(Vector4 a, Vector4 b, float t) {
        // Clamps t to 0..1, so the result does not run past either end.
        return LerpUnclamped(a, b, t < 0 ? 0 : (t > 1 ? 1 : t));
    }
    static float Distance(Vector4 a, Vector4 b) { return (a - b).magnitude(); }
    static Vector4 MoveTowards(Vector4 current, Vector4 target, float maxDelta) {
        const Vector4 d = target - current;
        const float sq = d.sqrMagnitude();
        // Lands exactly on target when it is within reach, and keeps a zero distance out of the
        // division below. A negative maxDelta moves away instead.
        if (sq == 0 || (maxDelta >= 0 && sq <= maxDelta * maxDelta)) return target;
        return current + d / std::sqrt(sq) * maxDelta;
    }
    static Vector4 Project(Vector4 a, Vector4 b) {
        const float sq = b.sqrMagnitude();
        // b may have any length: (2, 2, 2, 2) onto (0, 0, 0, 4) is 8 / 16 = 0.5 times b, (0, 0, 0,
        // 2).
        return sq < 1.1754944e-38f ? zero() : b * (Dot(a, b) / sq);
    }
    static Vector4 Min(Vector4 a, Vector4 b) {
        // Chosen per component, so the result may mix both inputs.
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z), std::min(a.w, b.w)};
    }
    static Vector4 Max(Vector4 a, Vector4 b) {
        return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z), std::max(a.w, b.w)};
    }
};

constexpr Vector4 operator*(float k, Vector4 v) { return v * k; }

}  // namespace engine
