#include "engine/core/ObjectTemplate.h"

#include "engine/assets/ContentLimits.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectTree.h"
#include "engine/runtime/Debug.h"

namespace engine {

ObjectTemplate::ObjectTemplate(std::string name, Value root) : Object(std::move(name)), root_(std::move(root)) {}

std::shared_ptr<ObjectTemplate> ObjectTemplate::FromJson(std::string name, std::string_view json) {
    Value root;
    std::string error;
    if (!Value::ParseJson(json, root, &error)) {
        Debug::LogError("Object template " + name + ": " + error);
        return nullptr;
    }
    if (!root.IsMap()) {
        Debug::LogError("Object template " + name + ": the document is not an object");
        return nullptr;
    }
    const std::uint64_t limit = ContentLimits::Current().maxTemplateObjects;
    if (ObjectTree::CountObjects(root, limit) > limit) {
        Debug::LogError("Object template " + name + ": more than " + std::to_string(limit) +
                        " objects (the limit of app.json \"content\".\"maxTemplateObjects\")");
        return nullptr;
    }
    return std::make_shared<ObjectTemplate>(std::move(name), std::move(root));
}

std::shared_ptr<ObjectTemplate> ObjectTemplate::FromObject(const GameObject& go) {
    return std::make_shared<ObjectTemplate>(go.GetName(), ObjectTree::Write(go));
}

}  // namespace engine
