#pragma once
// engine::Matrix4x4: a column-major 4x4 matrix for placements (translation, rotation, scale).
// m[column][row]; points are column vectors (M * p).
#include "engine/core/Vector3.h"
#include "engine/math/Quaternion.h"

namespace engine {

struct Matrix4x4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Matrix4x4 identity() { return {}; }
    static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);

    Matrix4x4 operator*(const Matrix4x4& o) const;
    Vector3 MultiplyPoint3x4(Vector3 p) const {
        return {m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0],
                m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1],
                m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2]};
    }
    Vector3 MultiplyVector(Vector3 v) const {
        return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
                m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
    }
    Vector3 GetPosition() const { return {m[3][0], m[3][1], m[3][2]}; }
    Vector3 GetColumn3(int c) const { return {m[c][0], m[c][1], m[c][2]}; }
    // The general inverse; a singular matrix (a zero scale) inverts to zero, as the engine does.
    Matrix4x4 inverse() const;
    bool operator==(const Matrix4x4&) const = default;
};

}  // namespace engine
