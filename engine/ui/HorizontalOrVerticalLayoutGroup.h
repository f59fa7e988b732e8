#pragma once
// engine::HorizontalOrVerticalLayoutGroup: children in a row (horizontal) or a column
// (vertical), spacing between them. Along the arrangement, each child gets its min size, grows
// towards its preferred size as space allows (all children by the same fraction), then shares
// what is left in proportion to its flexible size; with no flexible child the row is aligned
// by childAlignment. Across it, each child fills the inner size between its min and (when not
// flexible) its preferred size, aligned. childControlWidth/Height let the group set the
// children's sizes (otherwise it only positions them at their own size); childForceExpand
// counts every child as flexible (at least 1); childScale uses the children's local scale;
// reverseArrangement places the last child first.
// Template fields: "spacing", "childForceExpandWidth", "childForceExpandHeight",
// "childControlWidth", "childControlHeight", "childScaleWidth", "childScaleHeight",
// "reverseArrangement", plus LayoutGroup's.
#include "engine/ui/LayoutGroup.h"

namespace engine {

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
    ENGINE_TYPE(HorizontalOrVerticalLayoutGroup, LayoutGroup)
public:
    float spacing() const { return spacing_; }
    void SetSpacing(float v);
    bool childForceExpandWidth() const { return forceExpand_[0]; }
    void SetChildForceExpandWidth(bool v) { SetFlag(forceExpand_[0], v); }
    bool childForceExpandHeight() const { return forceExpand_[1]; }
    void SetChildForceExpandHeight(bool v) { SetFlag(forceExpand_[1], v); }
    bool childControlWidth() const { return control_[0]; }
    void SetChildControlWidth(bool v) { SetFlag(control_[0], v); }
    bool childControlHeight() const { return control_[1]; }
    void SetChildControlHeight(bool v) { SetFlag(control_[1], v); }
    bool childScaleWidth() const { return scale_[0]; }
    void SetChildScaleWidth(bool v) { SetFlag(scale_[0], v); }
    bool childScaleHeight() const { return scale_[1]; }
    void SetChildScaleHeight(bool v) { SetFlag(scale_[1], v); }
    bool reverseArrangement() const { return reverse_; }
    void SetReverseArrangement(bool v) { SetFlag(reverse_, v); }

    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;

protected:
    // Totals along one axis for a row (isVertical false) or a column.
    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);

private:
    struct ChildSizes {
        float min = 0, preferred = 0, flexible = 0;
    };
    ChildSizes GetChildSizes(const RectTransform& child, int axis) const;
    float ScaleOf(const RectTransform& child, int axis) const;
    void SetFlag(bool& flag, bool v);

    float spacing_ = 0;
    bool forceExpand_[2]{true, true};
    bool control_[2]{true, true};
    bool scale_[2]{false, false};
    bool reverse_ = false;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    ENGINE_TYPE(HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup)
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
    void Deserialize(const Value& fields) override;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    ENGINE_TYPE(VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup)
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
    void Deserialize(const Value& fields) override;
};

}  // namespace engine
