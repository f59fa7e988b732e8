#pragma once
// engine::TweenPath: the path a path tween follows, from a start point through waypoints, with
// straight segments (Linear) or a Catmull-Rom spline through every point (CatmullRom; the ends
// continue their first and last segments). A point is found by the distance along the path, so
// the motion keeps its speed across segments of different lengths; each spline segment is
// measured in `resolution` pieces.
#include <vector>

#include "engine/core/Vector3.h"

namespace engine {

enum class PathType { Linear = 0, CatmullRom = 1 };

class TweenPath {
public:
    TweenPath() = default;
    TweenPath(Vector3 start, const std::vector<Vector3>& waypoints, PathType type, int resolution = 10);

    // The point at a fraction of the length (0: the start, 1: the last waypoint; outside that
    // range the end segments go on straight).
    Vector3 PointAt(float fraction) const;
    float length() const { return length_; }
    PathType type() const { return type_; }

private:
    // The point of segment i (from points_[i] to points_[i + 1]) at its own parameter u (0..1).
    Vector3 SegmentPoint(std::size_t i, float u) const;

    PathType type_ = PathType::Linear;
    std::vector<Vector3> points_;
    // Samples along the path: the parameter (segment index + u) and the distance walked to it.
    std::vector<float> sampleParam_, sampleDistance_;
    float length_ = 0;
};

}  // namespace engine
