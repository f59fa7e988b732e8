#pragma once
// engine::RectOffset: insets of a rectangle's four edges (padding, borders), in whole pixels.
#include "engine/core/Rect.h"

namespace engine {

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;

    constexpr RectOffset() = default;
    constexpr RectOffset(int l, int r, int t, int b) : left(l), right(r), top(t), bottom(b) {}

    constexpr int horizontal() const { return left + right; }
    constexpr int vertical() const { return top + bottom; }
    // A rectangle grown by the offsets, and one shrunk by them (y grows upwards: bottom is y).
    constexpr Rect Add(const Rect& r) const {
        return {r.x - left, r.y - bottom, r.width + horizontal(), r.height + vertical()};
    }
    constexpr Rect Remove(const Rect& r) const {
        return {r.x + left, r.y + bottom, r.width - horizontal(), r.height - vertical()};
    }
    constexpr bool operator==(const RectOffset&) const = default;
};

}  // namespace engine
