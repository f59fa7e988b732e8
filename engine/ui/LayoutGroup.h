#pragma once
// engine::LayoutGroup: the base of the components that arrange their children's rectangles.
// Its rectChildren are the active children with a RectTransform that do not ignore layout; it
// reports the sizes the arrangement needs (totalMin/Preferred/Flexible per axis) as a layout
// element, and places a child by anchoring it to its own upper-left corner with a size and a
// distance from that corner along one axis.
// Template fields: "padding" ({"left", "right", "top", "bottom"}), "childAlignment" (TextAnchor).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Rect.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/math/RectOffset.h"
#include "engine/ui/TextAnchor.h"

namespace engine {

class RectTransform;

class LayoutGroup : public Component, public ILayoutElement, public ILayoutGroup {
    ENGINE_TYPE(LayoutGroup, Component)
public:
    RectOffset padding() const { return padding_; }
    void SetPadding(RectOffset p);
    TextAnchor childAlignment() const { return childAlignment_; }
    void SetChildAlignment(TextAnchor a);

    // Collects the children taking part; subclasses add their sizes.
    void CalculateLayoutInputHorizontal() override;
    float minWidth() override { return totalMin_[0]; }
    float preferredWidth() override { return totalPreferred_[0]; }
    float flexibleWidth() override { return totalFlexible_[0]; }
    float minHeight() override { return totalMin_[1]; }
    float preferredHeight() override { return totalPreferred_[1]; }
    float flexibleHeight() override { return totalFlexible_[1]; }
    int layoutPriority() override { return 0; }

    const std::vector<RectTransform*>& rectChildren() const { return rectChildren_; }

    void OnEnable() override;
    void OnDisable() override;
    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;

protected:
    RectTransform* rectTransform() const;
    // This group's rectangle in its local units.
    Rect rect() const;
    void SetDirty();

    float GetTotalMinSize(int axis) const { return totalMin_[axis]; }
    float GetTotalPreferredSize(int axis) const { return totalPreferred_[axis]; }
    float GetTotalFlexibleSize(int axis) const { return totalFlexible_[axis]; }
    void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);

    // Where content of the given size (padding left out) starts along the axis, aligned.
    float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
    // 0, 0.5 or 1 along the axis for the child alignment (axis 1 counts from the top).
    float GetAlignmentOnAxis(int axis) const;
    // Places the child pos units from this group's upper-left corner along the axis; the
    // second form also sets its size.
    static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float scaleFactor = 1);
    static void SetChildAlongAxisWithScale(RectTransform& child, int axis, float pos, float size,
                                           float scaleFactor = 1);

    // Children past this count are left where they are (logged once): a layout stays bounded.
    static constexpr std::size_t MAX_CHILDREN = 100000;

private:
    RectOffset padding_{};
    TextAnchor childAlignment_ = TextAnchor::UpperLeft;
    std::vector<RectTransform*> rectChildren_;
    float totalMin_[2]{};
    float totalPreferred_[2]{};
    float totalFlexible_[2]{};
    bool warnedTooMany_ = false;
};

}  // namespace engine
