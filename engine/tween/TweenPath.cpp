/*
 * Makes movement along a path even in speed. The constructor walks the segments once and records,
 * per sample, the distance so far and the parameter there. PointAt searches that table for a
 * distance, blends two samples into a parameter, and SegmentPoint turns it into a position.
 */
#include "engine/tween/TweenPath.h"

#include <algorithm>
#include <cmath>

namespace engine {

TweenPath::TweenPath(Vector3 start, const std::vector<Vector3>& waypoints, PathType type, int resolution)
    : type_(type) {
    points_.reserve(waypoints.size() + 1);
    points_.push_back(start);
    for (const Vector3& p : waypoints) points_.push_back(p);
    const std::size_t segments = points_.size() - 1;
    // A straight segment needs one piece, as its length is exact.
    const int pieces = type == PathType::Linear ? 1 : std::clamp(resolution, 1, 100);
    sampleParam_.push_back(0);
    sampleDistance_.push_back(0);
    Vector3 previous = start;
    for (std::size_t i = 0; i < segments; ++i)
        for (int k = 1; k <= pieces; ++k) {
            const float u = float(k) / float(pieces);
            const Vector3 p = SegmentPoint(i, u);
            length_ += Vector3::Distance(previous, p);
            previous = p;
            sampleParam_.push_back(float(i) + u);
            sampleDistance_.push_back(length_);
        }
}

Vector3 TweenPath::SegmentPoint(std::size_t i, float u) const {
    const Vector3 p1 = points_[i], p2 = points_[i + 1];
    if (type_ == PathType::Linear) return Vector3::LerpUnclamped(p1, p2, u);
    // The control points before and after the segment; at the ends, the segment mirrored.
    const Vector3 p0 = i > 0 ? points_[i - 1] : p1 + (p1 - p2);
    const Vector3 p3 = i + 2 < points_.size() ? points_[i + 2] : p2 + (p2 - p1);
    const float u2 = u * u, u3 = u2 * u;
    return (p1 * 2 + (p2 - p0) * u + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * u2 + (p1 * 3 - p0 - p2 * 3 + p3) * u3) * 0.5f;
}

Vector3 TweenPath::PointAt(float fraction) const {
    // Without waypoints the start is returned; a default path gives the zero vector.
    if (points_.size() < 2) return points_.empty() ? Vector3() : points_.front();
    const std::size_t last = points_.size() - 2;
    if (!(length_ > 0)) return fraction <= 0 ? points_.front() : points_.back();
    // Past the ends (an overshooting ease): straight on along the end chords.
    auto beyond = [this](Vector3 end, Vector3 before, float over) {
        const float chord = Vector3::Distance(end, before);
        // Moves over * length_ units outwards; equal end points leave no direction, so the end is
        // held.
        return chord > 0 ? end + (end - before) * (over * length_ / chord) : end;
    };
    if (fraction < 0) return beyond(points_[0], points_[1], -fraction);
    if (fraction > 1) return beyond(points_[last + 1], points_[last], fraction - 1);
    const float distance = fraction * length_;
    const auto it = std::lower_bound(sampleDistance_.begin(), sampleDistance_.end(), distance);
    // At least 1, so that sample k - 1 exists at fraction 0.
    const std::size_t k =
        std::clamp<std::size_t>(std::size_t(it - sampleDistance_.begin()), 1, sampleDistance_.size() - 1);
    const float d0 = sampleDistance_[k - 1], d1 = sampleDistance_[k];
    const float w = d1 > d0 ? (distance - d0) / (d1 - d0) : 0;
    const float param = sampleParam_[k - 1] + (sampleParam_[k] - sampleParam_[k - 1]) * w;
    // Example: linear segments of length 3 and 1 at fraction 0.5: distance 2, w = 2/3, parameter
    // 0.67, segment 0. At fraction 1 the parameter is 2, and min holds the segment at 1.
    const std::size_t segment = std::min(last, std::size_t(param));
    return SegmentPoint(segment, param - float(segment));
}

}  // namespace engine
