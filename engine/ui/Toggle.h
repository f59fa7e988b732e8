#pragma once
// engine::Toggle: an on/off selectable. A click flips isOn; its graphic (a check mark) shows
// while on. In a ToggleGroup, turning one on turns the others off, and the last one on cannot be
// turned off unless the group allows switching off. onValueChanged is raised on every change,
// except through SetIsOnWithoutNotify.
// Template fields: "isOn", "graphic" (path of the check mark's object), "group" (path of the
// object with the ToggleGroup), "toggleTransition" ("None"/"Fade"), plus Selectable's.
#include <string>

#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Graphic;
class ToggleGroup;
using ToggleEvent = UIEvent<bool>;

class Toggle : public Selectable, public IPointerClickHandler {
    ENGINE_TYPE(Toggle, Selectable)
public:
    enum class ToggleTransition { None = 0, Fade = 1 };

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    ToggleGroup* group() const;
    void SetGroup(ToggleGroup* group);
    Graphic* graphic() const;
    void SetGraphic(Graphic* g);
    ToggleTransition toggleTransition = ToggleTransition::Fade;
    ToggleEvent& onValueChanged() { return onValueChanged_; }

    void OnPointerClick(PointerEventData& eventData) override;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void PlayEffect() const;

    bool isOn_ = true;
    mutable Ref<ToggleGroup> group_;
    std::string groupPath_;
    mutable Ref<Graphic> graphic_;
    std::string graphicPath_;
    ToggleEvent onValueChanged_;
};

}  // namespace engine
