/*
 * Makes rotations from angles, axes and directions, blends between them and reads them back as
 * angles. Slerp and RotateTowards go through SlerpUnclamped, which hands nearly equal rotations to
 * LerpUnclamped. Since q and -q are the same rotation, the blends, Angle and ToAngleAxis each
 * settle the sign first. Angle and the product with a vector take unit length as given and don't
 * normalise.
 */
#include "engine/math/Quaternion.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"

namespace engine {

namespace {

// The angle in 0..360, with values within noise of 360 read as 0.
float Wrap360(float degrees) {
    // fmod keeps the sign, so -90 stays -90 here and becomes 270 below. Zero goes up to 360 and is
    // then brought back to a plain 0.
    float d = std::fmod(degrees, 360.0f);
    if (d <= 0) d += 360;  // -0 too
    if (d >= 360 - 1e-4f) d = 0;
    return d;
}

}  // namespace

Quaternion Quaternion::Euler(Vector3 e) {
    const float hx = e.x * Mathf::Deg2Rad * 0.5f, hy = e.y * Mathf::Deg2Rad * 0.5f, hz = e.z * Mathf::Deg2Rad * 0.5f;
    const Quaternion qx(std::sin(hx), 0, 0, std::cos(hx));
    const Quaternion qy(0, std::sin(hy), 0, std::cos(hy));
    const Quaternion qz(0, 0, std::sin(hz), std::cos(hz));
    // The rightmost factor acts first, which gives the z, x, y order; eulerAngles is derived from
    // this same order, so change both together.
    return qy * qx * qz;
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    const Vector3 n = axis.normalized();
    if (n.sqrMagnitude() == 0) return identity();
    const float h = degrees * Mathf::Deg2Rad * 0.5f;
    const float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    const Vector3 f = forward.normalized();
    if (f.sqrMagnitude() == 0) return identity();
    Vector3 r = Vector3::Cross(up, f);
    // Also catches a zero or very short `up`, whose cross product has no usable direction.
    if (r.sqrMagnitude() < 1e-12f) {
        // Up parallel to forward: any right-angled axis will do.
        r = Vector3::Cross(std::abs(f.y) < 0.99f ? Vector3::up() : Vector3::right(), f);
    }
    r.Normalize();
    const Vector3 u = Vector3::Cross(f, r);
    // The rotation matrix with columns r, u, f, converted to a quaternion.
    const float m00 = r.x, m01 = u.x, m02 = f.x, m10 = r.y, m11 = u.y, m12 = f.y, m20 = r.z, m21 = u.z, m22 = f.z;
    const float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch divides by four times the component it takes from the square root, picked so
    // that s stays well away from zero. Looking along (0, 0, -1) with up (0, 1, 0) gives trace -1
    // and m11 = 1, so the third branch runs with s = 4 and yields (0, 1, 0, 0), half a turn around
    // y.
    if (trace > 0) {
        const float s = std::sqrt(trace + 1) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, s / 4};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1 + m00 - m11 - m22) * 2;
        q = {s / 4, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1 + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, s / 4, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1 + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, s / 4, (m10 - m01) / s};
    }
    return Normalize(q);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    const Vector3 a = from.normalized(), b = to.normalized();
    if (a.sqrMagnitude() == 0 || b.sqrMagnitude() == 0) return identity();
    const float d = Vector3::Dot(a, b);
    // Here both the cross product and 1 + d approach zero, leaving nothing reliable to normalise.
    if (d < -0.999999f) {
        // Opposite directions: half a turn around any axis at right angles to `from`.
        Vector3 axis = Vector3::Cross(Vector3::right(), a);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
        return AngleAxis(180, axis);
    }
    const Vector3 c = Vector3::Cross(a, b);
    // The cross product has length sin(angle) and 1 + d is 1 + cos(angle), in the same ratio as
    // the sine and cosine of the half angle. At 90 degrees both are 1, and Normalize makes them
    // 0.7071.
    return Normalize({c.x, c.y, c.z, 1 + d});
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    const float d = std::min(std::abs(Dot(a, b)), 1.0f);
    // Angles below about 0.16 degrees read as 0, which makes RotateTowards snap to its target.
    return d > 1 - kEpsilon ? 0 : std::acos(d) * 2 * Mathf::Rad2Deg;
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    float d = Dot(a, b);
    // Negating b keeps the rotation but takes the shorter way round.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // sin(theta) nears zero here and would spoil the weights; over so small an arc the straight
    // blend is nearly identical.
    if (d > 0.9995f) return LerpUnclamped(a, b, t);
    const float theta = std::acos(std::min(d, 1.0f));
    const float s = std::sin(theta);
    const float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Normalize({a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) {
    if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    return Normalize({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    // Also avoids dividing by zero. Otherwise 30 degrees allowed out of 90 gives t = 1/3.
    if (angle == 0) return to;
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegreesDelta / angle));
}

Quaternion Quaternion::Normalize(Quaternion q) {
    const float m = std::sqrt(Dot(q, q));
    // Epsilon is the smallest positive float, so this catches only a length of zero.
    if (m < Mathf::Epsilon) return identity();
    return {q.x / m, q.y / m, q.z / m, q.w / m};
}

Vector3 Quaternion::operator*(Vector3 v) const {
    // v + 2w(q × v) + 2 q × (q × v), with q the vector part.
    const Vector3 q(x, y, z);
    const Vector3 t = Vector3::Cross(q, v) * 2;
    return v + t * w + Vector3::Cross(q, t);
}

Vector3 Quaternion::eulerAngles() const {
    const Quaternion q = Normalize(*this);
    // The rotation matrix's entries that the z-x-y order reads the angles from.
    const float m12 = 2 * (q.y * q.z - q.w * q.x);  // -sin(x)
    // Rounding can push the value just past 1, where asin would return NaN. As asin covers only
    // -90..90, angles may come back in another form: Euler(120, 0, 0) reads as (60, 180, 180).
    const float sx = std::clamp(-m12, -1.0f, 1.0f);
    float ex = std::asin(sx), ey, ez;
    if (std::abs(sx) < 0.99999f) {
        ey = std::atan2(2 * (q.x * q.z + q.w * q.y), 1 - 2 * (q.x * q.x + q.y * q.y));
        ez = std::atan2(2 * (q.x * q.y + q.w * q.z), 1 - 2 * (q.x * q.x + q.z * q.z));
    } else {
        // Looking straight up or down: the y and z turns share one axis; give it all to y.
        ey = std::atan2(-2 * (q.x * q.z - q.w * q.y), 1 - 2 * (q.y * q.y + q.z * q.z));
        ez = 0;
    }
    return {Wrap360(ex * Mathf::Rad2Deg), Wrap360(ey * Mathf::Rad2Deg), Wrap360(ez * Mathf::Rad2Deg)};
}

void Quaternion::ToAngleAxis(float& degrees, Vector3& axis) const {
    Quaternion q = Normalize(*this);
    // A non-negative w keeps the angle within 0..180: 270 degrees around up is reported as 90
    // around down.
    if (q.w < 0) q = {-q.x, -q.y, -q.z, -q.w};
    degrees = 2 * std::acos(std::min(q.w, 1.0f)) * Mathf::Rad2Deg;
    const float s = std::sqrt(std::max(0.0f, 1 - q.w * q.w));
    // With almost no turn the axis is undefined, so a fixed unit axis stands in.
    axis = s < 1e-6f ? Vector3::right() : Vector3(q.x / s, q.y / s, q.z / s);
}

}  // namespace engine
