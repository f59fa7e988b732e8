#pragma once
// engine::GameObject: a scene object. It has a name, an active flag, a parent and children and a
// list of components, the first of which is always its Transform (or RectTransform). Root
// objects are owned by their scene, children by their parent, components by their object;
// everyone else holds raw pointers for the moment or Ref<GameObject> to keep.
// Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Value.h"

namespace engine {

class Component;
class Scene;
class Transform;
namespace detail {
class Lifecycle;
}

class GameObject : public Object {
    ENGINE_TYPE(GameObject, Object)
public:
    // Creates an active object under `parent`, or at the root of the active scene.
    static GameObject* Create(std::string name, GameObject* parent = nullptr);

    // "UIRoot/LaunchLayer": a path from a root object of any loaded scene (a leading '/' is
    // allowed); a name without '/' matches any object. Active objects only; null when none.
    static GameObject* Find(std::string_view nameOrPath);

    // Every active object with the tag, in the order Find visits them; the first one.
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
    static GameObject* FindWithTag(std::string_view tag);

    explicit GameObject(std::string name);
    ~GameObject() override;

    // Tags and layers: a label scripts find objects by ("Untagged" by default), and the layer
    // (0..31) cameras select objects by through their culling mask.
    static constexpr const char* UNTAGGED = "Untagged";
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = tag.empty() ? UNTAGGED : std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    // Out of 0..31 is refused (logged).
    void SetLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    GameObject* parent() const { return parent_; }
    GameObject* root();
    // Moves the object under another parent (null: root of the parent's scene, or of its own
    // scene). Refused (false, logged) when the new parent is the object or one of its children.
    bool SetParent(GameObject* newParent);
    std::size_t childCount() const { return children_.size(); }
    GameObject* GetChild(std::size_t index) const;
    std::vector<GameObject*> children() const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(-1); }
    // A path relative to this object ("Panel/Title"), inactive children included.
    GameObject* FindChild(std::string_view path) const;
    // The scene the object's root belongs to (null while it is being built).
    Scene* scene() const;

    Transform* transform() const;

    template <class T>
    T* AddComponent();
    // By registry name: null (and an error logged) when the name is unknown or not a component.
    Component* AddComponent(std::string_view typeName);
    template <class T>
    T* GetComponent() const;
    Component* GetComponent(std::string_view typeName) const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    std::vector<Component*> components() const;
    // The same lookups by registry type name (a component of the type or of a type derived
    // from it). InChildren starts with the object itself, InParent too.
    std::vector<Component*> GetComponents(std::string_view typeName) const;
    Component* GetComponentInChildren(std::string_view typeName, bool includeInactive = false) const;
    std::vector<Component*> GetComponentsInChildren(std::string_view typeName, bool includeInactive = false) const;
    Component* GetComponentInParent(std::string_view typeName) const;
    std::vector<Component*> GetComponentsInParent(std::string_view typeName) const;
    // Over the loaded scenes, active objects only unless includeInactive.
    static Component* FindObjectOfType(std::string_view typeName, bool includeInactive = false);
    static std::vector<Component*> FindObjectsOfType(std::string_view typeName, bool includeInactive = false);

    // Calls OnMessage(method, argument) on every component; true when one handled it.
    bool SendMessage(std::string_view method, const Value& argument = {});

    // Visits this object and its descendants depth first, parents before children.
    template <class F>
    void ForEachInTree(F&& visit, bool includeInactive = true);

    // Takes ownership of a component built elsewhere (the object tree); a Transform replaces the
    // current one. Returns it, or null when it was refused.
    Component* AttachComponent(std::shared_ptr<Component> component);

private:
    friend class Scene;
    friend class SceneManager;
    friend class ObjectTree;
    friend class detail::Lifecycle;

    bool activeSelf_ = true;
    std::string tag_ = UNTAGGED;
    int layer_ = 0;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;  // set on roots only
    bool destroying_ = false;
    std::vector<std::shared_ptr<GameObject>> children_;
    std::vector<std::shared_ptr<Component>> components_;
};

}  // namespace engine

// Component must be complete for the templates below.
#include "engine/core/Component.h"

namespace engine {

// ---- templates -----------------------------------------------------------------------------

template <class T>
T* GameObject::AddComponent() {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    (void)TypeOf<T>();
    return static_cast<T*>(AttachComponent(std::make_shared<T>()));
}

template <class T>
T* GameObject::GetComponent() const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
    return out;
}

template <class F>
void GameObject::ForEachInTree(F&& visit, bool includeInactive) {
    if (!includeInactive && !activeInHierarchy()) return;
    // Iterative, parents first: deep trees cost no stack.
    std::vector<GameObject*> pending{this};
    while (!pending.empty()) {
        GameObject* go = pending.back();
        pending.pop_back();
        if (!includeInactive && !go->activeSelf_) continue;
        visit(go);
        for (auto it = go->children_.rbegin(); it != go->children_.rend(); ++it) pending.push_back(it->get());
    }
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    const_cast<GameObject*>(this)->ForEachInTree(
        [&](GameObject* go) {
            if (!found) found = go->GetComponent<T>();
        },
        includeInactive);
    return found;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    const_cast<GameObject*>(this)->ForEachInTree(
        [&](GameObject* go) {
            auto part = go->GetComponents<T>();
            out.insert(out.end(), part.begin(), part.end());
        },
        includeInactive);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* go = this; go; go = go->parent_)
        if (T* t = go->GetComponent<T>()) return t;
    return nullptr;
}

namespace detail {
// Every root object of the loaded scenes (the kept-across-loads scene included), in scene order.
std::vector<GameObject*> LoadedRoots();
}  // namespace detail

template <class T>
std::vector<T*> Object::FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    for (GameObject* root : detail::LoadedRoots()) {
        auto part = root->GetComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

template <class T>
T* Object::FindObjectOfType(bool includeInactive) {
    for (GameObject* root : detail::LoadedRoots())
        if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

}  // namespace engine
