#pragma once
// A ray: origin and unit direction.
#include "engine/core/Vector3.h"

namespace engine {

struct Ray {
    Vector3 origin;
    Vector3 direction{0, 0, 1};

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

}  // namespace engine
