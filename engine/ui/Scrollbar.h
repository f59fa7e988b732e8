#pragma once
// engine::Scrollbar: a handle that slides along its parent (the sliding area): value 0..1 is the
// handle's place, size 0..1 its length as a share of the area; numberOfSteps > 1 rounds the value
// to that many steps. The scroll bar sets the handle's anchors along the axis and spans the
// parent across it. Dragging the handle moves it with the pointer; pressing the area outside the
// handle moves the value one page (size) towards the pointer, again every 0.1 s while held.
// onValueChanged is raised when the value changes, except through SetValueWithoutNotify.
// Template fields: "value", "size", "numberOfSteps", "direction" ("LeftToRight", "RightToLeft",
// "BottomToTop", "TopToBottom"), "handleRect" (path), plus Selectable's.
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class RectTransform;
using ScrollEvent = UIEvent<float>;

class Scrollbar : public Selectable,
                  public IBeginDragHandler,
                  public IDragHandler,
                  public IInitializePotentialDragHandler {
    ENGINE_TYPE(Scrollbar, Selectable)
public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    // The stepped value.
    float value() const;
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float size() const { return size_; }
    void SetSize(float s);
    int numberOfSteps() const { return numberOfSteps_; }
    void SetNumberOfSteps(int n);
    Direction direction() const { return direction_; }
    void SetDirection(Direction d);
    RectTransform* handleRect() const;
    void SetHandleRect(RectTransform* rt);
    ScrollEvent& onValueChanged() { return onValueChanged_; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;

    void OnEnable() override;
    void Update() override;
    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;

private:
    void Set(float v, bool notify);
    int axis() const;
    bool reverseValue() const;
    void UpdateVisuals();
    void UpdateDrag(Vector2 screenPoint);
    // One page towards the pointer when it is outside the handle.
    void PageTowards(Vector2 screenPoint);

    float value_ = 0;
    float size_ = 0.2f;
    int numberOfSteps_ = 0;
    Direction direction_ = Direction::LeftToRight;
    mutable Ref<RectTransform> handleRect_;
    std::string handlePath_;
    ScrollEvent onValueChanged_;
    Vector2 grabOffset_{};  // from the handle's centre to where it was grabbed, in local units
    bool pressedOutside_ = false;
    Vector2 pressPoint_{};
    double nextRepeat_ = 0;
};

}  // namespace engine
