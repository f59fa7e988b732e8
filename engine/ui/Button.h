#pragma once
// engine::Button: a selectable that raises onClick when clicked (pressed and released on it)
// while interactable. Press() raises it as a click would.
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

using ButtonClickedEvent = UIEvent<>;

class Button : public Selectable, public IPointerClickHandler {
    ENGINE_TYPE(Button, Selectable)
public:
    ButtonClickedEvent& onClick() { return onClick_; }
    void Press();
    void OnPointerClick(PointerEventData& eventData) override;
    void Deserialize(const Value& fields) override;

private:
    ButtonClickedEvent onClick_;
};

}  // namespace engine
