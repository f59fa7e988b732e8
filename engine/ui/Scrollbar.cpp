/*
 * Turns presses and drags into a value from 0 to 1 and places the handle by its anchors. A press
 * outside the handle goes through PageTowards, which Update repeats while the press is held; a
 * drag records its grab point in OnBeginDrag and then goes through UpdateDrag. Both end in Set,
 * which stores the value, moves the handle and then raises the event. value_ stays unstepped, and
 * value() rounds it to a step on reading. OnEnable and Deserialize write value_ without raising
 * the event.
 */
#include "engine/ui/Scrollbar.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/runtime/Time.h"
#include "engine/ui/FieldIO.h"
#include "engine/ui/ObjectPath.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

namespace {
constexpr std::array<const char*, 4> DIRECTIONS{"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"};
constexpr double REPEAT_SECONDS = 0.1;
// NaN and both infinities become 0, because std::clamp would let a NaN through into the anchors.
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
float At(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
void Put(Vector2& v, int axis, float value) { (axis == 0 ? v.x : v.y) = value; }
}  // namespace

float Scrollbar::value() const {
    float v = value_;
    // With n steps the stops lie at k / (n - 1): for 5 steps, 0.3 * 4 = 1.2 rounds to 1 and gives
    // 0.25. Counts of 0 and 1 leave the value smooth, which also keeps the divisor above zero.
    if (numberOfSteps_ > 1)
        v = std::round(v * static_cast<float>(numberOfSteps_ - 1)) / static_cast<float>(numberOfSteps_ - 1);
    return v;
}

void Scrollbar::SetValue(float v) { Set(v, true); }
void Scrollbar::SetValueWithoutNotify(float v) { Set(v, false); }

void Scrollbar::Set(float v, bool notify) {
    // The stored value before against the stepped one after: a change of steps notifies too.
    const float before = value_;
    value_ = Clamp01(v);
    const float now = value();
    // The handle moves before the event is raised, so a listener finds the bar already up to date.
    UpdateVisuals();
    if (notify && now != before) onValueChanged_.Invoke(now);
}

void Scrollbar::SetSize(float s) {
    s = Clamp01(s);
    if (s == size_) return;
    size_ = s;
    UpdateVisuals();
}

void Scrollbar::SetNumberOfSteps(int n) {
    n = std::clamp(n, 0, 11);
    if (n == numberOfSteps_) return;
    numberOfSteps_ = n;
    // Stores the same value again so that the handle moves to the nearest new stop. As value_
    // itself is not rounded, 0.3 reads as 0.25 with 5 steps and as 0.3 again with 11.
    Set(value_, true);
}

void Scrollbar::SetDirection(Direction d) {
    direction_ = d;
    UpdateVisuals();
}

RectTransform* Scrollbar::handleRect() const { return ObjectPath::Component(handleRect_, gameObject(), handlePath_); }

void Scrollbar::SetHandleRect(RectTransform* rt) {
    handleRect_ = Ref<RectTransform>(rt);
    // The path is kept beside the reference because Serialize writes the path; null clears both.
    handlePath_ = rt ? ObjectPath::Relative(gameObject(), rt->gameObject()) : std::string();
    UpdateVisuals();
}

int Scrollbar::axis() const {
    return direction_ == Direction::BottomToTop || direction_ == Direction::TopToBottom ? 1 : 0;
}
bool Scrollbar::reverseValue() const {
    return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
}

void Scrollbar::UpdateVisuals() {
    RectTransform* handle = handleRect();
    if (!handle) return;
    Vector2 anchorMin{0, 0}, anchorMax{1, 1};
    // The handle can travel only the part of the area it does not cover. Size 0.2 and value 0.25
    // give a movement of 0.2, so the anchors are 0.2 and 0.4, or 0.6 and 0.8 when reversed.
    const float movement = Clamp01(value()) * (1 - size_);
    if (reverseValue()) {
        Put(anchorMin, axis(), 1 - movement - size_);
        Put(anchorMax, axis(), 1 - movement);
    } else {
        Put(anchorMin, axis(), movement);
        Put(anchorMax, axis(), movement + size_);
    }
    handle->SetAnchorMin(anchorMin);
    handle->SetAnchorMax(anchorMax);
}

// The inverse of UpdateVisuals: in an area 100 wide with a handle of size 0.2 and no sizeDelta, a
// centre at 50 puts the corner at 40, and 40 of the 80 units of travel give 0.5.
void Scrollbar::UpdateDrag(Vector2 screenPoint) {
    RectTransform* handle = handleRect();
    auto* container = handle ? dynamic_cast<RectTransform*>(handle->parent()) : nullptr;
    if (!container) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*container, screenPoint, local)) return;
    const Rect area = RectTransformUtility::LocalRect(*container);
    const Rect handleArea = RectTransformUtility::LocalRect(*handle);
    // Where the handle's lower-left corner would be with its centre under the pointer, from the
    // area's corner; the handle's own size offset (sizeDelta) is not part of its travel.
    const Vector2 centre = local - grabOffset_ - area.min();
    const Vector2 anchored{handleArea.width - handle->sizeDelta().x, handleArea.height - handle->sizeDelta().y};
    const Vector2 corner = centre - anchored * 0.5f;
    const float remaining = At(area.size(), axis()) * (1 - size_);
    // A handle of size 1 fills the area and has nowhere to go; the return also avoids dividing by
    // zero.
    if (remaining <= 0) return;
    const float t = Clamp01(At(corner, axis()) / remaining);
    SetValue(reverseValue() ? 1 - t : t);
}

void Scrollbar::PageTowards(Vector2 screenPoint) {
    RectTransform* handle = handleRect();
    // Ends the paging once the handle has arrived under the pointer, so that held repeats do not
    // swing back and forth around it.
    if (!handle || RectTransformUtility::RectangleContainsScreenPoint(*handle, screenPoint)) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*handle, screenPoint, local)) return;
    const Rect r = RectTransformUtility::LocalRect(*handle);
    const float towards = At(local, axis()) < At(r.min(), axis()) ? -1.0f : 1.0f;
    // A handle of size 0 would give a page of 0 and never move.
    const float step = size_ > 0 ? size_ : 0.1f;
    // Steps from value_, not value(), so pages smaller than a step add up. With 3 steps and size
    // 0.2, the first page stores 0.2 and still reads 0, the second stores 0.4 and reads 0.5.
    SetValue(value_ + (reverseValue() ? -towards : towards) * step);
}

void Scrollbar::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (!IsInteractable() || e.button != PointerButton::Left) return;
    RectTransform* handle = handleRect();
    pressedOutside_ = handle && !RectTransformUtility::RectangleContainsScreenPoint(*handle, e.position);
    pressPoint_ = e.position;
    if (pressedOutside_) {
        PageTowards(e.position);
        // The first repeat waits three intervals, 0.3 s, so a short click moves by one page only.
        nextRepeat_ = Time::unscaledTime() + REPEAT_SECONDS * 3;
    }
}

void Scrollbar::OnPointerUp(PointerEventData& e) {
    Selectable::OnPointerUp(e);
    pressedOutside_ = false;
}

void Scrollbar::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Scrollbar::OnBeginDrag(PointerEventData& e) {
    if (!IsInteractable() || e.button != PointerButton::Left) return;
    // Stops the repeats from Update, which would otherwise pull the handle towards the press point
    // during the drag.
    pressedOutside_ = false;
    grabOffset_ = {};
    RectTransform* handle = handleRect();
    Vector2 local;
    // Uses the press position, as the pointer may have left the handle by the time the drag
    // begins. When the press was outside the handle the offset stays zero and the handle centres
    // on the pointer.
    if (handle && RectTransformUtility::RectangleContainsScreenPoint(*handle, e.pressPosition) &&
        RectTransformUtility::ScreenPointToLocalPointInRectangle(*handle, e.pressPosition, local))
        grabOffset_ = local - RectTransformUtility::LocalRect(*handle).center();
}

void Scrollbar::OnDrag(PointerEventData& e) {
    if (!IsInteractable() || e.button != PointerButton::Left) return;
    UpdateDrag(e.position);
}

void Scrollbar::OnEnable() {
    Selectable::OnEnable();
    value_ = Clamp01(value_);
    UpdateVisuals();
}

void Scrollbar::Update() {
    if (!pressedOutside_ || Time::unscaledTime() < nextRepeat_) return;
    // Counted from now rather than from the missed time, so a long frame gives one page and not a
    // burst of them.
    nextRepeat_ = Time::unscaledTime() + REPEAT_SECONDS;
    PageTowards(pressPoint_);
}

void Scrollbar::Serialize(Value& fields) const {
    Selectable::Serialize(fields);
    fields.Set("value", value_);
    fields.Set("size", size_);
    fields.Set("numberOfSteps", numberOfSteps_);
    fields.Set("direction", uifields::WriteEnum(direction_, DIRECTIONS));
    fields.Set("handleRect", handlePath_);
}

void Scrollbar::Deserialize(const Value& fields) {
    Selectable::Deserialize(fields);
    value_ = Clamp01(static_cast<float>(fields.GetFloat("value", value_)));
    size_ = Clamp01(static_cast<float>(fields.GetFloat("size", size_)));
    // Clamped while still 64 bits wide, so a huge number cannot wrap round in the narrowing to
    // int.
    numberOfSteps_ = static_cast<int>(std::clamp<std::int64_t>(fields.GetInt("numberOfSteps", numberOfSteps_), 0, 11));
    direction_ = uifields::ReadEnum(fields.Get("direction"), DIRECTIONS, direction_);
    // The old reference is dropped together with its path, so handleRect() cannot go on giving the
    // previous handle.
    if (fields.Has("handleRect")) handlePath_ = fields.GetString("handleRect"), handleRect_.Reset();
    uifields::ReportUnknownFields(*this, StaticTypeName(), fields);
}

}  // namespace engine
