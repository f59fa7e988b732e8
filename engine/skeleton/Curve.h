#pragma once
// engine::spine::Curve: how a timeline moves from one key to the next: linear, stepped (holds the
// key's value until the next key) or a cubic Bézier from (0, 0) to (1, 1) through the control
// points (cx1, cy1) and (cx2, cy2), x being the fraction of the time between the keys and y the
// fraction of the way between their values. The control points' x lie in 0..1, so x grows with
// the curve parameter and every time has one value.
#include "engine/skeleton/SkeletonTypes.h"

namespace engine::spine {

struct Curve {
    CurveType type = CurveType::Linear;
    float cx1 = 0, cy1 = 0, cx2 = 1, cy2 = 1;

    // The fraction of the way between the keys at `t`, the fraction of the time (0..1).
    float Percent(float t) const;
    // The point of the Bézier at parameter s (tests check Percent against it).
    static float BezierCoordinate(float s, float p1, float p2);
};

}  // namespace engine::spine
