/*
 * Turns a left click into a Press, which invokes onClick_ only while the button is active, enabled
 * and interactable; clicks of other buttons are dropped.
 */
#include "engine/ui/Button.h"

#include "engine/ui/FieldIO.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick_.Invoke();
}

void Button::Deserialize(const Value& fields) {
    Selectable::Deserialize(fields);
    uifields::ReportUnknownFields(*this, StaticTypeName(), fields);
}

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    Press();
}

}  // namespace engine
