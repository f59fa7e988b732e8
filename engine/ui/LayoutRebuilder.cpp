/*
 * Finds the layout roots under a canvas and takes each through a calculation walk and a control
 * walk, first for widths, then for heights. Both walks use an explicit stack and ask every object
 * they reach for its enabled components again, so a component switched off between passes drops
 * out of the next one. Results pass from one walk to the next inside the components; nothing is
 * stored here. The one shared state is the count of enabled controllers, which lets the canvas
 * pass return early and relies on matched ControllerEnabled calls.
 */
#include "engine/ui/LayoutRebuilder.h"

#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/UILayout.h"

namespace engine {

namespace {

// A function-local static is set up on first use, so the count is valid however early a controller
// reports itself.
int& EnabledControllers() {
    static int count = 0;
    return count;
}


template <class I>
std::vector<I*> ActiveOf(const GameObject& go) {
    std::vector<I*> out;
    for (I* i : go.GetComponents<I>())
        if (auto* c = dynamic_cast<Component*>(i); c && c->isActiveAndEnabled()) out.push_back(i);
    return out;
}

bool HasActive(const GameObject& go, bool (*test)(Component&)) {
    for (Component* c : go.GetComponents<Component>())
        if (c->isActiveAndEnabled() && test(*c)) return true;
    return false;
}

bool IsGroup(Component& c) { return dynamic_cast<ILayoutGroup*>(&c) != nullptr; }
bool IsController(Component& c) { return dynamic_cast<ILayoutController*>(&c) != nullptr; }

// Bottom-up over the subtree of elements that take part: an object with no layout element and
// no group ends the walk below it (deeper controllers are roots of their own).
template <class F>
void PerformLayoutCalculation(GameObject& root, F&& action) {
    struct Item {
        GameObject* go;
        bool expanded;
    };
    std::vector<Item> stack{{&root, false}};
    while (!stack.empty()) {
        Item& top = stack.back();
        // Copied out because the push_back below may reallocate the stack and leave top dangling.
        GameObject* go = top.go;
        if (!go->activeInHierarchy()) {
            stack.pop_back();
            continue;
        }
        const auto elements = ActiveOf<ILayoutElement>(*go);
        if (elements.empty() && !HasActive(*go, IsGroup)) {
            stack.pop_back();
            continue;
        }
        // The first visit pushes the children above their parent, the second runs the action once
        // they are all popped. For a parent P with children A and B the order is A, B, P; pushing
        // from the last index down puts A on top.
        if (!top.expanded) {
            top.expanded = true;
            for (std::size_t i = go->childCount(); i-- > 0;) stack.push_back({go->GetChild(i), false});
            continue;
        }
        stack.pop_back();
        for (ILayoutElement* e : elements) action(*e);
    }
}

// Top-down over the controllers: self controllers first, then the rest, then the children.
template <class F>
void PerformLayoutControl(GameObject& root, F&& action) {
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        if (!go->activeInHierarchy()) continue;
        const auto controllers = ActiveOf<ILayoutController>(*go);
        if (controllers.empty()) continue;
        // A self controller may resize this object, so it goes first and the group in the second
        // loop arranges children inside the new size.
        for (ILayoutController* c : controllers)
            if (dynamic_cast<ILayoutSelfController*>(c)) action(*c);
        for (ILayoutController* c : controllers)
            if (!dynamic_cast<ILayoutSelfController*>(c)) action(*c);
        for (std::size_t i = go->childCount(); i-- > 0;) stack.push_back(go->GetChild(i));
    }
}

void Rebuild(GameObject& root) {
    PerformLayoutCalculation(root, [](ILayoutElement& e) { e.CalculateLayoutInputHorizontal(); });
    PerformLayoutControl(root, [](ILayoutController& c) { c.SetLayoutHorizontal(); });
    PerformLayoutCalculation(root, [](ILayoutElement& e) { e.CalculateLayoutInputVertical(); });
    PerformLayoutControl(root, [](ILayoutController& c) { c.SetLayoutVertical(); });
}

// A controller whose parent is not a group is the root of its layout.
bool IsLayoutRoot(const GameObject& go) {
    if (!HasActive(go, IsController)) return false;
    const Transform* p = go.transform()->parent();
    // HasActive counts only enabled components, so disabling a parent's group turns a controller
    // below it into a root.
    return !p || !p->gameObject() || !HasActive(*p->gameObject(), IsGroup);
}

}  // namespace

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform&) {
    // The layout pass rebuilds every canvas with a controller each frame; nothing to queue.
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& layoutRoot) {
    if (GameObject* go = layoutRoot.gameObject()) Rebuild(*go);
}

bool LayoutRebuilder::AnyController() { return EnabledControllers() > 0; }

void LayoutRebuilder::ControllerEnabled(bool enabled) {
    int& n = EnabledControllers();
    n += enabled ? 1 : -1;
    // Without the clamp an unmatched disable would leave -1, and the next enable would bring the
    // count to 0, hiding a live controller.
    if (n < 0) n = 0;
}

void LayoutRebuilder::RebuildCanvas(GameObject& canvasObject) {
    if (!AnyController()) return;
    std::vector<GameObject*> roots;
    canvasObject.ForEachInTree([&](GameObject* go) {
        if (IsLayoutRoot(*go)) roots.push_back(go);
    });
    // Starts only after the tree walk has ended, so layout callbacks do not run in the middle of
    // it.
    for (GameObject* root : roots) Rebuild(*root);
}

void LayoutRebuilder::SetSizeWithCurrentAnchors(RectTransform& rect, int axis, float size) {
    if (!std::isfinite(size)) return;
    float parentSize = 0;
    if (auto* parent = dynamic_cast<RectTransform*>(rect.parent())) {
        const Rect p = UILayout::LocalRect(*parent);
        parentSize = axis == 0 ? p.width : p.height;
    }
    Vector2 delta = rect.sizeDelta();
    // The anchors already span a share of the parent, and sizeDelta adds the rest. With a parent
    // 200 wide, anchors at 0.25 and 0.75 and a wanted size of 150, the delta is 150 - 200 * 0.5 =
    // 50. Without a RectTransform parent the delta is the size itself.
    if (axis == 0)
        delta.x = size - parentSize * (rect.anchorMax().x - rect.anchorMin().x);
    else
        delta.y = size - parentSize * (rect.anchorMax().y - rect.anchorMin().y);
    rect.SetSizeDelta(delta);
}

}  // namespace engine
