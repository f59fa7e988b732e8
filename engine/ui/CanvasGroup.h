#pragma once
// engine::CanvasGroup: alpha and input settings for a scene object and everything below it.
// Alphas multiply down the hierarchy; one group with interactable or blocksRaycasts false turns
// that off for all below. ignoreParentGroups stops the walk up at this group.
// Template fields: "alpha", "interactable", "blocksRaycasts", "ignoreParentGroups".
#include "engine/core/Component.h"

namespace engine {

class CanvasGroup : public Component {
    ENGINE_TYPE(CanvasGroup, Component)
public:
    float alpha() const { return alpha_; }
    void SetAlpha(float a);
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // The product of the alphas of the enabled groups on go and its parents.
    static float GroupAlpha(const GameObject* go);
    static bool GroupsAllowInteraction(const GameObject* go);
    static bool GroupsBlockRaycasts(const GameObject* go);

    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;

private:
    float alpha_ = 1;
};

}  // namespace engine
