#include "engine/skeleton/SkeletonClipper.h"

#include <algorithm>

namespace engine::spine {

// (a - o) x (b - o) of polygon corners: > 0 when o, a, b turn left (counter-clockwise).
float SkeletonClipper::Cross(int o, int a, int b) const {
    const float* p = polygon_.data();
    return (p[2 * a] - p[2 * o]) * (p[2 * b + 1] - p[2 * o + 1]) -
           (p[2 * a + 1] - p[2 * o + 1]) * (p[2 * b] - p[2 * o]);
}

void SkeletonClipper::Begin(const float* polygon, int floatCount) {
    polygon_.assign(polygon, polygon + floatCount);
    double area = 0;
    const int n = floatCount / 2;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        area += static_cast<double>(polygon_[2 * i]) * polygon_[2 * j + 1] -
                static_cast<double>(polygon_[2 * j]) * polygon_[2 * i + 1];
    }
    if (area < 0) {
        // Counter-clockwise, so "inside" is left of every edge.
        for (int i = 0, k = n - 1; i < k; ++i, --k) {
            std::swap(polygon_[2 * i], polygon_[2 * k]);
            std::swap(polygon_[2 * i + 1], polygon_[2 * k + 1]);
        }
    }
    active_ = n >= 3 && area != 0;
    pieces_.clear();
    pieceStarts_.assign(1, 0);
    if (!active_) return;
    remaining_.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) remaining_[static_cast<std::size_t>(i)] = i;
    if (Convex(remaining_)) {
        pieces_ = remaining_;
        pieceStarts_.push_back(n);
        return;
    }
    Triangulate();
    MergeIntoPieces();
}

bool SkeletonClipper::Convex(const std::vector<int>& corners) const {
    const std::size_t n = corners.size();
    for (std::size_t i = 0; i < n; ++i)
        if (Cross(corners[i], corners[(i + 1) % n], corners[(i + 2) % n]) < 0) return false;
    return true;
}

// Ear clipping: a corner whose two neighbours turn left around it and whose triangle holds no
// other corner is cut off, until three are left. A polygon that crosses itself may have no ear
// left; the rest is then cut as a fan.
void SkeletonClipper::Triangulate() {
    triangles_.clear();
    auto inside = [&](int p, int a, int b, int c) {
        return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
    };
    // Ear clipping may cost up to the cube of the corners: past MAX_EAR_TESTS corner tests the
    // fan below cuts what is left.
    std::size_t tests = 0;
    while (remaining_.size() > 3 && tests < MAX_EAR_TESTS) {
        const std::size_t n = remaining_.size();
        bool cut = false;
        for (std::size_t i = 0; i < n && !cut; ++i) {
            const int a = remaining_[(i + n - 1) % n], b = remaining_[i], c = remaining_[(i + 1) % n];
            const float turn = Cross(a, b, c);
            if (turn < 0) continue;
            bool ear = true;
            tests += n;
            for (std::size_t k = 0; k < n && ear && turn > 0; ++k) {
                const int p = remaining_[k];
                if (p == a || p == b || p == c) continue;
                const float* v = &polygon_[2 * static_cast<std::size_t>(p)];
                const float* va = &polygon_[2 * static_cast<std::size_t>(a)];
                const float* vc = &polygon_[2 * static_cast<std::size_t>(c)];
                // A corner at the same place as a or c (a polygon touching itself) is no hindrance.
                if ((v[0] == va[0] && v[1] == va[1]) || (v[0] == vc[0] && v[1] == vc[1])) continue;
                ear = !inside(p, a, b, c);
            }
            if (!ear) continue;
            if (turn > 0) triangles_.insert(triangles_.end(), {a, b, c});  // a straight corner only goes
            remaining_.erase(remaining_.begin() + static_cast<std::ptrdiff_t>(i));
            cut = true;
        }
        if (!cut) break;
    }
    for (std::size_t i = 1; i + 1 < remaining_.size(); ++i)
        if (Cross(remaining_[0], remaining_[i], remaining_[i + 1]) > 0)
            triangles_.insert(triangles_.end(), {remaining_[0], remaining_[i], remaining_[i + 1]});
}

// Each triangle joins the piece before it when they share an edge and the piece stays convex.
void SkeletonClipper::MergeIntoPieces() {
    std::size_t pieceStart = 0;
    for (std::size_t t = 0; t + 2 < triangles_.size(); t += 3) {
        const int* tri = &triangles_[t];
        bool joined = false;
        const std::size_t m = pieces_.size() - pieceStart;
        for (std::size_t i = 0; i < m && !joined && t > 0; ++i) {
            const int p = pieces_[pieceStart + i], q = pieces_[pieceStart + (i + 1) % m];
            for (int k = 0; k < 3 && !joined; ++k) {
                // The piece's edge p -> q is the triangle's edge q -> p: its third corner goes
                // between them.
                if (tri[k] != q || tri[(k + 1) % 3] != p) continue;
                merged_.assign(pieces_.begin() + static_cast<std::ptrdiff_t>(pieceStart), pieces_.end());
                merged_.insert(merged_.begin() + static_cast<std::ptrdiff_t>(i + 1), tri[(k + 2) % 3]);
                if (!Convex(merged_)) continue;
                pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(pieceStart + i + 1), tri[(k + 2) % 3]);
                joined = true;
            }
        }
        if (joined) {
            pieceStarts_.back() = static_cast<int>(pieces_.size());
            continue;
        }
        pieceStart = pieces_.size();
        pieces_.insert(pieces_.end(), tri, tri + 3);
        pieceStarts_.push_back(static_cast<int>(pieces_.size()));
    }
}

void SkeletonClipper::ClipTriangle(const float* a, const float* b, const float* c, std::vector<float>& out) {
    for (int piece = 0; piece < pieceCount(); ++piece) ClipToPiece(a, b, c, piece, out);
}

void SkeletonClipper::ClipToPiece(const float* a, const float* b, const float* c, int piece, std::vector<float>& out) {
    in_.assign(a, a + 4);
    in_.insert(in_.end(), b, b + 4);
    in_.insert(in_.end(), c, c + 4);
    const int first = pieceStarts_[static_cast<std::size_t>(piece)];
    const int n = pieceStarts_[static_cast<std::size_t>(piece) + 1] - first;
    for (int e = 0; e < n && !in_.empty(); ++e) {
        const int i0 = pieces_[static_cast<std::size_t>(first + e)];
        const int i1 = pieces_[static_cast<std::size_t>(first + (e + 1) % n)];
        // Measured from the edge's lower-numbered corner, so two pieces that share the edge cut
        // along exactly the same line.
        const int lo = std::min(i0, i1), hi = std::max(i0, i1);
        const float sign = i0 < i1 ? 1.0f : -1.0f;
        const float ex = polygon_[2 * lo], ey = polygon_[2 * lo + 1];
        const float fx = polygon_[2 * hi], fy = polygon_[2 * hi + 1];
        auto side = [&](const float* p) { return sign * ((fx - ex) * (p[1] - ey) - (fy - ey) * (p[0] - ex)); };
        next_.clear();
        const std::size_t corners = in_.size() / 4;
        for (std::size_t i = 0; i < corners; ++i) {
            const float* p = &in_[i * 4];
            const float* q = &in_[((i + 1) % corners) * 4];
            const float sp = side(p), sq = side(q);
            if (sp >= 0) next_.insert(next_.end(), p, p + 4);
            if ((sp >= 0) != (sq >= 0)) {
                const float t = sp / (sp - sq);
                for (int k = 0; k < 4; ++k) next_.push_back(p[k] + (q[k] - p[k]) * t);
            }
        }
        std::swap(in_, next_);
    }
    const std::size_t corners = in_.size() / 4;
    for (std::size_t i = 1; i + 1 < corners; ++i) {
        out.insert(out.end(), in_.begin(), in_.begin() + 4);
        out.insert(out.end(), in_.begin() + static_cast<std::ptrdiff_t>(i * 4),
                   in_.begin() + static_cast<std::ptrdiff_t>(i * 4 + 8));
    }
}

}  // namespace engine::spine
