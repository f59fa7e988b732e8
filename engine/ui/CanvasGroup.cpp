/*
 * Combines the settings of the enabled groups found on a scene object and its parents. The static
 * queries share one upward walk and differ in the callback, which folds in a group's value and
 * says whether to go on.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/ui/FieldIO.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace engine {

void CanvasGroup::SetAlpha(float a) { alpha_ = std::clamp(a, 0.0f, 1.0f); }

namespace {
// Visits the enabled groups from go upwards until one ignores its parents; stop when f says so.
template <class F>
void ForGroups(const GameObject* go, F&& f) {
    for (; go; go = go->parent()) {
        bool last = false;
        for (CanvasGroup* g : go->GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            if (!f(*g)) return;
            // Only noted here, so other groups on the same object still count before the walk
            // ends.
            last = last || g->ignoreParentGroups;
        }
        if (last) return;
    }
}
}  // namespace

float CanvasGroup::GroupAlpha(const GameObject* go) {
    float a = 1;
    // The comma operator makes the callback return true, so alphas 0.5 and 0.5 give 0.25 and even
    // a 0 does not stop the walk.
    ForGroups(go, [&](const CanvasGroup& g) { return a *= g.alpha(), true; });
    return a;
}

bool CanvasGroup::GroupsAllowInteraction(const GameObject* go) {
    bool allow = true;
    // The assigned value is also the answer to the walker: the first false ends it and is the
    // result.
    ForGroups(go, [&](const CanvasGroup& g) { return allow = g.interactable; });
    return allow;
}

bool CanvasGroup::GroupsBlockRaycasts(const GameObject* go) {
    bool blocks = true;
    ForGroups(go, [&](const CanvasGroup& g) { return blocks = g.blocksRaycasts; });
    return blocks;
}

void CanvasGroup::Serialize(Value& fields) const {
    fields.Set("alpha", alpha_);
    fields.Set("interactable", interactable);
    fields.Set("blocksRaycasts", blocksRaycasts);
    fields.Set("ignoreParentGroups", ignoreParentGroups);
}

void CanvasGroup::Deserialize(const Value& fields) {
    // Goes through SetAlpha so that template values are clamped too.
    SetAlpha(static_cast<float>(fields.GetFloat("alpha", alpha_)));
    interactable = fields.GetBool("interactable", interactable);
    blocksRaycasts = fields.GetBool("blocksRaycasts", blocksRaycasts);
    ignoreParentGroups = fields.GetBool("ignoreParentGroups", ignoreParentGroups);
    uifields::ReportUnknownFields(*this, StaticTypeName(), fields);
}

}  // namespace engine
