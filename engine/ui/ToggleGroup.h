#pragma once
// engine::ToggleGroup: keeps at most one of its toggles on (exactly one unless
// allowSwitchOff). Toggles join it when they are enabled with it as their group.
// Template field: "allowSwitchOff".
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class Toggle;

class ToggleGroup : public Component {
    ENGINE_TYPE(ToggleGroup, Component)
public:
    bool allowSwitchOff = false;

    void RegisterToggle(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);
    // Turns every other toggle of the group off.
    void NotifyToggleOn(Toggle* toggle, bool sendCallback = true);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    Toggle* GetFirstActiveToggle() const;
    // Only when switching off is allowed.
    void SetAllTogglesOff(bool sendCallback = true);
    // With switching off refused, makes sure one toggle is on.
    void EnsureValidState();

    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;

private:
    std::vector<Toggle*> Live() const;
    std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine
