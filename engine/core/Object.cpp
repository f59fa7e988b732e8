/*
 * Gives engine objects their id and their destroyed flag, and picks the way an object dies by its
 * runtime type. Scene objects and components go through Lifecycle; other objects are marked on the
 * spot. Both Instantiate overloads reduce their source to a Value tree, which is then renamed,
 * built and placed by one shared helper.
 */
#include "engine/core/Object.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/core/ObjectTree.h"
#include "engine/core/SceneManager.h"

namespace engine {

namespace {
// Relaxed increments are enough here: ids need to be distinct, not to order other memory.
std::atomic<std::int64_t> nextInstanceId{1};

GameObject* InstantiateFrom(Value tree, GameObject* parent, std::string_view where) {
    // The tree is taken by value, so a template's own document keeps its name. Copying
    // "Dialog(Clone)" gives "Dialog(Clone)(Clone)".
    tree.Set("name", tree.GetString("name") + "(Clone)");
    return ObjectTree::Place(ObjectTree::Build(tree, where), parent);
}
}  // namespace

Object::Object() : instanceId_(nextInstanceId.fetch_add(1, std::memory_order_relaxed)) {}

Object::Object(std::string name)
    : name_(std::move(name)), instanceId_(nextInstanceId.fetch_add(1, std::memory_order_relaxed)) {}

Object::~Object() = default;

void Object::MarkDestroyed() {
    if (destroyed_) return;
    // Set before the hook, so a nested call from OnObjectDestroyed returns above and teardown runs
    // once.
    destroyed_ = true;
    OnObjectDestroyed();
}

void Object::Destroy(Object* obj, float delay) {
    if (!obj || obj->IsDestroyed()) return;
    if (dynamic_cast<GameObject*>(obj) || dynamic_cast<Component*>(obj)) detail::Lifecycle::DestroyLater(obj, delay);
    else obj->MarkDestroyed();
}

void Object::DestroyImmediate(Object* obj) {
    if (!obj || obj->IsDestroyed()) return;
    if (auto* go = dynamic_cast<GameObject*>(obj)) detail::Lifecycle::DestroyImmediate(go);
    else if (auto* c = dynamic_cast<Component*>(obj)) detail::Lifecycle::DestroyImmediate(c);
    else obj->MarkDestroyed();
}

void Object::DontDestroyOnLoad(Object* obj) {
    GameObject* go = dynamic_cast<GameObject*>(obj);
    if (!go) {
        if (auto* c = dynamic_cast<Component*>(obj)) go = c->gameObject();
    }
    if (!go || go->IsDestroyed()) return;
    // The root is passed because MoveToKeptScene ignores an object that has a parent.
    SceneManager::MoveToKeptScene(go->root());
}

GameObject* Object::Instantiate(const GameObject& original, GameObject* parent) {
    if (original.IsDestroyed()) return nullptr;
    return InstantiateFrom(ObjectTree::Write(original), parent, original.GetName());
}

GameObject* Object::Instantiate(const ObjectTemplate& original, GameObject* parent) {
    if (original.IsDestroyed()) return nullptr;
    return InstantiateFrom(original.root(), parent, original.GetName());
}

}  // namespace engine
