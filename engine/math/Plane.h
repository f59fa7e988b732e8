#pragma once
// engine::Plane: the points p with Dot(normal, p) + distance == 0 (normal of unit length).
#include "engine/core/Vector3.h"
#include "engine/math/Ray.h"

namespace engine {

struct Plane {
    Vector3 normal{0, 1, 0};
    float distance = 0;

    constexpr Plane() = default;
    Plane(Vector3 inNormal, Vector3 inPoint) { SetNormalAndPosition(inNormal, inPoint); }
    Plane(Vector3 inNormal, float d) : normal(inNormal.normalized()), distance(d) {}
    // Through three points, the normal by the left-hand rule (a, b, c clockwise seen from it).
    Plane(Vector3 a, Vector3 b, Vector3 c) { Set3Points(a, b, c); }

    void SetNormalAndPosition(Vector3 inNormal, Vector3 inPoint) {
        normal = inNormal.normalized();
        distance = -Vector3::Dot(normal, inPoint);
    }
    void Set3Points(Vector3 a, Vector3 b, Vector3 c) {
        normal = Vector3::Cross(b - a, c - a).normalized();
        distance = -Vector3::Dot(normal, a);
    }
    constexpr float GetDistanceToPoint(Vector3 p) const { return Vector3::Dot(normal, p) + distance; }
    constexpr bool GetSide(Vector3 p) const { return GetDistanceToPoint(p) > 0; }
    constexpr bool SameSide(Vector3 a, Vector3 b) const {
        const float da = GetDistanceToPoint(a), db = GetDistanceToPoint(b);
        return (da > 0 && db > 0) || (da <= 0 && db <= 0);
    }
    constexpr Vector3 ClosestPointOnPlane(Vector3 p) const { return p - normal * GetDistanceToPoint(p); }
    constexpr Plane flipped() const {
        Plane f;
        f.normal = -normal;
        f.distance = -distance;
        return f;
    }
    void Flip() { *this = flipped(); }
    void Translate(Vector3 t) { distance += Vector3::Dot(normal, t); }
    // Whether the ray meets the plane in front of its origin; `enter` is the distance along the
    // ray (negative when the plane is behind, 0 when parallel).
    bool Raycast(const Ray& ray, float& enter) const {
        const float vdot = Vector3::Dot(ray.direction, normal);
        const float ndot = -Vector3::Dot(ray.origin, normal) - distance;
        if (vdot > -1e-6f && vdot < 1e-6f) {
            enter = 0;
            return false;
        }
        enter = ndot / vdot;
        return enter > 0;
    }
    constexpr bool operator==(const Plane&) const = default;
};

}  // namespace engine
