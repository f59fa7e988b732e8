/*
 * Finds where a ray enters a box by intersecting the ranges of distance it spends between each
 * axis's pair of faces.
 */
#include "engine/math/Bounds.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
    float tmin = -std::numeric_limits<float>::infinity(), tmax = std::numeric_limits<float>::infinity();
    const float o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
    const float d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
    const Vector3 lo3 = min(), hi3 = max();
    const float lo[3] = {lo3.x, lo3.y, lo3.z}, hi[3] = {hi3.x, hi3.y, hi3.z};
    for (int i = 0; i < 3; ++i) {
        // A parallel ray never crosses these faces, and with the origin on one, 0 / 0 would give
        // NaN.
        if (d[i] == 0) {
            if (o[i] < lo[i] || o[i] > hi[i]) return false;
            continue;
        }
        float t1 = (lo[i] - o[i]) / d[i], t2 = (hi[i] - o[i]) / d[i];
        // With a negative direction hi is met first: from 5 along -1, faces -1 and 1 give 6 and 4.
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    if (tmax < 0) return false;
    distance = std::max(tmin, 0.0f);
    return true;
}

}  // namespace engine
