/*
 * Keeps the scene tree: the links between objects, the components each one holds, and the lookups
 * by name, path, tag and type that walk them. A parent's child list or a scene's root list owns an
 * object through shared pointers, while parent_ and the pointers handed out are plain. A placed
 * object has either a parent or, as a root, a scene, and its activity is worked out by climbing
 * those links. Calls that change a link or an active flag compare activity before and after, and
 * pass a difference on to detail::Lifecycle.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/CoreTypes.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/ObjectAccess.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Debug.h"

namespace engine {

namespace {

// Empty parts are dropped, so "a//b/" gives "a" and "b". The parts are views into the caller's
// text and must not outlive it.
std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        auto slash = path.find('/');
        auto part = path.substr(0, slash);
        if (!part.empty()) parts.push_back(part);
        // Needed to end the loop: npos + 1 wraps to 0, and nothing would be removed from the path.
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

// The first child of that name wins, active or not; callers that care about activity check it
// themselves.
GameObject* ChildNamed(const GameObject* go, std::string_view name) {
    for (std::size_t i = 0; i < go->childCount(); ++i)
        if (GameObject* c = go->GetChild(i); c->GetName() == name) return c;
    return nullptr;
}

}  // namespace

GameObject::GameObject(std::string name) : Object(std::move(name)) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    auto go = std::make_shared<GameObject>(std::move(name));
    // The transform goes in while the object has neither parent nor scene and so counts as
    // inactive. Activation is reported once, at the end, when the object has its place in the
    // tree.
    go->AttachComponent(std::make_shared<Transform>());
    GameObject* raw = go.get();
    // A null or destroyed parent makes the object a root of the active scene.
    if (parent && !parent->IsDestroyed()) {
        parent->children_.push_back(go);
        go->parent_ = parent;
    } else {
        Scene* scene = SceneManager::GetActiveScene();
        scene->roots_.push_back(go);
        go->scene_ = scene;
    }
    if (raw->activeInHierarchy()) detail::Lifecycle::ActivationChanged(raw, true);
    return raw;
}

// A bare name is looked for among all active objects, root by root. Any slash makes it a path
// whose first part must name a root, so "/Player" finds only a root called Player.
GameObject* GameObject::Find(std::string_view nameOrPath) {
    auto parts = SplitPath(nameOrPath);
    if (parts.empty()) return nullptr;
    auto roots = detail::LoadedRoots();
    if (nameOrPath.find('/') == std::string_view::npos) {
        GameObject* found = nullptr;
        for (GameObject* root : roots) {
            root->ForEachInTree(
                [&](GameObject* g) {
                    // The visitor cannot stop the walk, so the test on found keeps the first
                    // match.
                    if (!found && g->GetName() == parts[0]) found = g;
                },
                false);
            if (found) return found;
        }
        return nullptr;
    }
    for (GameObject* root : roots) {
        // Roots may share a name, so a path that fails under one is tried under the next.
        if (root->GetName() != parts[0] || !root->activeSelf()) continue;
        GameObject* g = root;
        for (std::size_t i = 1; g && i < parts.size(); ++i) g = ChildNamed(g, parts[i]);
        // The steps down ignore activity, so this one test rejects a target that is inactive or
        // has an inactive ancestor.
        if (g && g->activeInHierarchy()) return g;
    }
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> found;
    for (GameObject* root : detail::LoadedRoots())
        root->ForEachInTree(
            [&](GameObject* g) {
                if (g->CompareTag(tag)) found.push_back(g);
            },
            false);
    return found;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    for (GameObject* root : detail::LoadedRoots()) {
        GameObject* found = nullptr;
        root->ForEachInTree(
            [&](GameObject* g) {
                if (!found && g->CompareTag(tag)) found = g;
            },
            false);
        if (found) return found;
    }
    return nullptr;
}

void GameObject::SetLayer(int layer) {
    // An invalid layer is logged and the old one stays.
    if (layer < 0 || layer > 31) {
        Debug::LogError("A game object's layer must be in 0..31, not " + std::to_string(layer));
        return;
    }
    layer_ = layer;
}

// True when the object and all its ancestors have their own flag set and the topmost one belongs
// to a scene.
bool GameObject::activeInHierarchy() const {
    const GameObject* g = this;
    for (; g->parent_; g = g->parent_)
        if (!g->activeSelf_) return false;
    // A tree not yet placed in a scene (being built) is not active.
    return g->activeSelf_ && g->scene_ && !IsDestroyed();
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active || IsDestroyed()) return;
    const bool before = activeInHierarchy();
    activeSelf_ = active;
    const bool after = activeInHierarchy();
    // Under an inactive parent only the flag changes: activity is false before and after, so
    // nothing is reported.
    if (before != after) detail::Lifecycle::ActivationChanged(this, after);
}

GameObject* GameObject::root() {
    GameObject* g = this;
    while (g->parent_) g = g->parent_;
    return g;
}

// Only the root stores the scene, so the answer comes from the top of the tree; it is null for a
// tree not yet placed.
Scene* GameObject::scene() const {
    const GameObject* g = this;
    while (g->parent_) g = g->parent_;
    return g->scene_;
}

// Moves the object with its whole subtree; a null parent makes it a root. Returns true when the
// object ends up under newParent, including when it was there already.
bool GameObject::SetParent(GameObject* newParent) {
    if (IsDestroyed() || newParent == parent_) return !IsDestroyed();
    if (newParent && newParent->IsDestroyed()) return false;
    // Climbing from the new parent itself catches both self-parenting and a move under a
    // descendant, either of which would close the parent chain into a loop.
    for (GameObject* p = newParent; p; p = p->parent_) {
        if (p == this) {
            Debug::LogError("SetParent: " + GetName() + " cannot go under itself or one of its children");
            return false;
        }
    }
    // Read before the links are cut, since scene() climbs through parent_. An object that leaves
    // its parent thus stays in its own scene.
    Scene* targetScene = newParent ? nullptr : (scene() ? scene() : SceneManager::GetActiveScene());
    const bool before = activeInHierarchy();
    // Holds the object alive between its removal from one list and its insertion into the other.
    auto self = std::static_pointer_cast<GameObject>(shared_from_this());
    if (parent_) std::erase(parent_->children_, self);
    else if (scene_) std::erase(scene_->roots_, self);
    parent_ = newParent;
    scene_ = nullptr;
    if (newParent) {
        newParent->children_.push_back(self);
    } else {
        targetScene->roots_.push_back(self);
        scene_ = targetScene;
    }
    // The world placement depends on the parents above, so anything cached from the old ones is
    // stale.
    if (Transform* t = transform()) t->MarkWorldDirty();
    const bool after = activeInHierarchy();
    if (before != after) detail::Lifecycle::ActivationChanged(this, after);
    return true;
}

GameObject* GameObject::GetChild(std::size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

std::vector<GameObject*> GameObject::children() const {
    std::vector<GameObject*> out;
    out.reserve(children_.size());
    for (auto& c : children_) out.push_back(c.get());
    return out;
}

int GameObject::GetSiblingIndex() const {
    // For an object with neither parent nor scene, its own children stand in as a list it cannot
    // be in, so the result is 0.
    const auto& list = parent_ ? parent_->children_ : (scene_ ? scene_->roots_ : children_);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return 0;
}

// The index counts positions after the object has been taken out: moving A to 1 in A, B, C gives
// B, A, C. A negative or too large index puts it last.
void GameObject::SetSiblingIndex(int index) {
    auto* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
    if (!list) return;
    auto it = std::find_if(list->begin(), list->end(), [this](auto& p) { return p.get() == this; });
    if (it == list->end()) return;
    auto self = std::move(*it);
    list->erase(it);
    std::size_t at = (index < 0 || static_cast<std::size_t>(index) > list->size()) ? list->size() : index;
    list->insert(list->begin() + at, std::move(self));
}

// Follows the path down from this object, through inactive children too. A path with no parts
// returns the object itself.
GameObject* GameObject::FindChild(std::string_view path) const {
    const GameObject* g = this;
    for (auto part : SplitPath(path)) {
        g = ChildNamed(g, part);
        if (!g) return nullptr;
    }
    return const_cast<GameObject*>(g);
}

// Relies on AttachComponent keeping the transform at the front of the list.
Transform* GameObject::transform() const {
    return components_.empty() ? nullptr : dynamic_cast<Transform*>(components_.front().get());
}

// Adds a component and activates it. An object holds one transform, so a second of the same type
// yields the existing one, and a RectTransform replaces a plain Transform in place.
Component* GameObject::AttachComponent(std::shared_ptr<Component> component) {
    if (!component || IsDestroyed()) return nullptr;
    if (auto* t = dynamic_cast<Transform*>(component.get())) {
        Transform* current = transform();
        if (current && current->TypeName() == std::string_view(t->TypeName())) return current;
        if (current) {
            // A RectTransform takes the place of the plain Transform (never the other way).
            if (!dynamic_cast<RectTransform*>(t) || dynamic_cast<RectTransform*>(current)) {
                Debug::LogError(std::string("AddComponent: ") + GetName() + " already has a transform");
                return nullptr;
            }
            t->CopyPlacementFrom(*current);
            // Keeps the replaced transform alive after its slot is overwritten, until it has been
            // deactivated, marked destroyed and passed to Bury.
            auto old = components_.front();
            components_.front() = component;
            component->gameObject_ = std::static_pointer_cast<GameObject>(shared_from_this());
            old->gameObject_.reset();
            detail::Lifecycle::DeactivateComponent(old.get());
            ObjectAccess::MarkDestroyed(*old);
            detail::Lifecycle::Bury(old);
            detail::Lifecycle::ActivateComponent(component.get());
            return component.get();
        }
        components_.insert(components_.begin(), component);
    } else {
        components_.push_back(component);
    }
    // The back link is set before activation, so hooks run there can reach their object.
    component->gameObject_ = std::static_pointer_cast<GameObject>(weak_from_this().lock());
    detail::Lifecycle::ActivateComponent(component.get());
    return component.get();
}

Component* GameObject::AddComponent(std::string_view typeName) {
    // Makes the core types known even if nothing has registered them yet; repeating the call is
    // harmless.
    RegisterCoreTypes();
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!type || !type->IsA(TypeOf<Component>()) || !type->create) {
        Debug::LogError("AddComponent: unknown component type " + std::string(typeName));
        return nullptr;
    }
    auto obj = type->create();
    auto component = std::dynamic_pointer_cast<Component>(obj);
    if (!component) {
        Debug::LogError("AddComponent: type " + std::string(typeName) + " does not make a component");
        return nullptr;
    }
    return AttachComponent(std::move(component));
}

Component* GameObject::GetComponent(std::string_view typeName) const {
    for (auto& c : components_) {
        if (c->IsDestroyed()) continue;
        const TypeInfo* t = TypeRegistry::TypeOfObject(*c);
        // A registered type also matches by its base types' names; an unregistered one matches
        // only its exact own name.
        if (t ? t->IsA(typeName) : typeName == c->TypeName()) return c.get();
    }
    return nullptr;
}

namespace {

bool IsOfType(const Component& c, std::string_view typeName) {
    if (c.IsDestroyed()) return false;
    const TypeInfo* t = TypeRegistry::TypeOfObject(c);
    return t ? t->IsA(typeName) : typeName == c.TypeName();
}

}  // namespace

std::vector<Component*> GameObject::GetComponents(std::string_view typeName) const {
    std::vector<Component*> out;
    for (auto& c : components_)
        if (IsOfType(*c, typeName)) out.push_back(c.get());
    return out;
}

Component* GameObject::GetComponentInChildren(std::string_view typeName, bool includeInactive) const {
    Component* found = nullptr;
    const_cast<GameObject*>(this)->ForEachInTree(
        [&](GameObject* go) {
            if (!found) found = go->GetComponent(typeName);
        },
        includeInactive);
    return found;
}

std::vector<Component*> GameObject::GetComponentsInChildren(std::string_view typeName, bool includeInactive) const {
    std::vector<Component*> out;
    const_cast<GameObject*>(this)->ForEachInTree(
        [&](GameObject* go) {
            auto part = go->GetComponents(typeName);
            out.insert(out.end(), part.begin(), part.end());
        },
        includeInactive);
    return out;
}

// The search starts at this object and climbs, so the nearest match wins; activity is not checked.
Component* GameObject::GetComponentInParent(std::string_view typeName) const {
    for (const GameObject* go = this; go; go = go->parent_)
        if (Component* c = go->GetComponent(typeName)) return c;
    return nullptr;
}

std::vector<Component*> GameObject::GetComponentsInParent(std::string_view typeName) const {
    std::vector<Component*> out;
    for (const GameObject* go = this; go; go = go->parent_) {
        auto part = go->GetComponents(typeName);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

Component* GameObject::FindObjectOfType(std::string_view typeName, bool includeInactive) {
    for (GameObject* root : detail::LoadedRoots())
        if (Component* c = root->GetComponentInChildren(typeName, includeInactive)) return c;
    return nullptr;
}

std::vector<Component*> GameObject::FindObjectsOfType(std::string_view typeName, bool includeInactive) {
    std::vector<Component*> out;
    for (GameObject* root : detail::LoadedRoots()) {
        auto part = root->GetComponentsInChildren(typeName, includeInactive);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// Returns a separate list without the destroyed components, so callers can loop over it while the
// object's own list changes.
std::vector<Component*> GameObject::components() const {
    std::vector<Component*> out;
    for (auto& c : components_)
        if (!c->IsDestroyed()) out.push_back(c.get());
    return out;
}

bool GameObject::SendMessage(std::string_view method, const Value& argument) {
    bool handled = false;
    for (Component* c : components()) {
        // Keeps the component alive until its handler returns, even if the handler removes it.
        auto keep = c->shared_from_this();
        // OnMessage stands before the "or", so later components still get the message once one has
        // handled it.
        detail::Lifecycle::Invoke(*c, method, [&] { handled = c->OnMessage(method, argument) || handled; });
    }
    return handled;
}

}  // namespace engine
