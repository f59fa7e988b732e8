#pragma once
// engine::ObjectTemplate: an object template (prefab): a tree of scene objects kept as a Value
// document (see ObjectTree.h), shared by whoever loaded it; Object::Instantiate makes live copies.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Value.h"

namespace engine {

class ObjectTemplate : public Object {
    ENGINE_TYPE(ObjectTemplate, Object)
public:
    ObjectTemplate(std::string name, Value root);

    // Null (and an error logged) when the text is not JSON, not an object tree, or a tree of more
    // objects than app.json's "content"."maxTemplateObjects" (ContentLimits).
    static std::shared_ptr<ObjectTemplate> FromJson(std::string name, std::string_view json);
    // A template from a live object (its current fields).
    static std::shared_ptr<ObjectTemplate> FromObject(const class GameObject& go);

    const Value& root() const { return root_; }

private:
    Value root_;
};

}  // namespace engine
