#include "engine/skeleton/SkeletonClipper.h"

#include <algorithm>

namespace engine::spine {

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
    active_ = n >= 3;
}

void SkeletonClipper::ClipTriangle(const float* a, const float* b, const float* c, std::vector<float>& out) {
    in_.assign(a, a + 4);
    in_.insert(in_.end(), b, b + 4);
    in_.insert(in_.end(), c, c + 4);
    const int n = static_cast<int>(polygon_.size() / 2);
    for (int e = 0; e < n && !in_.empty(); ++e) {
        const float ex = polygon_[2 * e], ey = polygon_[2 * e + 1];
        const float fx = polygon_[2 * ((e + 1) % n)], fy = polygon_[2 * ((e + 1) % n) + 1];
        auto side = [&](const float* p) { return (fx - ex) * (p[1] - ey) - (fy - ey) * (p[0] - ex); };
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
