#pragma once
// engine::spine::SkeletonClipper: cuts triangles to a clipping attachment's polygon (convex; a
// polygon given clockwise is turned round). Each triangle is clipped edge by edge against the
// polygon and the piece left is cut into a fan; positions and uvs of new corners are
// interpolated along the cut edge. Scratch storage is kept between calls.
#include <vector>

namespace engine::spine {

class SkeletonClipper {
public:
    // The polygon as x, y pairs (skeleton space).
    void Begin(const float* polygon, int floatCount);
    void End() { active_ = false; }
    bool active() const { return active_; }

    // One triangle of (x, y, u, v) corners; appends the pieces inside as (x, y, u, v) triples of
    // corners (a multiple of 3 corners) to `out`.
    void ClipTriangle(const float* a, const float* b, const float* c, std::vector<float>& out);

private:
    std::vector<float> polygon_;
    std::vector<float> in_, next_;
    bool active_ = false;
};

}  // namespace engine::spine
