/*
 * Gathers the children a layout group arranges and supplies the shared arithmetic for measuring
 * and placing them along an axis, where 0 is horizontal and any other axis is treated as vertical.
 * CalculateLayoutInputHorizontal rebuilds the child list, so it must run before code that relies
 * on that list. Positions are passed as distances from the parent's left or top edge and converted
 * here to anchored positions. Padding and alignment changes made through the setters mark the
 * rectangle for rebuild, as do enabling and disabling.
 */
#include "engine/ui/LayoutGroup.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/runtime/Debug.h"
#include "engine/ui/FieldIO.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/UILayout.h"

namespace engine {

namespace {

// Names in the order of the TextAnchor values, three per row from the top; GetAlignmentOnAxis
// relies on the same order.
constexpr std::array<const char*, 9> ANCHORS{"UpperLeft",  "UpperCenter",  "UpperRight", "MiddleLeft", "MiddleCenter",
                                             "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};

// One active ignorer that asks to be ignored is enough. A disabled component has no say, while an
// ignorer that is not a Component cannot be disabled and so is asked regardless.
bool IgnoresLayout(const GameObject& go) {
    for (ILayoutIgnorer* ig : go.GetComponents<ILayoutIgnorer>()) {
        auto* c = dynamic_cast<Component*>(ig);
        if ((!c || c->isActiveAndEnabled()) && ig->ignoreLayout()) return true;
    }
    return false;
}

// Replaces NaN and infinities with 0, so one bad child size cannot spread through the totals.
float Finite(float v) { return std::isfinite(v) ? v : 0; }

}  // namespace

void LayoutGroup::SetPadding(RectOffset p) {
    if (padding_ == p) return;
    padding_ = p;
    SetDirty();
}

void LayoutGroup::SetChildAlignment(TextAnchor a) {
    if (childAlignment_ == a) return;
    childAlignment_ = a;
    SetDirty();
}

RectTransform* LayoutGroup::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

Rect LayoutGroup::rect() const {
    RectTransform* rt = rectTransform();
    return rt ? UILayout::LocalRect(*rt) : Rect{};
}

void LayoutGroup::SetDirty() {
    if (RectTransform* rt = rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(*rt);
}

void LayoutGroup::CalculateLayoutInputHorizontal() {
    // Cleared before the early return, so a group without an object keeps no children from an
    // earlier pass.
    rectChildren_.clear();
    GameObject* go = gameObject();
    if (!go) return;
    const std::size_t n = go->childCount();
    for (std::size_t i = 0; i < n; ++i) {
        GameObject* child = go->GetChild(i);
        if (!child->activeInHierarchy() || IgnoresLayout(*child)) continue;
        auto* rt = dynamic_cast<RectTransform*>(child->transform());
        if (!rt) continue;
        // Inactive, ignored and non-RectTransform children were skipped above and do not count
        // towards the limit. The flag keeps the warning from repeating on every later pass.
        if (rectChildren_.size() == MAX_CHILDREN) {
            if (!warnedTooMany_)
                Debug::LogWarning(std::string(StaticTypeName()) + " on \"" + go->GetName() + "\": more than " +
                                  std::to_string(MAX_CHILDREN) + " children, the rest are not arranged");
            warnedTooMany_ = true;
            break;
        }
        rectChildren_.push_back(rt);
    }
}

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis) {
    totalMin_[axis] = Finite(totalMin);
    totalPreferred_[axis] = Finite(totalPreferred);
    totalFlexible_[axis] = Finite(totalFlexible);
}

// Gives 0, 0.5 or 1 for start, middle or end. MiddleRight is value 5: 5 % 3 = 2 gives 1
// horizontally, 5 / 3 = 1 gives 0.5 vertically.
float LayoutGroup::GetAlignmentOnAxis(int axis) const {
    const int a = static_cast<int>(childAlignment_);
    return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

// Shares out the space left after content and padding. With width 200, left and right padding 10
// and content 100, the surplus is 80, so centred content starts at 10 + 40 = 50. Content that is
// too large makes the surplus negative, and centred or end-aligned content then starts before the
// padding edge.
float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
    const float required =
        requiredSpaceWithoutPadding + static_cast<float>(axis == 0 ? padding_.horizontal() : padding_.vertical());
    const Rect r = rect();
    const float available = axis == 0 ? r.width : r.height;
    const float surplus = available - required;
    return static_cast<float>(axis == 0 ? padding_.left : padding_.top) + surplus * GetAlignmentOnAxis(axis);
}

namespace {
void Put(Vector2& v, int axis, float value) { (axis == 0 ? v.x : v.y) = value; }
float At(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
}  // namespace

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float scaleFactor) {
    // Both anchors go to the parent's top left corner, on both axes whichever one is being placed,
    // so that the position below is measured from that corner.
    child.SetAnchorMin({0, 1});
    child.SetAnchorMax({0, 1});
    const float size = At(child.sizeDelta(), axis);
    const float pivot = At(child.pivot(), axis);
    Vector2 p = child.anchoredPosition();
    // The anchored position locates the pivot, so the distance from the child's edge to its pivot
    // is added. Vertical positions are negated because y points up: pos 10, size 100, pivot 0.5
    // and scale 1 give 60 horizontally and -60 vertically.
    Put(p, axis, axis == 0 ? pos + size * pivot * scaleFactor : -pos - size * (1 - pivot) * scaleFactor);
    child.SetAnchoredPosition(p);
}

void LayoutGroup::SetChildAlongAxisWithScale(RectTransform& child, int axis, float pos, float size,
                                             float scaleFactor) {
    child.SetAnchorMin({0, 1});
    child.SetAnchorMax({0, 1});
    Vector2 s = child.sizeDelta();
    // Only this axis is resized; the other keeps its value. The scale factor affects the pivot
    // offset below, not the stored size.
    Put(s, axis, size);
    child.SetSizeDelta(s);
    const float pivot = At(child.pivot(), axis);
    Vector2 p = child.anchoredPosition();
    Put(p, axis, axis == 0 ? pos + size * pivot * scaleFactor : -pos - size * (1 - pivot) * scaleFactor);
    child.SetAnchoredPosition(p);
}

void LayoutGroup::OnEnable() {
    // Paired with the false call in OnDisable; an override of either method has to call this one
    // to keep the two balanced.
    LayoutRebuilder::ControllerEnabled(true);
    SetDirty();
}
void LayoutGroup::OnDisable() {
    LayoutRebuilder::ControllerEnabled(false);
    SetDirty();
}

void LayoutGroup::Serialize(Value& fields) const {
    Value pad = Value::MakeMap();
    pad.Set("left", padding_.left);
    pad.Set("right", padding_.right);
    pad.Set("top", padding_.top);
    pad.Set("bottom", padding_.bottom);
    fields.Set("padding", std::move(pad));
    fields.Set("childAlignment", uifields::WriteEnum(childAlignment_, ANCHORS));
}

void LayoutGroup::Deserialize(const Value& fields) {
    // A missing or non-map "padding" leaves all four sides alone, and a side missing from the map
    // keeps its current value.
    if (const Value& pad = fields.Get("padding"); pad.IsMap()) {
        auto side = [&](const char* name, int current) { return static_cast<int>(pad.GetInt(name, current)); };
        padding_ = {side("left", padding_.left), side("right", padding_.right), side("top", padding_.top),
                    side("bottom", padding_.bottom)};
    }
    childAlignment_ = uifields::ReadEnum(fields.Get("childAlignment"), ANCHORS, childAlignment_);
}

}  // namespace engine
