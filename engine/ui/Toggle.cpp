/*
 * Keeps an on/off state in step with a check mark graphic and an optional group. Clicks and both
 * setters go through Set, which stores the state, lets the group overrule it, updates the graphic
 * and raises the event last. Group and graphic are saved as object paths and looked up through
 * group() and graphic(). The toggle is registered with its group only while enabled.
 */
#include "engine/ui/Toggle.h"

#include <array>

#include "engine/core/GameObject.h"
#include "engine/ui/FieldIO.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ObjectPath.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/ToggleGroup.h"

namespace engine {

namespace {
constexpr std::array<const char*, 2> TRANSITIONS{"None", "Fade"};
}

ToggleGroup* Toggle::group() const { return ObjectPath::Component(group_, gameObject(), groupPath_); }

void Toggle::SetGroup(ToggleGroup* g) {
    if (ToggleGroup* old = group_.Get()) old->UnregisterToggle(this);
    group_ = Ref<ToggleGroup>(g);
    groupPath_ = g ? ObjectPath::Relative(gameObject(), g->gameObject()) : std::string();
    // An inactive toggle is not registered now; OnEnable does it later.
    if (g && isActiveAndEnabled()) {
        g->RegisterToggle(this);
        if (isOn_) g->NotifyToggleOn(this);
    }
}

Graphic* Toggle::graphic() const { return ObjectPath::Component(graphic_, gameObject(), graphicPath_); }

void Toggle::SetGraphic(Graphic* g) {
    graphic_ = Ref<Graphic>(g);
    graphicPath_ = g ? ObjectPath::Relative(gameObject(), g->gameObject()) : std::string();
    PlayEffect();
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
    if (on == isOn_) return;
    // Stored before the group is asked, so that the group sees the new state.
    isOn_ = on;
    ToggleGroup* g = group();
    if (g && isActiveAndEnabled() && g->isActiveAndEnabled()) {
        // The group decides: the last one on stays on unless switching off is allowed.
        if (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
            isOn_ = true;
            g->NotifyToggleOn(this, notify);
        }
    }
    PlayEffect();
    // A refused switch-off raises no event: turning the last toggle off sets isOn_ back to true,
    // which differs from on.
    if (notify && isOn_ == on) onValueChanged_.Invoke(isOn_);
}

void Toggle::PlayEffect() const {
    if (Graphic* g = graphic()) {
        const Color tint = g->tintColor();
        // Keeps the tint's red, green and blue and shows or hides the graphic through alpha alone.
        g->CrossFadeColor(Color(tint.r, tint.g, tint.b, isOn_ ? 1.0f : 0.0f), 0, true, true);
    }
}

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerButton::Left || !isActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

void Toggle::Start() { PlayEffect(); }

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* g = group()) {
        g->RegisterToggle(this);
        // Turns the others off without callbacks, so enabling a toggle that is on raises no change
        // events.
        if (isOn_ && g->isActiveAndEnabled()) g->NotifyToggleOn(this, false);
    }
    PlayEffect();
}

void Toggle::OnDisable() {
    Selectable::OnDisable();
    // Uses the reference already held instead of group(), so no path is looked up while disabling.
    if (ToggleGroup* g = group_.Get()) g->UnregisterToggle(this);
}

void Toggle::OnDestroy() {
    if (ToggleGroup* g = group_.Get()) g->UnregisterToggle(this);
}

void Toggle::Serialize(Value& fields) const {
    Selectable::Serialize(fields);
    fields.Set("isOn", isOn_);
    fields.Set("toggleTransition", uifields::WriteEnum(toggleTransition, TRANSITIONS));
    fields.Set("graphic", graphicPath_);
    fields.Set("group", groupPath_);
}

void Toggle::Deserialize(const Value& fields) {
    Selectable::Deserialize(fields);
    // Written directly, without event or group check; OnEnable and Start bring group and graphic
    // into line.
    isOn_ = fields.GetBool("isOn", isOn_);
    toggleTransition = uifields::ReadEnum(fields.Get("toggleTransition"), TRANSITIONS, toggleTransition);
    // A new path must drop the old reference, or the previous object could still be used. The
    // comma keeps both steps under the if.
    if (fields.Has("graphic")) graphicPath_ = fields.GetString("graphic"), graphic_.Reset();
    if (fields.Has("group")) groupPath_ = fields.GetString("group"), group_.Reset();
    uifields::ReportUnknownFields(*this, StaticTypeName(), fields);
}

}  // namespace engine
