/*
 * Lays out children as a grid of equal cells in two phases. The CalculateLayoutInput methods turn
 * the child count, constraint and padding into the group's own sizes; the SetLayout methods then
 * place the children. In flexible mode the row count depends on the group's current width, so the
 * width must be settled before the vertical calculation. The horizontal SetLayout pass only sizes
 * children, and the vertical one sets both their x and y, so a child has its place only after both
 * have run.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "engine/core/RectTransform.h"
#include "engine/ui/FieldIO.h"

namespace engine {

namespace {

// These three tables list names in the order of the enum values in the header, starting from 0, so
// a reordering must be made in both places.
constexpr std::array<const char*, 4> CORNERS{"UpperLeft", "UpperRight", "LowerLeft", "LowerRight"};
constexpr std::array<const char*, 2> AXES{"Horizontal", "Vertical"};
constexpr std::array<const char*, 3> CONSTRAINTS{"Flexible", "FixedColumnCount", "FixedRowCount"};

float At(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }

// Division rounded up, for example 7 children at 3 per row give 3 rows. The remainder test
// replaces the usual count + per - 1, which would overflow when per is INT_MAX, a value
// CellsThatFit can return.
int CeilDiv(int count, int per) { return per <= 0 ? count : count / per + (count % per > 0 ? 1 : 0); }

// NaN and infinity become 0 and other values are held within 1e7 either way; negative sizes pass
// through.
Vector2 FiniteSize(Vector2 v) {
    auto f = [](float x) { return std::isfinite(x) ? std::clamp(x, -1e7f, 1e7f) : 0.0f; };
    return {f(v.x), f(v.y)};
}

}  // namespace

void GridLayoutGroup::SetCellSize(Vector2 v) {
    // Cleaning comes before the comparison: a raw NaN never equals anything, so it would mark the
    // group dirty on each call.
    v = FiniteSize(v);
    if (cellSize_ == v) return;
    cellSize_ = v;
    SetDirty();
}
void GridLayoutGroup::SetSpacing(Vector2 v) {
    v = FiniteSize(v);
    if (spacing_ == v) return;
    spacing_ = v;
    SetDirty();
}
void GridLayoutGroup::SetStartCorner(Corner c) {
    if (startCorner_ == c) return;
    startCorner_ = c;
    SetDirty();
}
void GridLayoutGroup::SetStartAxis(Axis a) {
    if (startAxis_ == a) return;
    startAxis_ = a;
    SetDirty();
}
void GridLayoutGroup::SetConstraint(Constraint c) {
    if (constraint_ == c) return;
    constraint_ = c;
    SetDirty();
}
void GridLayoutGroup::SetConstraintCount(int n) {
    n = std::max(1, n);
    if (constraintCount_ == n) return;
    constraintCount_ = n;
    SetDirty();
}

// The last cell needs no spacing after it, so one spacing is added to the inner size before
// dividing. With cells of 100, spacing 10 and an inner width of 320, 330.001 / 110 floors to 3;
// the 0.001 keeps an exact fit from dropping a column through rounding.
int GridLayoutGroup::CellsThatFit(int axis, float size) const {
    const float step = At(cellSize_, axis) + At(spacing_, axis);
    const float inner = size - static_cast<float>(axis == 0 ? padding().horizontal() : padding().vertical());
    // A step of zero or less would never fill the axis and cannot be divided by, so the count is
    // unlimited and callers cap it by the number of children.
    if (step <= 0) return INT_MAX;
    const float fit = std::floor((inner + At(spacing_, axis) + 0.001f) / step);
    // The comparison is made in float because casting a value beyond int's range is undefined.
    return fit >= static_cast<float>(INT_MAX) ? INT_MAX : std::max(1, static_cast<int>(fit));
}

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    const int count = static_cast<int>(rectChildren().size());
    int minColumns = 0, preferredColumns = 0;
    if (constraint_ == Constraint::FixedColumnCount) {
        minColumns = preferredColumns = constraintCount_;
    } else if (constraint_ == Constraint::FixedRowCount) {
        minColumns = preferredColumns = CeilDiv(count, constraintCount_);
    } else {
        minColumns = 1;
        // Aims at a roughly square block: 7 children have a root of about 2.65, so 3 columns are
        // preferred.
        preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    }
    const float pad = static_cast<float>(padding().horizontal());
    const float step = cellSize_.x + spacing_.x;
    // Each column brings its spacing, so one is taken off again: 3 columns of 100 with spacing 10
    // give 330 - 10 = 320 plus padding.
    SetLayoutInputForAxis(pad + step * static_cast<float>(minColumns) - spacing_.x,
                          pad + step * static_cast<float>(preferredColumns) - spacing_.x, -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    const int count = static_cast<int>(rectChildren().size());
    int minRows = 0;
    if (constraint_ == Constraint::FixedColumnCount) {
        minRows = CeilDiv(count, constraintCount_);
    } else if (constraint_ == Constraint::FixedRowCount) {
        minRows = constraintCount_;
    } else {
        // Uses the width the group has now, not the preferred column count, so the rows match what
        // SetCellsAlongAxis will place.
        minRows = CeilDiv(count, CellsThatFit(0, rect().width));
    }
    const float space =
        static_cast<float>(padding().vertical()) + (cellSize_.y + spacing_.y) * static_cast<float>(minRows) - spacing_.y;
    SetLayoutInputForAxis(space, space, -1, 1);
}

void GridLayoutGroup::SetLayoutHorizontal() { SetCellsAlongAxis(0); }
void GridLayoutGroup::SetLayoutVertical() { SetCellsAlongAxis(1); }

void GridLayoutGroup::SetCellsAlongAxis(int axis) {
    const auto& children = rectChildren();
    const int count = static_cast<int>(children.size());
    if (axis == 0) {
        // The width pass only sizes the cells; positions need the height the rows take.
        for (RectTransform* child : children) {
            // Both anchors sit at the parent's upper left corner, so with no stretch between them
            // sizeDelta is the child's actual size.
            child->SetAnchorMin({0, 1});
            child->SetAnchorMax({0, 1});
            child->SetSizeDelta(cellSize_);
        }
        return;
    }
    const Rect r = rect();
    int cellCountX = 1, cellCountY = 1;
    if (constraint_ == Constraint::FixedColumnCount) {
        cellCountX = constraintCount_;
        if (count > cellCountX) cellCountY = CeilDiv(count, cellCountX);
    } else if (constraint_ == Constraint::FixedRowCount) {
        cellCountY = constraintCount_;
        if (count > cellCountY) cellCountX = CeilDiv(count, cellCountY);
    } else {
        cellCountX = CellsThatFit(0, r.width);
        cellCountY = CellsThatFit(1, r.height);
    }
    // The corner's value holds two bits: the remainder is 1 for the right-hand corners and the
    // quotient is 1 for the lower ones, so LowerRight (3) gives 1 and 1.
    const int cornerX = static_cast<int>(startCorner_) % 2;
    const int cornerY = static_cast<int>(startCorner_) / 2;
    int cellsPerMainAxis = 0, actualX = 0, actualY = 0;
    // At least 1 even for an empty group, since std::clamp needs an upper bound no lower than its
    // lower bound.
    const int clampedCount = std::max(1, count);
    if (startAxis_ == Axis::Horizontal) {
        cellsPerMainAxis = cellCountX;
        // The block shrinks to the cells in use so that alignment ignores empty columns: 3
        // children under a fixed count of 5 columns make a block 3 wide.
        actualX = std::clamp(cellCountX, 1, clampedCount);
        actualY = std::clamp(cellCountY, 1, CeilDiv(clampedCount, cellsPerMainAxis));
    } else {
        cellsPerMainAxis = cellCountY;
        actualY = std::clamp(cellCountY, 1, clampedCount);
        actualX = std::clamp(cellCountX, 1, CeilDiv(clampedCount, cellsPerMainAxis));
    }
    const float requiredX = static_cast<float>(actualX) * cellSize_.x + static_cast<float>(actualX - 1) * spacing_.x;
    const float requiredY = static_cast<float>(actualY) * cellSize_.y + static_cast<float>(actualY - 1) * spacing_.y;
    const float startX = GetStartOffset(0, requiredX);
    const float startY = GetStartOffset(1, requiredY);
    for (int i = 0; i < count; ++i) {
        int posX = 0, posY = 0;
        if (startAxis_ == Axis::Horizontal) {
            posX = i % cellsPerMainAxis;
            posY = i / cellsPerMainAxis;
        } else {
            posX = i / cellsPerMainAxis;
            posY = i % cellsPerMainAxis;
        }
        // Mirrors the index within the block. With 3 columns, child 3 has posX 0 and moves to 2
        // when starting from the right.
        if (cornerX == 1) posX = actualX - 1 - posX;
        if (cornerY == 1) posY = actualY - 1 - posY;
        RectTransform& child = *children[static_cast<std::size_t>(i)];
        SetChildAlongAxisWithScale(child, 0, startX + (cellSize_.x + spacing_.x) * static_cast<float>(posX), cellSize_.x);
        SetChildAlongAxisWithScale(child, 1, startY + (cellSize_.y + spacing_.y) * static_cast<float>(posY), cellSize_.y);
    }
}

void GridLayoutGroup::Serialize(Value& fields) const {
    LayoutGroup::Serialize(fields);
    fields.Set("cellSize", cellSize_);
    fields.Set("spacing", spacing_);
    fields.Set("startCorner", uifields::WriteEnum(startCorner_, CORNERS));
    fields.Set("startAxis", uifields::WriteEnum(startAxis_, AXES));
    fields.Set("constraint", uifields::WriteEnum(constraint_, CONSTRAINTS));
    fields.Set("constraintCount", constraintCount_);
}

void GridLayoutGroup::Deserialize(const Value& fields) {
    LayoutGroup::Deserialize(fields);
    cellSize_ = FiniteSize(fields.Get("cellSize").AsVector2(cellSize_));
    spacing_ = FiniteSize(fields.Get("spacing").AsVector2(spacing_));
    startCorner_ = uifields::ReadEnum(fields.Get("startCorner"), CORNERS, startCorner_);
    startAxis_ = uifields::ReadEnum(fields.Get("startAxis"), AXES, startAxis_);
    constraint_ = uifields::ReadEnum(fields.Get("constraint"), CONSTRAINTS, constraint_);
    // Clamped as a 64-bit value before narrowing, so a huge number becomes INT_MAX instead of
    // wrapping, and the divisor in the layout stays at least 1.
    constraintCount_ = static_cast<int>(std::clamp<std::int64_t>(fields.GetInt("constraintCount", constraintCount_), 1,
                                                                 INT_MAX));
    uifields::ReportUnknownFields(*this, StaticTypeName(), fields);
}

}  // namespace engine
