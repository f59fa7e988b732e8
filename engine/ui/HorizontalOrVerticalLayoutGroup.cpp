/*
 * Arranges children in a row or a column with one shared algorithm, where the subclasses only pass
 * the axis and whether the arrangement is vertical. CalcAlongAxis reports the group's min,
 * preferred and flexible totals for an axis, and SetChildrenAlongAxis later divides the real size
 * using those totals, so the calculation must come first for each axis. Both take child sizes from
 * GetChildSizes and scale from ScaleOf, which keeps the measured totals and the placement in
 * agreement.
 */
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/RectTransform.h"
#include "engine/ui/FieldIO.h"
#include "engine/ui/LayoutUtility.h"

namespace engine {

namespace {
float At(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
}  // namespace

void HorizontalOrVerticalLayoutGroup::SetSpacing(float v) {
    if (spacing_ == v) return;
    spacing_ = v;
    SetDirty();
}

// Shared by the header's bool setters; it takes the member by reference so that only a real change
// marks the layout dirty.
void HorizontalOrVerticalLayoutGroup::SetFlag(bool& flag, bool v) {
    if (flag == v) return;
    flag = v;
    SetDirty();
}

float HorizontalOrVerticalLayoutGroup::ScaleOf(const RectTransform& child, int axis) const {
    if (!scale_[axis]) return 1;
    const Vector3 s = child.localScale();
    return axis == 0 ? s.x : s.y;
}

// An uncontrolled child reports its own sizeDelta as both min and preferred, so interpolating
// between them leaves it unchanged.
HorizontalOrVerticalLayoutGroup::ChildSizes HorizontalOrVerticalLayoutGroup::GetChildSizes(const RectTransform& child,
                                                                                          int axis) const {
    ChildSizes s;
    if (!control_[axis]) {
        s.min = At(child.sizeDelta(), axis);
        s.preferred = s.min;
    } else {
        s.min = LayoutUtility::GetMinSize(child, axis);
        s.preferred = LayoutUtility::GetPreferredSize(child, axis);
        s.flexible = LayoutUtility::GetFlexibleSize(child, axis);
    }
    // Raises the weight to at least 1 but keeps a larger one, so a child with flexible 3 still
    // gets three times the share of a child raised to 1.
    if (forceExpand_[axis]) s.flexible = std::max(s.flexible, 1.0f);
    return s;
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    const float combinedPadding = static_cast<float>(axis == 0 ? padding().horizontal() : padding().vertical());
    float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0;
    // True when the axis measured runs across the arrangement: height for a row, width for a
    // column.
    const bool alongOtherAxis = isVertical != (axis == 1);
    for (RectTransform* child : rectChildren()) {
        ChildSizes s = GetChildSizes(*child, axis);
        const float k = ScaleOf(*child, axis);
        s.min *= k;
        s.preferred *= k;
        s.flexible *= k;
        // Across the arrangement the largest child decides; along it sizes add up. Children of min
        // 50 and 70 with spacing 10 and padding 20 total 150 along the axis (after the last
        // spacing is removed) and 90 across.
        if (alongOtherAxis) {
            totalMin = std::max(s.min + combinedPadding, totalMin);
            totalPreferred = std::max(s.preferred + combinedPadding, totalPreferred);
            totalFlexible = std::max(s.flexible, totalFlexible);
        } else {
            totalMin += s.min + spacing_;
            totalPreferred += s.preferred + spacing_;
            totalFlexible += s.flexible;
        }
    }
    if (!alongOtherAxis && !rectChildren().empty()) {
        totalMin -= spacing_;
        totalPreferred -= spacing_;
    }
    // A child's preferred size may be below its min; this keeps the range used for interpolation
    // from turning negative.
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
    const Rect r = rect();
    const float size = axis == 0 ? r.width : r.height;
    const bool alongOtherAxis = isVertical != (axis == 1);
    const auto& children = rectChildren();
    const std::size_t n = children.size();
    // Reversal only changes the order of visiting; the child list itself stays as it is.
    auto childAt = [&](std::size_t i) { return children[reverse_ ? n - 1 - i : i]; };
    const float alignment = GetAlignmentOnAxis(axis);

    if (alongOtherAxis) {
        const float innerSize = size - static_cast<float>(axis == 0 ? padding().horizontal() : padding().vertical());
        for (std::size_t i = 0; i < n; ++i) {
            RectTransform& child = *childAt(i);
            const ChildSizes s = GetChildSizes(child, axis);
            const float k = ScaleOf(child, axis);
            // The inner std::max keeps the clamp's bounds in order when preferred is below min.
            // With size 200 and padding 20, a flexible child of min 50 gets 180, while an
            // inflexible one preferring 120 gets 120.
            const float required = std::clamp(innerSize, s.min, std::max(s.min, s.flexible > 0 ? size : s.preferred));
            const float start = GetStartOffset(axis, required * k);
            if (control_[axis]) {
                SetChildAlongAxisWithScale(child, axis, start, required, k);
            } else {
                // The child keeps its own size and is aligned inside the space reserved for it: a
                // child of 100 in a space of 180 at alignment 0.5 moves by 40.
                const float offsetInCell = (required - At(child.sizeDelta(), axis)) * alignment;
                SetChildAlongAxis(child, axis, start + offsetInCell, k);
            }
        }
        return;
    }

    float pos = static_cast<float>(axis == 0 ? padding().left : padding().top);
    float flexibleMultiplier = 0;
    // Space beyond the preferred total either shifts the whole run by alignment, when nothing is
    // flexible, or is shared by weight. A surplus of 100 over weights 1 and 3 gives a multiplier
    // of 25, so the children gain 25 and 75.
    const float surplus = size - GetTotalPreferredSize(axis);
    if (surplus > 0) {
        if (GetTotalFlexibleSize(axis) == 0)
            pos = GetStartOffset(axis, GetTotalPreferredSize(axis) -
                                           static_cast<float>(axis == 0 ? padding().horizontal() : padding().vertical()));
        else if (GetTotalFlexibleSize(axis) > 0)
            flexibleMultiplier = surplus / GetTotalFlexibleSize(axis);
    }
    // One fraction serves all children: with totals of min 100 and preferred 300, a size of 200
    // gives 0.5, and a child ranging from 40 to 120 gets 80. Below the min total it stays 0, so
    // children keep their min sizes and run past the group's end. Equal totals are skipped to
    // avoid dividing by zero.
    float minMaxLerp = 0;
    if (GetTotalMinSize(axis) != GetTotalPreferredSize(axis))
        minMaxLerp = std::clamp((size - GetTotalMinSize(axis)) / (GetTotalPreferredSize(axis) - GetTotalMinSize(axis)),
                                0.0f, 1.0f);
    for (std::size_t i = 0; i < n; ++i) {
        RectTransform& child = *childAt(i);
        const ChildSizes s = GetChildSizes(child, axis);
        const float k = ScaleOf(child, axis);
        const float childSize = Lerp(s.min, s.preferred, minMaxLerp) + s.flexible * flexibleMultiplier;
        if (control_[axis]) {
            SetChildAlongAxisWithScale(child, axis, pos, childSize, k);
        } else {
            const float offsetInCell = (childSize - At(child.sizeDelta(), axis)) * alignment;
            SetChildAlongAxis(child, axis, pos + offsetInCell, k);
        }
        // childSize is unscaled, so the scale is applied here; the totals were scaled in the same
        // way, which makes the advances add up to the space that was divided.
        pos += childSize * k + spacing_;
    }
}

void HorizontalOrVerticalLayoutGroup::Serialize(Value& fields) const {
    LayoutGroup::Serialize(fields);
    fields.Set("spacing", spacing_);
    fields.Set("childForceExpandWidth", forceExpand_[0]);
    fields.Set("childForceExpandHeight", forceExpand_[1]);
    fields.Set("childControlWidth", control_[0]);
    fields.Set("childControlHeight", control_[1]);
    fields.Set("childScaleWidth", scale_[0]);
    fields.Set("childScaleHeight", scale_[1]);
    fields.Set("reverseArrangement", reverse_);
}

void HorizontalOrVerticalLayoutGroup::Deserialize(const Value& fields) {
    LayoutGroup::Deserialize(fields);
    spacing_ = static_cast<float>(fields.GetFloat("spacing", spacing_));
    // A NaN or infinite spacing would spread into every total and position after it.
    if (!std::isfinite(spacing_)) spacing_ = 0;
    forceExpand_[0] = fields.GetBool("childForceExpandWidth", forceExpand_[0]);
    forceExpand_[1] = fields.GetBool("childForceExpandHeight", forceExpand_[1]);
    control_[0] = fields.GetBool("childControlWidth", control_[0]);
    control_[1] = fields.GetBool("childControlHeight", control_[1]);
    scale_[0] = fields.GetBool("childScaleWidth", scale_[0]);
    scale_[1] = fields.GetBool("childScaleHeight", scale_[1]);
    reverse_ = fields.GetBool("reverseArrangement", reverse_);
}

// LayoutGroup's own step runs before CalcAlongAxis walks rectChildren(); only the horizontal
// calculation calls it.
void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, false);
}
// The isVertical argument describes the arrangement, not the pass, so it stays false for a row on
// both axes.
void HorizontalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, false); }
void HorizontalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, false); }
void HorizontalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, false); }
void HorizontalLayoutGroup::Deserialize(const Value& fields) {
    HorizontalOrVerticalLayoutGroup::Deserialize(fields);
    // Reported here and not in the shared base, so the check runs once, after all fields are read,
    // under the concrete type's name.
    uifields::ReportUnknownFields(*this, StaticTypeName(), fields);
}

void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, true);
}
// For a column the roles swap: axis 1 adds the children up and axis 0 takes the widest.
void VerticalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, true); }
void VerticalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, true); }
void VerticalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, true); }
void VerticalLayoutGroup::Deserialize(const Value& fields) {
    HorizontalOrVerticalLayoutGroup::Deserialize(fields);
    uifields::ReportUnknownFields(*this, StaticTypeName(), fields);
}

}  // namespace engine
