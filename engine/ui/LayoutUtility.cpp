/*
 * Answers size queries by asking the layout elements on one object and picking a winner by
 * priority. The public getters choose a measure and an axis, and all go through Property, which
 * calls Read on each element. Nothing is cached, so a result is only as fresh as the elements'
 * last layout calculation.
 */
#include "engine/ui/LayoutUtility.h"

#include <algorithm>
#include <climits>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/LayoutInterfaces.h"

namespace engine {

namespace {

enum class Measure { Min, Preferred, Flexible };

float Read(ILayoutElement& e, Measure m, int axis) {
    switch (m) {
    case Measure::Min: return axis == 0 ? e.minWidth() : e.minHeight();
    case Measure::Preferred: return axis == 0 ? e.preferredWidth() : e.preferredHeight();
    case Measure::Flexible: return axis == 0 ? e.flexibleWidth() : e.flexibleHeight();
    }
    return -1;
}

// Each measure is decided separately, so min and preferred may come from different elements. If
// two elements of priority 0 report 40 and 60 and one of priority 1 reports 30, the result is 30;
// if that one reports -1, it is 60.
float Property(const RectTransform& rect, Measure m, int axis, float fallback) {
    const GameObject* go = rect.gameObject();
    if (!go) return fallback;
    float best = fallback;
    int bestPriority = INT_MIN;
    for (ILayoutElement* e : go->GetComponents<ILayoutElement>()) {
        if (auto* c = dynamic_cast<Component*>(e); c && !c->isActiveAndEnabled()) continue;
        const float v = Read(*e, m, axis);
        if (!(v >= 0)) continue;  // no value (NaN counts as none)
        const int priority = e->layoutPriority();
        if (priority > bestPriority) {
            best = v;
            bestPriority = priority;
        } else if (priority == bestPriority) {
            best = std::max(best, v);
        }
    }
    return best;
}

}  // namespace

float LayoutUtility::GetMinSize(const RectTransform& rect, int axis) { return Property(rect, Measure::Min, axis, 0); }

float LayoutUtility::GetPreferredSize(const RectTransform& rect, int axis) {
    // A min of 80 with a preferred of 50 gives 80.
    return std::max(Property(rect, Measure::Min, axis, 0), Property(rect, Measure::Preferred, axis, 0));
}

float LayoutUtility::GetFlexibleSize(const RectTransform& rect, int axis) {
    return Property(rect, Measure::Flexible, axis, 0);
}

}  // namespace engine
