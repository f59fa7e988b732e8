#pragma once
// engine::ObjectTree: scene objects <-> Value trees, the form shared by scene documents, object
// templates and Instantiate:
//   { "name": "Dialog", "active": true,
//     "components": [ { "type": "RectTransform", "enabled": true, <fields> }, ... ],
//     "children": [ ... ] }
// Main thread only.
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/core/Value.h"

namespace engine {

class GameObject;

class ObjectTree {
public:
    // Objects nested deeper than this are refused when a tree is built from a document.
    static constexpr int MAX_DEPTH = 256;

    static Value Write(const GameObject& root);
    // Builds a tree outside any scene (nothing awake yet); null when the node is not an object,
    // or when the tree holds more objects than app.json's "content"."maxTemplateObjects"
    // (ContentLimits; checked before any object is made). Unknown component types are logged and
    // skipped. `where` names the document in messages.
    static std::shared_ptr<GameObject> Build(const Value& node, std::string_view where);
    // The objects Build would make of a node (the maps within MAX_DEPTH), counted no further than
    // one past `limit`.
    static std::uint64_t CountObjects(const Value& node, std::uint64_t limit);
    // Places a built tree under `parent` or at the root of `scene` (the active one when null);
    // its components wake up now. Returns the placed root.
    static GameObject* Place(std::shared_ptr<GameObject> root, GameObject* parent, class Scene* scene = nullptr);
};

}  // namespace engine
