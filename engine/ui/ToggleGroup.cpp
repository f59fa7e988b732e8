/*
 * Holds weakly tracked toggles and enforces the rule of one toggle on, together with Toggle::Set.
 * A toggle that goes on calls NotifyToggleOn, which switches the others off through their setters;
 * each of those asks AnyTogglesOn whether it may go off. The caller must therefore be registered
 * and on already.
 */
#include "engine/ui/ToggleGroup.h"

#include "engine/ui/FieldIO.h"

#include <algorithm>

#include "engine/ui/Toggle.h"

namespace engine {

// Returns a copy, so listeners that register or unregister toggles do not disturb a loop over it.
std::vector<Toggle*> ToggleGroup::Live() const {
    std::vector<Toggle*> out;
    for (const auto& t : toggles_)
        if (Toggle* p = t.Get()) out.push_back(p);
    return out;
}

// Registering twice has no effect, so SetGroup and OnEnable may both call it.
void ToggleGroup::RegisterToggle(Toggle* toggle) {
    if (!toggle) return;
    for (const auto& t : toggles_)
        if (t.Get() == toggle) return;
    toggles_.emplace_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) {
    // Also drops entries whose toggle is gone.
    std::erase_if(toggles_, [toggle](const Ref<Toggle>& t) { return t.IsNull() || t.Get() == toggle; });
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool sendCallback) {
    for (Toggle* t : Live()) {
        if (t == toggle) continue;
        if (sendCallback) {
            t->SetIsOn(false);
        } else {
            t->SetIsOnWithoutNotify(false);
        }
    }
}

bool ToggleGroup::AnyTogglesOn() const {
    const auto live = Live();
    return std::any_of(live.begin(), live.end(), [](const Toggle* t) { return t->isOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : Live())
        if (t->isOn()) out.push_back(t);
    return out;
}

Toggle* ToggleGroup::GetFirstActiveToggle() const {
    const auto on = ActiveToggles();
    return on.empty() ? nullptr : on.front();
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    const bool old = allowSwitchOff;
    // Lifted for the loop, since otherwise the last toggle would switch itself back on.
    allowSwitchOff = true;
    for (Toggle* t : Live()) {
        if (sendCallback) {
            t->SetIsOn(false);
        } else {
            t->SetIsOnWithoutNotify(false);
        }
    }
    allowSwitchOff = old;
}

void ToggleGroup::EnsureValidState() {
    const auto live = Live();
    // Picks the toggle registered first and raises its event.
    if (!allowSwitchOff && !AnyTogglesOn() && !live.empty()) live.front()->SetIsOn(true);
}

void ToggleGroup::Serialize(Value& fields) const { fields.Set("allowSwitchOff", allowSwitchOff); }
void ToggleGroup::Deserialize(const Value& fields) {
    allowSwitchOff = fields.GetBool("allowSwitchOff", allowSwitchOff);
    uifields::ReportUnknownFields(*this, StaticTypeName(), fields);
}

}  // namespace engine
