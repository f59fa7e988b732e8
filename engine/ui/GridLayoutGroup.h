#pragma once
// engine::GridLayoutGroup: children in cells of one size, filled from the start corner along
// the start axis; the number of columns (or rows) comes from the constraint, or, when flexible,
// from how many cells fit the group's width (height). The block of cells is aligned by
// childAlignment. The group reports the width of its preferred column count (the square root of
// the children, or the constraint) and the height its rows need.
// Template fields: "cellSize" ([w, h]), "spacing" ([x, y]), "startCorner" ("UpperLeft",
// "UpperRight", "LowerLeft", "LowerRight"), "startAxis" ("Horizontal", "Vertical"),
// "constraint" ("Flexible", "FixedColumnCount", "FixedRowCount"), "constraintCount" (>= 1),
// plus LayoutGroup's.
#include "engine/core/Vector2.h"
#include "engine/ui/LayoutGroup.h"

namespace engine {

class GridLayoutGroup : public LayoutGroup {
    ENGINE_TYPE(GridLayoutGroup, LayoutGroup)
public:
    enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

    Vector2 cellSize() const { return cellSize_; }
    void SetCellSize(Vector2 v);
    Vector2 spacing() const { return spacing_; }
    void SetSpacing(Vector2 v);
    Corner startCorner() const { return startCorner_; }
    void SetStartCorner(Corner c);
    Axis startAxis() const { return startAxis_; }
    void SetStartAxis(Axis a);
    Constraint constraint() const { return constraint_; }
    void SetConstraint(Constraint c);
    int constraintCount() const { return constraintCount_; }
    // At least 1.
    void SetConstraintCount(int n);

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;

private:
    void SetCellsAlongAxis(int axis);
    // How many cells fit along the axis of the given size (at least 1).
    int CellsThatFit(int axis, float size) const;

    Vector2 cellSize_{100, 100};
    Vector2 spacing_{0, 0};
    Corner startCorner_ = Corner::UpperLeft;
    Axis startAxis_ = Axis::Horizontal;
    Constraint constraint_ = Constraint::Flexible;
    int constraintCount_ = 2;
};

}  // namespace engine
