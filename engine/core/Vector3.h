/*
 * Stores three public floats and does its vector maths by value: most operations return a new
 * vector, while Normalize, += and -= overwrite the object they are called on. Lengths build on
 * sqrMagnitude, and callers that only compare lengths stay with the squared form to avoid a square
 * root. normalized, Angle and Project test for near-zero input and answer zero instead of dividing
 * by it; the plain division operator makes no such test.
 */
#pragma once
// 3D vector: positions, directions, scales and angles, with the everyday vector operations of a
// game engine's scripting API (angles in degrees).
#include <algorithm>
#include <cmath>

namespace engine {

struct Vector3 {
    float x = 0, y = 0, z = 0;

    // Shortest length that normalized still treats as having a direction.
    static constexpr float kEpsilon = 0.00001f;
    // Compared in Angle with the product of both lengths, not with a single length.
    static constexpr float kEpsilonNormalSqrt = 1e-15f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float k) const { return {x * k, y * k, z * k}; }
    constexpr Vector3 operator/(float k) const { return {x / k, y / k, z / k}; }
    constexpr Vector3& operator+=(Vector3 o) { return *this = *this + o; }
    constexpr Vector3& operator-=(Vector3 o) { return *this = *this - o; }
    // Exact comparison per component, so rounding noise makes two vectors differ; Approximately is
    // the tolerant test.
    constexpr bool operator==(const Vector3&) const = default;

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Zero for a vector too short to have a direction.
    Vector3 normalized() const {
        const float m = magnitude();
        // A NaN length fails the comparison too and gives zero.
        return m > kEpsilon ? *this / m : zero();
    }
    void Normalize() { *this = normalized(); }
    // Equality within floating-point noise, as scripts compare vectors with ==.
    static bool Approximately(Vector3 a, Vector3 b) { return (a - b).sqrMagnitude() < 9.99999944e-11f; }

    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Swapping the arguments flips the sign: right cross up is (0, 0, 1), up cross right is (0, 0,
    // -1).
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) {
        // Holds t within 0..1, so t = 1.5 gives the same result as t = 1.
        return LerpUnclamped(a, b, t < 0 ? 0 : (t > 1 ? 1 : t));
    }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
        const Vector3 d = target - current;
        const float sq = d.sqrMagnitude();
        // Returning target itself lets repeated steps arrive exactly without overshooting, and the
        // zero test avoids 0 / 0 below. From 0 to 10 on x, a step of 3 gives 3 and a step of 12
        // gives 10. A negative maxDelta skips the arrival test and moves away from the target.
        if (sq == 0 || (maxDelta >= 0 && sq <= maxDelta * maxDelta)) return target;
        return current + d / std::sqrt(sq) * maxDelta;
    }
    static Vector3 ClampMagnitude(Vector3 v, float maxLength) {
        const float sq = v.sqrMagnitude();
        // (3, 4, 0) limited to 2 has 25 > 4, so it becomes (1.2, 1.6, 0).
        if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
        return v;
    }
    // The unsigned angle in degrees (0..180); 0 when either vector is zero.
    static float Angle(Vector3 from, Vector3 to) {
        const float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        if (denom < kEpsilonNormalSqrt) return 0;
        // Rounding can push the cosine of parallel vectors just past 1, where acos returns NaN.
        const float c = std::clamp(Dot(from, to) / denom, -1.0f, 1.0f);
        return std::acos(c) * 57.29578f;
    }
    // The angle seen from `axis`, negative when the turn from `from` to `to` is clockwise.
    static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
        const float a = Angle(from, to);
        // From (1, 0, 0) to (0, 1, 0) the cross product is (0, 0, 1), so axis (0, 0, 1) gives 90
        // and (0, 0, -1) gives -90.
        return Dot(axis, Cross(from, to)) < 0 ? -a : a;
    }
    static Vector3 Project(Vector3 v, Vector3 onNormal) {
        const float sq = onNormal.sqrMagnitude();
        if (sq < 1.1754944e-38f) return zero();
        // Dividing by the squared length means onNormal need not be a unit vector: (3, 4, 0) onto
        // (2, 0, 0) is 6 / 4 = 1.5 times it, (3, 0, 0).
        return onNormal * (Dot(v, onNormal) / sq);
    }
    static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal) { return v - Project(v, planeNormal); }
    static constexpr Vector3 Reflect(Vector3 direction, Vector3 normal) {
        // Needs a unit normal, as nothing here divides by its length. (1, -1, 0) against (0, 1, 0)
        // becomes (1, 1, 0).
        return direction + normal * (-2 * Dot(normal, direction));
    }
    // Works per component, so the result can differ from both inputs: (1, 5, 0) and (2, 3, 0) give
    // (1, 3, 0).
    static Vector3 Min(Vector3 a, Vector3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
    static Vector3 Max(Vector3 a, Vector3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
};

constexpr Vector3 operator*(float k, Vector3 v) { return v * k; }

}  // namespace engine
