/*
 * Component-wise float arithmetic in three dimensions, used by Transform to combine a parent's
 * placement with a local one.
 */
#pragma once
// Plain 3D vector (local positions, scales, angles).

namespace engine {

struct Vector3 {
    float x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    // With z left out, a two-number vector lies in the z = 0 plane.
    constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator*(float k) const { return {x * k, y * k, z * k}; }
    // Exact comparison; Transform::Serialize uses it to detect zero angles.
    constexpr bool operator==(const Vector3&) const = default;
};

}  // namespace engine
