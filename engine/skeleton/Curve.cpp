#include "engine/skeleton/Curve.h"

#include <algorithm>

namespace engine::spine {

float Curve::BezierCoordinate(float s, float p1, float p2) {
    const float r = 1 - s;
    return 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s;
}

float Curve::Percent(float t) const {
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    switch (type) {
        case CurveType::Linear: return t;
        case CurveType::Stepped: return 0;
        case CurveType::Bezier: break;
    }
    // x(s) grows with s: bisection finds the parameter for t in a fixed number of steps, then y.
    float lo = 0, hi = 1;
    for (int i = 0; i < 24; ++i) {
        const float mid = (lo + hi) * 0.5f;
        if (BezierCoordinate(mid, cx1, cx2) < t) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return BezierCoordinate((lo + hi) * 0.5f, cy1, cy2);
}

}  // namespace engine::spine
