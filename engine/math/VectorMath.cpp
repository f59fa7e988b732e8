/*
 * Turns vectors by angle while handling their length separately. RotateTowards converts its angle
 * limit into a fraction for SlerpVector, which it calls on unit vectors before applying the length
 * itself.
 */
#include "engine/math/VectorMath.h"

#include <cmath>

#include "engine/math/Quaternion.h"

namespace engine {

Vector3 SlerpVector(Vector3 a, Vector3 b, float t) {
    const float la = a.magnitude(), lb = b.magnitude();
    if (la < Vector3::kEpsilon || lb < Vector3::kEpsilon) return Vector3::LerpUnclamped(a, b, t);
    // t isn't clamped. From (1, 0, 0) to (0, 3, 0) at 0.5, the length is 2 and the turn 45
    // degrees, giving about (1.41, 1.41, 0).
    const float length = la + (lb - la) * t;
    const Vector3 na = a / la, nb = b / lb;
    const float dot = std::clamp(Vector3::Dot(na, nb), -1.0f, 1.0f);
    const float theta = std::acos(dot) * t;
    Vector3 rel = nb - na * dot;
    if (rel.sqrMagnitude() < 1e-12f) {
        // Opposite directions: turn around any axis at right angles.
        if (dot > 0) return na * length;
        rel = Vector3::Cross(na, std::abs(na.x) < 0.9f ? Vector3::right() : Vector3::up());
    }
    rel.Normalize();
    return (na * std::cos(theta) + rel * std::sin(theta)) * length;
}

Vector3 RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta, float maxMagnitudeDelta) {
    const float lc = current.magnitude(), lt = target.magnitude();
    // maxMagnitudeDelta must not be negative, since std::clamp needs ordered bounds.
    const float length = lc + std::clamp(lt - lc, -maxMagnitudeDelta, maxMagnitudeDelta);
    if (lc < Vector3::kEpsilon || lt < Vector3::kEpsilon)
        return Vector3::MoveTowards(current, target, maxMagnitudeDelta);
    const float angle = std::acos(std::clamp(Vector3::Dot(current / lc, target / lt), -1.0f, 1.0f));
    // Already aligned: only the length changes, and the division below never sees a zero angle.
    if (angle < 1e-6f) return target / lt * length;
    const float t = std::min(1.0f, maxRadiansDelta / angle);
    return SlerpVector(current / lc, target / lt, t).normalized() * length;
}

}  // namespace engine
