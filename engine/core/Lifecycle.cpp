/*
 * Runs the component hooks and carries out destruction in stages. Activation changes, frame phases
 * and broadcasts first copy the affected components into a list of shared pointers, then check
 * each one's flags just before its call, because an earlier hook may have disabled or destroyed
 * it. Destroyed objects are marked at once but stay in memory in the buried list until FreeBuried
 * runs, from ProcessDestroys or Reset.
 */
#include "engine/core/Lifecycle.h"

#include <exception>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectAccess.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Debug.h"
#include "engine/runtime/Time.h"

namespace engine::detail {

namespace {

// The weak pointer means a waiting request does not keep its object alive; `due` is measured on
// the Time::time() clock.
struct PendingDestroy {
    std::weak_ptr<Object> obj;
    double due = 0;
};

std::vector<PendingDestroy>& Pending() {
    static std::vector<PendingDestroy> pending;
    return pending;
}

std::vector<std::shared_ptr<Object>>& Buried() {
    static std::vector<std::shared_ptr<Object>> buried;
    return buried;
}

std::shared_ptr<Component> Share(Component* c) { return std::static_pointer_cast<Component>(c->shared_from_this()); }

// Objects under `go` (itself included) whose own flags chain is on, parents first. The caller
// decides about `go` itself.
std::vector<GameObject*> ActiveSubtree(GameObject* go) {
    std::vector<GameObject*> out;
    std::vector<GameObject*> pending{go};
    while (!pending.empty()) {
        GameObject* g = pending.back();
        pending.pop_back();
        // Added without testing its flag: when `go` has just been switched off its own flag is
        // already false, yet its components still need OnDisable.
        out.push_back(g);
        auto kids = g->children();
        // Pushed in reverse, so the first child is popped and visited first.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            if ((*it)->activeSelf()) pending.push_back(*it);
    }
    return out;
}

std::vector<std::shared_ptr<Component>> ComponentsOf(const std::vector<GameObject*>& objects) {
    std::vector<std::shared_ptr<Component>> out;
    for (GameObject* g : objects)
        for (Component* c : g->components()) out.push_back(Share(c));
    return out;
}

// Every component on an object active in the hierarchy, in the loaded scenes.
std::vector<std::shared_ptr<Component>> ActiveComponents() {
    std::vector<GameObject*> objects;
    for (GameObject* root : LoadedRoots()) root->ForEachInTree([&](GameObject* g) { objects.push_back(g); }, false);
    return ComponentsOf(objects);
}

bool Runnable(const Component& c) { return !c.IsDestroyed() && c.isActiveAndEnabled(); }

}  // namespace

// An exception from a hook is logged and ends here, so the remaining components still get their
// calls.
void Lifecycle::Invoke(Component& c, std::string_view what, const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        Debug::LogException(std::string(c.TypeName()) + "." + std::string(what) + ": " + e.what());
    } catch (...) {
        Debug::LogException(std::string(c.TypeName()) + "." + std::string(what) + ": unknown exception");
    }
}

void Lifecycle::ActivateComponent(Component* c) {
    GameObject* go = c->gameObject();
    if (c->IsDestroyed() || !go || !go->activeInHierarchy()) return;
    if (!c->awake_) {
        // Set before the call, so an Awake that leads back here, or throws, is not run a second
        // time.
        c->awake_ = true;
        Invoke(*c, "Awake", [c] { c->Awake(); });
    }
    // Awake may have disabled, deactivated or destroyed it.
    if (c->IsDestroyed() || !c->enabled_ || c->onEnabled_ || !go->activeInHierarchy()) return;
    // Set before the hook: if OnEnable calls SetEnabled(false), DeactivateComponent sees the flag
    // and runs the matching OnDisable.
    c->onEnabled_ = true;
    Invoke(*c, "OnEnable", [c] { c->OnEnable(); });
}

void Lifecycle::DeactivateComponent(Component* c) {
    if (!c->onEnabled_) return;
    c->onEnabled_ = false;
    Invoke(*c, "OnDisable", [c] { c->OnDisable(); });
}

void Lifecycle::ActivationChanged(GameObject* go, bool becameActive) {
    auto components = ComponentsOf(ActiveSubtree(go));
    for (auto& c : components) {
        if (becameActive) {
            ActivateComponent(c.get());
        } else {
            DeactivateComponent(c.get());
            // Routines stop on disabled components too, which DeactivateComponent skips.
            c->StopAllCoroutines();
        }
    }
}

void Lifecycle::DestroyImmediate(Component* c) {
    if (!c || c->IsDestroyed()) return;
    GameObject* go = c->gameObject();
    // Slot 0 must keep its transform while the object lives. The check lets it go when the object
    // itself is being destroyed.
    if (go && !go->destroying_ && dynamic_cast<Transform*>(c) && go->transform() == c) {
        Debug::LogError("Destroying the Transform of " + go->GetName() + " is not allowed; destroy the object instead");
        return;
    }
    // Holds the component through its hooks and past the erase below, which drops the object's
    // reference.
    auto keep = Share(c);
    DeactivateComponent(c);
    c->StopAllCoroutines();
    if (c->awake_) Invoke(*c, "OnDestroy", [c] { c->OnDestroy(); });
    ObjectAccess::MarkDestroyed(*c);
    if (go && !go->destroying_) std::erase(go->components_, keep);
    Bury(keep);
}

void Lifecycle::DestroyImmediate(GameObject* go) {
    if (!go || go->IsDestroyed() || go->destroying_) return;
    auto keep = std::static_pointer_cast<GameObject>(go->shared_from_this());
    const bool wasActive = go->activeInHierarchy();
    std::vector<GameObject*> all;
    go->ForEachInTree([&](GameObject* g) { all.push_back(g); });
    // All are flagged before the first hook, so a hook that destroys one of these objects again
    // returns at the top of this function.
    for (GameObject* g : all) g->destroying_ = true;
    // 1. OnDisable where it was enabled, parents first.
    if (wasActive) {
        // Components on inactive children are listed too, but DeactivateComponent ignores those
        // that never had OnEnable.
        for (auto& c : ComponentsOf(all)) DeactivateComponent(c.get());
    }
    // 2. Children before parents: routines stop, OnDestroy, handles read null.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        GameObject* g = *it;
        for (auto& c : ComponentsOf({g})) {
            c->StopAllCoroutines();
            if (c->awake_) Invoke(*c, "OnDestroy", [&c] { c->OnDestroy(); });
            ObjectAccess::MarkDestroyed(*c);
        }
        ObjectAccess::MarkDestroyed(*g);
    }
    // 3. Out of the tree; the memory goes at the end of the frame.
    if (GameObject* parent = go->parent_) {
        std::erase(parent->children_, keep);
    } else if (Scene* scene = go->scene_) {
        std::erase(scene->roots_, keep);
    }
    go->parent_ = nullptr;
    go->scene_ = nullptr;
    // Burying the top object is enough, since its children_ list still owns the descendants.
    Bury(keep);
}

void Lifecycle::DestroyLater(Object* obj, double delay) {
    if (!obj || obj->IsDestroyed()) return;
    // A negative delay counts as 0, so the object is due at the next ProcessDestroys.
    Pending().push_back({obj->weak_from_this(), Time::time() + std::max(0.0, delay)});
}

void Lifecycle::ProcessDestroys() {
    const double now = Time::time();
    std::vector<std::shared_ptr<Object>> due;
    std::erase_if(Pending(), [&](const PendingDestroy& p) {
        auto obj = p.obj.lock();
        if (!obj || obj->IsDestroyed()) return true;
        // The slack absorbs rounding: a due time of 0.1 + 0.2 is slightly above 0.3, yet counts as
        // reached when now is 0.3.
        if (p.due > now + 1e-9) return false;
        due.push_back(std::move(obj));
        return true;
    });
    // Destroyed only after the scan, because an OnDestroy may call DestroyLater and add to the
    // list that was being erased from.
    for (auto& obj : due) Object::DestroyImmediate(obj.get());
    FreeBuried();
}

void Lifecycle::Bury(std::shared_ptr<Object> obj) { Buried().push_back(std::move(obj)); }

void Lifecycle::FreeBuried() {
    // Freeing may run destructors that bury more (a component holding objects): loop.
    while (!Buried().empty()) {
        // The list is emptied before the batch is freed, so destructors can add to it safely for
        // the next turn.
        auto batch = std::move(Buried());
        Buried().clear();
        batch.clear();
    }
}

void Lifecycle::RunStarts() {
    // Components added by a Start get theirs in the same pass, as they would before their
    // first Update; the bound stops a Start that adds a component every time.
    for (int round = 0; round < 64; ++round) {
        bool any = false;
        for (auto& c : ActiveComponents()) {
            // A disabled component is passed over with started_ still false, so it gets Start in a
            // later pass once enabled.
            if (c->started_ || !Runnable(*c)) continue;
            any = true;
            c->started_ = true;
            Invoke(*c, "Start", [&c] { c->Start(); });
        }
        if (!any) return;
    }
}

void Lifecycle::RunFixedUpdate() {
    // The started_ test keeps a component that became active after the last RunStarts waiting
    // until it has had Start.
    for (auto& c : ActiveComponents())
        if (c->started_ && Runnable(*c)) Invoke(*c, "FixedUpdate", [&c] { c->FixedUpdate(); });
}

void Lifecycle::RunUpdate() {
    // A component added during this pass is not in the copied list, so its first Update comes in a
    // later pass.
    for (auto& c : ActiveComponents())
        if (c->started_ && Runnable(*c)) Invoke(*c, "Update", [&c] { c->Update(); });
}

void Lifecycle::RunLateUpdate() {
    // The list is built afresh, so objects deactivated during Update are already left out.
    for (auto& c : ActiveComponents())
        if (c->started_ && Runnable(*c)) Invoke(*c, "LateUpdate", [&c] { c->LateUpdate(); });
}

void Lifecycle::Broadcast(const std::function<void(Component&)>& call, std::string_view what) {
    std::vector<GameObject*> objects;
    // Unlike the frame phases, this also reaches inactive objects and disabled components,
    // provided their Awake has run.
    for (GameObject* root : LoadedRoots()) root->ForEachInTree([&](GameObject* g) { objects.push_back(g); });
    for (auto& c : ComponentsOf(objects))
        if (!c->IsDestroyed() && c->awake_) Invoke(*c, what, [&] { call(*c); });
}

void Lifecycle::Reset() {
    // Waiting requests are dropped, not carried out.
    Pending().clear();
    FreeBuried();
}

}  // namespace engine::detail
