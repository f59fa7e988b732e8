#pragma once
// Where a text sits in its rectangle, and how it treats lines that do not fit.
namespace engine {

enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

// Wrap breaks lines at spaces (or inside a word longer than the width); Overflow runs on.
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
// Truncate hides lines below the rectangle (their characters keep empty quads); Overflow shows.
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

}  // namespace engine
