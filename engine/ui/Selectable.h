#pragma once
// engine::Selectable: the base of the controls (Button, Slider, Toggle). It tracks whether the
// pointer is over it and pressed, and with transition ColorTint tints its target graphic
// (default: the graphic on its own object) with the colour of its state at once.
// IsInteractable() is false when interactable is off or a canvas group above says so; pointer
// events then change nothing.
// Template fields: "interactable", "transition" ("None"/"ColorTint"), "colors" (ColorBlock),
// "targetGraphic" (path of the graphic's object, see ObjectPath).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/ColorBlock.h"
#include "engine/ui/EventInterfaces.h"

namespace engine {

class Graphic;

class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler {
    ENGINE_TYPE(Selectable, Component)
public:
    enum class Transition { None = 0, ColorTint = 1 };
    enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

    bool interactable() const { return interactable_; }
    void SetInteractable(bool v);
    Transition transition() const { return transition_; }
    void SetTransition(Transition t);
    const ColorBlock& colors() const { return colors_; }
    void SetColors(const ColorBlock& c);
    Graphic* targetGraphic() const;
    void SetTargetGraphic(Graphic* g);

    bool IsInteractable() const;
    SelectionState currentSelectionState() const;
    bool isPointerInside() const { return pointerInside_; }
    bool isPointerDown() const { return pointerDown_; }

    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;

    void OnEnable() override;
    void OnDisable() override;
    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;

protected:
    // Re-applies the tint of the current state.
    void UpdateVisualState();

private:
    bool interactable_ = true;
    Transition transition_ = Transition::ColorTint;
    ColorBlock colors_;
    Ref<Graphic> targetGraphic_;
    std::string targetGraphicPath_;
    bool pointerInside_ = false;
    bool pointerDown_ = false;
};

}  // namespace engine
