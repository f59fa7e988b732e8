#pragma once
// engine::spine::SkeletonClipper: cuts triangles to a clipping attachment's polygon, convex or
// not (a polygon given clockwise is turned round). A polygon that is not convex is cut into
// triangles by ear clipping, and neighbouring triangles are merged back while the piece stays
// convex; each triangle to draw is then clipped edge by edge against every convex piece and what
// is left of it in each piece is cut into a fan. Positions and uvs of new corners are
// interpolated along the cut edge. Scratch storage is kept between calls.
#include <cstddef>
#include <vector>

namespace engine::spine {

class SkeletonClipper {
public:
    // The polygon as x, y pairs (skeleton space).
    void Begin(const float* polygon, int floatCount);
    void End() { active_ = false; }
    bool active() const { return active_; }
    // The convex pieces the polygon was cut into (1 for a convex polygon).
    int pieceCount() const { return static_cast<int>(pieceStarts_.size()) - 1; }

    // The corner tests ear clipping may make for one polygon (a few hundred corners take far
    // fewer); past them what is left is cut as a fan from its first corner, which is exact only
    // when that corner sees all of it.
    static constexpr std::size_t MAX_EAR_TESTS = std::size_t{1} << 21;

    // One triangle of (x, y, u, v) corners; appends the pieces inside as (x, y, u, v) triples of
    // corners (a multiple of 3 corners) to `out`.
    void ClipTriangle(const float* a, const float* b, const float* c, std::vector<float>& out);

private:
    void Triangulate();
    void MergeIntoPieces();
    bool Convex(const std::vector<int>& corners) const;
    void ClipToPiece(const float* a, const float* b, const float* c, int piece, std::vector<float>& out);
    float Cross(int o, int a, int b) const;

    std::vector<float> polygon_;
    std::vector<int> remaining_, triangles_, pieces_, pieceStarts_;
    std::vector<int> merged_;
    std::vector<float> in_, next_;
    bool active_ = false;
};

}  // namespace engine::spine
