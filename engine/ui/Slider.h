#pragma once
// engine::Slider: a value between minValue and maxValue (rounded with wholeNumbers), shown by a
// fill rectangle stretched from the start to the value and a handle rectangle at the value, both
// spanning their parent across the axis (the slider sets all their anchors). Pressing or dragging
// inside the handle's (else the fill's) parent rectangle sets the value from the pointer; a press
// on the handle itself keeps the handle where it is and drags it by the distance moved.
// onValueChanged is raised when the value changes, except through SetValueWithoutNotify.
// Template fields: "minValue", "maxValue", "wholeNumbers", "value", "direction"
// ("LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"), "fillRect", "handleRect"
// (paths, see ObjectPath), plus Selectable's.
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class RectTransform;
using SliderEvent = UIEvent<float>;

class Slider : public Selectable, public IInitializePotentialDragHandler, public IDragHandler {
    ENGINE_TYPE(Slider, Selectable)
public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    float minValue() const { return minValue_; }
    void SetMinValue(float v);
    float maxValue() const { return maxValue_; }
    void SetMaxValue(float v);
    bool wholeNumbers() const { return wholeNumbers_; }
    void SetWholeNumbers(bool v);
    float value() const;
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    // 0..1 between min and max (0 when they are equal).
    float normalizedValue() const;
    void SetNormalizedValue(float v);
    Direction direction() const { return direction_; }
    void SetDirection(Direction d);
    RectTransform* fillRect() const;
    void SetFillRect(RectTransform* rt);
    RectTransform* handleRect() const;
    void SetHandleRect(RectTransform* rt);
    SliderEvent& onValueChanged() { return onValueChanged_; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;

    void OnEnable() override;
    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;

private:
    void Set(float v, bool notify);
    float Clamp(float v) const;
    void UpdateVisuals();
    void UpdateDrag(Vector2 screenPoint);

    float minValue_ = 0;
    float maxValue_ = 1;
    bool wholeNumbers_ = false;
    float value_ = 0;
    Direction direction_ = Direction::LeftToRight;
    mutable Ref<RectTransform> fillRect_, handleRect_;
    std::string fillPath_, handlePath_;
    SliderEvent onValueChanged_;
    Vector2 grabOffset_{};  // from the handle's centre to where it was pressed, in pixels
};

}  // namespace engine
