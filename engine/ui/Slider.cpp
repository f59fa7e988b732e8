/*
 * Keeps a value between two limits and shows it by the anchors of a fill and a handle. Pointer
 * input goes through UpdateDrag, which turns a screen point into a share of the track and hands it
 * to SetNormalizedValue; from there Set clamps, stores, redraws and notifies. A press on the
 * handle only records where it was grabbed, and OnDrag takes that offset off later points. The
 * value is stored clamped, so a change of limits or of rounding has to pass it through Set again.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/RectTransform.h"
#include "engine/ui/FieldIO.h"
#include "engine/ui/ObjectPath.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UILayout.h"

namespace engine {

namespace {
constexpr std::array<const char*, 4> DIRECTIONS{"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"};
}

void Slider::SetMinValue(float v) {
    minValue_ = v;
    Set(value_, true);
    // Needed even though Set redraws, because Set returns early when the value stays the same
    // while its place on the track moves: 5 is at 0.5 in 0..10 but at 0.25 in 0..20.
    UpdateVisuals();
}
void Slider::SetMaxValue(float v) {
    maxValue_ = v;
    Set(value_, true);
    UpdateVisuals();
}
void Slider::SetWholeNumbers(bool v) {
    wholeNumbers_ = v;
    Set(value_, true);
    UpdateVisuals();
}

float Slider::value() const { return wholeNumbers_ ? std::round(value_) : value_; }
void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::normalizedValue() const {
    if (maxValue_ == minValue_) return 0;
    // Also works with the limits swapped: with min 10 and max 0, a value of 2.5 gives -7.5 / -10 =
    // 0.75.
    return std::clamp((value() - minValue_) / (maxValue_ - minValue_), 0.0f, 1.0f);
}
// The result is still rounded in Clamp: with whole numbers in 0..5, 0.5 leads to 2.5 and is stored
// as 3.
void Slider::SetNormalizedValue(float v) { SetValue(minValue_ + (maxValue_ - minValue_) * std::clamp(v, 0.0f, 1.0f)); }

void Slider::SetDirection(Direction d) {
    direction_ = d;
    UpdateVisuals();
}

RectTransform* Slider::fillRect() const { return ObjectPath::Component(fillRect_, gameObject(), fillPath_); }
RectTransform* Slider::handleRect() const { return ObjectPath::Component(handleRect_, gameObject(), handlePath_); }

void Slider::SetFillRect(RectTransform* rt) {
    fillRect_ = Ref<RectTransform>(rt);
    // Serialize writes this path and not the reference, so both are set together.
    fillPath_ = rt ? ObjectPath::Relative(gameObject(), rt->gameObject()) : std::string();
    UpdateVisuals();
}
void Slider::SetHandleRect(RectTransform* rt) {
    handleRect_ = Ref<RectTransform>(rt);
    handlePath_ = rt ? ObjectPath::Relative(gameObject(), rt->gameObject()) : std::string();
    UpdateVisuals();
}

float Slider::Clamp(float v) const {
    if (!std::isfinite(v)) v = minValue_;
    // std::clamp needs its lower bound first, and nothing stops minValue from being set above
    // maxValue.
    const float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
    v = std::clamp(v, lo, hi);
    return wholeNumbers_ ? std::round(v) : v;
}

void Slider::Set(float v, bool notify) {
    const float next = Clamp(v);
    // An unchanged value neither redraws nor notifies, so a drag within one whole number stays
    // silent.
    if (next == value_) return;
    value_ = next;
    UpdateVisuals();
    if (notify) onValueChanged_.Invoke(next);
}

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    const bool vertical = direction_ == Direction::BottomToTop || direction_ == Direction::TopToBottom;
    const bool reverse = direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
    const int axis = vertical ? 1 : 0;
    auto set = [axis](Vector2 v, float value) {
        (axis == 0 ? v.x : v.y) = value;
        return v;
    };
    // The slider owns both anchors: across the axis the fill and the handle span their parent,
    // whatever the template left there (its default centred anchors gave a fill of no height).
    if (RectTransform* fill = fillRect()) {
        // At t = 0.25 the fill spans 0 to 0.25, or 0.75 to 1 when reversed, so it grows from the
        // end where the value is lowest.
        fill->SetAnchorMin(set({0, 0}, reverse ? 1 - t : 0));
        fill->SetAnchorMax(set({1, 1}, reverse ? 1 : t));
    }
    if (RectTransform* handle = handleRect()) {
        const float at = reverse ? 1 - t : t;
        // Both anchors meet at one point along the axis, so the handle's length there comes from
        // its own sizeDelta and not from the value.
        handle->SetAnchorMin(set({0, 0}, at));
        handle->SetAnchorMax(set({1, 1}, at));
    }
}

void Slider::UpdateDrag(Vector2 point) {
    // The track is the parent of the handle or fill, which the value does not resize; measuring
    // against the fill itself would shift the scale with each change.
    RectTransform* ref = handleRect() ? handleRect() : fillRect();
    Transform* area = ref ? ref->parent() : nullptr;
    auto* clickRect = dynamic_cast<RectTransform*>(area);
    if (!clickRect) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*clickRect, point, local)) return;
    const Rect r = RectTransformUtility::LocalRect(*clickRect);
    const bool vertical = direction_ == Direction::BottomToTop || direction_ == Direction::TopToBottom;
    const float size = vertical ? r.height : r.width;
    if (size <= 0) return;
    // r.x and r.y are the track's lower-left corner in its own space and need not be 0. With r.x =
    // -100 and a width of 200, a local x of -50 gives 0.25, or 0.75 after the flip for a reversed
    // direction.
    float t = vertical ? (local.y - r.y) / size : (local.x - r.x) / size;
    t = std::clamp(t, 0.0f, 1.0f);
    if (direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom) t = 1 - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (!IsInteractable() || e.button != PointerButton::Left) return;
    // Cleared on each press, so a drag that starts on the bare track does not inherit the offset
    // of an earlier grab.
    grabOffset_ = {};
    RectTransform* handle = handleRect();
    if (handle && RectTransformUtility::RectangleContainsScreenPoint(*handle, e.position)) {
        Vector2 local;
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(*handle, e.position, local)) {
            const Vector2 centre = RectTransformUtility::LocalRect(*handle).center();
            const ScreenMapping m = UILayout::MapToScreen(*handle);
            // Scaled to pixels because OnDrag subtracts it from a screen position: 4 units off
            // centre at scale 2 are 8 pixels.
            grabOffset_ = {(local.x - centre.x) * m.scale.x, (local.y - centre.y) * m.scale.y};
        }
        // Without this return the press would centre the handle on the pointer and change the
        // value before the pointer moved.
        return;
    }
    UpdateDrag(e.position);
}

void Slider::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Slider::OnDrag(PointerEventData& e) {
    if (!IsInteractable() || e.button != PointerButton::Left) return;
    UpdateDrag(e.position - grabOffset_);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    // Brings a value set up before enabling into range without raising the event.
    value_ = Clamp(value_);
    UpdateVisuals();
}

void Slider::Serialize(Value& fields) const {
    Selectable::Serialize(fields);
    fields.Set("minValue", minValue_);
    fields.Set("maxValue", maxValue_);
    fields.Set("wholeNumbers", wholeNumbers_);
    fields.Set("value", value_);
    fields.Set("direction", uifields::WriteEnum(direction_, DIRECTIONS));
    fields.Set("fillRect", fillPath_);
    fields.Set("handleRect", handlePath_);
}

void Slider::Deserialize(const Value& fields) {
    Selectable::Deserialize(fields);
    minValue_ = static_cast<float>(fields.GetFloat("minValue", minValue_));
    maxValue_ = static_cast<float>(fields.GetFloat("maxValue", maxValue_));
    wholeNumbers_ = fields.GetBool("wholeNumbers", wholeNumbers_);
    // Read after the limits and wholeNumbers, which Clamp uses: with maxValue still at its default
    // 1, a stored 7 would be cut to 1.
    value_ = Clamp(static_cast<float>(fields.GetFloat("value", value_)));
    direction_ = uifields::ReadEnum(fields.Get("direction"), DIRECTIONS, direction_);
    // Dropping the reference along with the old path makes fillRect() look up the new one.
    if (fields.Has("fillRect")) fillPath_ = fields.GetString("fillRect"), fillRect_.Reset();
    if (fields.Has("handleRect")) handlePath_ = fields.GetString("handleRect"), handleRect_.Reset();
    uifields::ReportUnknownFields(*this, StaticTypeName(), fields);
}

}  // namespace engine
