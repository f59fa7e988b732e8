#pragma once
// Rays: an origin and a unit direction (the constructors normalise it), in 3D and 2D.
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

struct Ray {
    Vector3 origin;
    Vector3 direction{0, 0, 1};

    constexpr Ray() = default;
    Ray(Vector3 origin_, Vector3 direction_) : origin(origin_), direction(direction_.normalized()) {}

    constexpr Vector3 GetPoint(float distance) const { return origin + direction * distance; }

    bool operator==(const Ray&) const = default;

    // Where the ray meets the plane z = planeZ, when it does in front of its origin.
    bool IntersectPlaneZ(float planeZ, Vector3& hit) const {
        if (direction.z == 0) return false;
        float t = (planeZ - origin.z) / direction.z;
        if (!(t >= 0)) return false;
        hit = origin + direction * t;
        hit.z = planeZ;
        return true;
    }
};

struct Ray2D {
    Vector2 origin;
    Vector2 direction{1, 0};

    constexpr Ray2D() = default;
    Ray2D(Vector2 origin_, Vector2 direction_) : origin(origin_), direction(direction_.normalized()) {}

    constexpr Vector2 GetPoint(float distance) const { return origin + direction * distance; }
    bool operator==(const Ray2D&) const = default;
};

// What a ray cast reports: where it met a surface, the surface's normal and the distance.
struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    bool operator==(const RaycastHit&) const = default;
};

}  // namespace engine
