/*
 * Converts live object trees to Value documents and back, then links the result into a parent or
 * scene. Writing recurses from the root; building first counts the document's objects against the
 * content limit, then makes each node with its components and hands every finished child to the
 * same placing step that callers use for the finished root. Both directions share one depth cap
 * and one set of defaults.
 */
#include "engine/core/ObjectTree.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/assets/ContentLimits.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Debug.h"

namespace engine {

namespace {

Value WriteNode(const GameObject& go, int depth) {
    Value node = Value::MakeMap();
    node.Set("name", go.GetName());
    node.Set("active", go.activeSelf());
    // Tag and layer are written only when they differ from the defaults BuildNode falls back on,
    // so leaving them out loses nothing.
    if (go.tag() != GameObject::UNTAGGED) node.Set("tag", go.tag());
    if (go.layer() != 0) node.Set("layer", go.layer());
    Value& comps = node.Set("components", Value::MakeArray());
    for (Component* c : go.components()) {
        Value entry = Value::MakeMap();
        entry.Set("type", c->TypeName());
        if (!c->enabled()) entry.Set("enabled", false);
        // The component's fields go into the same map as "type" and "enabled", so those keys are
        // shared with whatever Serialize writes.
        c->Serialize(entry);
        comps.Push(std::move(entry));
    }
    // The root is depth 0, so the deepest level written is 255; children below it are dropped
    // without a message, and BuildNode never meets a level it would refuse.
    if (go.childCount() > 0 && depth + 1 < ObjectTree::MAX_DEPTH) {
        Value& kids = node.Set("children", Value::MakeArray());
        for (GameObject* child : go.children())
            if (!child->IsDestroyed()) kids.Push(WriteNode(*child, depth + 1));
    }
    return node;
}

void AddComponentFrom(GameObject& go, const Value& entry, std::string_view where) {
    std::string type = entry.GetString("type");
    if (type.empty()) {
        Debug::LogError(std::string(where) + ": component of " + go.GetName() + " without a type");
        return;
    }
    const TypeInfo* info = TypeRegistry::Find(type);
    // The name must be registered, creatable and derived from Component; an entry that fails is
    // logged and skipped while the rest of the object is still built.
    if (!info || !info->create || !info->IsA(TypeOf<Component>())) {
        Debug::LogError(std::string(where) + ": unknown component type " + type + " on " + go.GetName());
        return;
    }
    auto component = std::dynamic_pointer_cast<Component>(info->create());
    if (!component) return;
    component->SetEnabled(entry.GetBool("enabled", true));
    // Fields are read into the component AttachComponent returns, not the one created here; a null
    // return means it was refused and its fields are dropped.
    Component* placed = go.AttachComponent(component);
    // A Transform entry lands on the object's own transform.
    if (placed) placed->Deserialize(entry);
}

std::shared_ptr<GameObject> BuildNode(const Value& node, std::string_view where, int depth) {
    if (!node.IsMap()) {
        Debug::LogError(std::string(where) + ": an object entry is not a map");
        return nullptr;
    }
    if (depth >= ObjectTree::MAX_DEPTH) {
        Debug::LogError(std::string(where) + ": objects nested too deeply");
        return nullptr;
    }
    auto go = std::make_shared<GameObject>(node.GetString("name", "GameObject"));
    // Attached before the listed components, so the object has a transform even when no entry
    // names one.
    go->AttachComponent(std::make_shared<Transform>());
    go->SetActive(node.GetBool("active", true));
    go->SetTag(node.GetString("tag", GameObject::UNTAGGED));
    go->SetLayer(static_cast<int>(node.GetInt("layer", 0)));
    const Value& comps = node.Get("components");
    for (std::size_t i = 0; i < comps.Size(); ++i) AddComponentFrom(*go, comps.At(i), where);
    const Value& kids = node.Get("children");
    for (std::size_t i = 0; i < kids.Size(); ++i) {
        // A child that fails to build is left out; its siblings and parent remain.
        if (auto child = BuildNode(kids.At(i), where, depth + 1)) ObjectTree::Place(std::move(child), go.get());
    }
    return go;
}

}  // namespace

Value ObjectTree::Write(const GameObject& root) { return WriteNode(root, 0); }

// Walks with its own stack and skips the same nodes BuildNode refuses. With limit 2 and five
// objects, it stops once count is 3, enough to show the excess.
std::uint64_t ObjectTree::CountObjects(const Value& node, std::uint64_t limit) {
    std::uint64_t count = 0;
    std::vector<std::pair<const Value*, int>> pending = {{&node, 0}};
    while (!pending.empty() && count <= limit) {
        const auto [next, depth] = pending.back();
        pending.pop_back();
        if (!next->IsMap() || depth >= MAX_DEPTH) continue;
        ++count;
        const Value& kids = next->Get("children");
        for (std::size_t i = 0; i < kids.Size(); ++i) pending.emplace_back(&kids.At(i), depth + 1);
    }
    return count;
}

std::shared_ptr<GameObject> ObjectTree::Build(const Value& node, std::string_view where) {
    // Must precede BuildNode, which looks component types up by name in the registry.
    RegisterCoreTypes();
    const std::uint64_t limit = ContentLimits::Current().maxTemplateObjects;
    if (CountObjects(node, limit) > limit) {
        Debug::LogError(
            std::string(where) + ": more than " + std::to_string(limit) +
            " objects in one tree (the limit of app.json \"content\".\"maxTemplateObjects\"); nothing is built");
        return nullptr;
    }
    return BuildNode(node, where, 0);
}

GameObject* ObjectTree::Place(std::shared_ptr<GameObject> root, GameObject* parent, Scene* scene) {
    if (!root) return nullptr;
    GameObject* raw = root.get();
    // A live parent takes precedence over `scene`; a destroyed one is ignored and the object
    // becomes a root.
    if (parent && !parent->IsDestroyed()) {
        parent->children_.push_back(std::move(root));
        raw->parent_ = parent;
    } else {
        Scene* target = scene ? scene : SceneManager::GetActiveScene();
        target->roots_.push_back(std::move(root));
        raw->scene_ = target;
    }
    if (Transform* t = raw->transform()) t->MarkWorldDirty();
    // Runs after linking, because activity in the hierarchy depends on the parents.
    if (raw->activeInHierarchy()) detail::Lifecycle::ActivationChanged(raw, true);
    return raw;
}

}  // namespace engine
