/*
 * Turns pointer events into a tint on a target graphic. The handlers only set the inside and down
 * flags, then call UpdateVisualState, which derives the state afresh and fades the graphic to that
 * state's colour. The target is looked up from its path on first use and kept in a Ref.
 * Deserialize changes the fields without tinting; OnEnable applies the tint.
 */
#include "engine/ui/Selectable.h"

#include <array>

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/FieldIO.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ObjectPath.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

namespace {
// Listed in the order of Transition's values, None 0 and ColorTint 1; keep the two in step.
constexpr std::array<const char*, 2> TRANSITIONS{"None", "ColorTint"};

// Alpha is scaled too, so a multiplier of 0.5 also halves the opacity.
Color Times(Color c, float k) { return Color(c.r * k, c.g * k, c.b * k, c.a * k); }
}  // namespace

void Selectable::SetInteractable(bool v) {
    if (v == interactable_) return;
    interactable_ = v;
    // Drops a press in progress, so that turning the control on again does not show it as pressed.
    if (!v) pointerDown_ = false;
    UpdateVisualState();
}

void Selectable::SetTransition(Transition t) {
    transition_ = t;
    UpdateVisualState();
}

void Selectable::SetColors(const ColorBlock& c) {
    colors_ = c;
    UpdateVisualState();
}

Graphic* Selectable::targetGraphic() const {
    // A failed lookup leaves the Ref null, so the next call tries again; this lets the target
    // appear after the control. An empty path means the control's own object.
    if (targetGraphic_.IsNull()) {
        GameObject* go =
            targetGraphicPath_.empty() ? gameObject() : ObjectPath::Resolve(gameObject(), targetGraphicPath_);
        if (go) const_cast<Selectable*>(this)->targetGraphic_ = Ref<Graphic>(go->GetComponent<Graphic>());
    }
    return targetGraphic_.Get();
}

void Selectable::SetTargetGraphic(Graphic* g) {
    targetGraphic_ = Ref<Graphic>(g);
    // The path is kept beside the Ref because Serialize writes the path.
    targetGraphicPath_ = g ? ObjectPath::Relative(gameObject(), g->gameObject()) : std::string();
    UpdateVisualState();
}

bool Selectable::IsInteractable() const { return interactable_ && CanvasGroup::GroupsAllowInteraction(gameObject()); }

Selectable::SelectionState Selectable::currentSelectionState() const {
    // The order sets the priority: disabled hides a press, and a press hides the hover, as both
    // flags are usually set during a press.
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pointerDown_) return SelectionState::Pressed;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::UpdateVisualState() {
    if (transition_ != Transition::ColorTint) return;
    Graphic* g = targetGraphic();
    if (!g) return;
    Color c = colors_.normalColor;
    switch (currentSelectionState()) {
        case SelectionState::Highlighted: c = colors_.highlightedColor; break;
        case SelectionState::Pressed: c = colors_.pressedColor; break;
        case SelectionState::Selected: c = colors_.selectedColor; break;
        case SelectionState::Disabled: c = colors_.disabledColor; break;
        case SelectionState::Normal: break;
    }
    g->CrossFadeColor(Times(c, colors_.colorMultiplier), colors_.fadeDuration, true, true);
}

void Selectable::OnPointerEnter(PointerEventData&) {
    // Recorded even while the control is not interactable, so the highlight is right once it
    // becomes so.
    pointerInside_ = true;
    UpdateVisualState();
}

void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    UpdateVisualState();
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (!IsInteractable() || e.button != PointerButton::Left) return;
    pointerDown_ = true;
    UpdateVisualState();
}

void Selectable::OnPointerUp(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    // Cleared without asking IsInteractable, or a control disabled in mid-press by a canvas group
    // would stay pressed.
    pointerDown_ = false;
    UpdateVisualState();
}

void Selectable::OnEnable() { UpdateVisualState(); }

void Selectable::OnDisable() {
    pointerInside_ = pointerDown_ = false;
    // Reads the Ref without a lookup, since a graphic that was never resolved was never tinted
    // from here. A duration of 0 takes the tint off without a fade.
    if (Graphic* g = targetGraphic_.Get()) g->CrossFadeColor(Color::white(), 0, true, true);
}

void Selectable::Serialize(Value& fields) const {
    fields.Set("interactable", interactable_);
    fields.Set("transition", uifields::WriteEnum(transition_, TRANSITIONS));
    fields.Set("colors", colors_.ToValue());
    fields.Set("targetGraphic", targetGraphicPath_);
}

void Selectable::Deserialize(const Value& fields) {
    interactable_ = fields.GetBool("interactable", interactable_);
    transition_ = uifields::ReadEnum(fields.Get("transition"), TRANSITIONS, transition_);
    if (fields.Has("colors")) colors_ = ColorBlock::FromValue(fields.Get("colors"), colors_);
    if (fields.Has("targetGraphic")) {
        targetGraphicPath_ = fields.GetString("targetGraphic");
        // Forgets the graphic found by the old path, so the next targetGraphic() call follows the
        // new one.
        targetGraphic_.Reset();
    }
    uifields::ReportUnknownFields(*this, StaticTypeName(), fields);
}

}  // namespace engine
