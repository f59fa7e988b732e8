#include "engine/core/ObjectTemplate.h"

#include <cstdint>
#include <string>

#include "engine/assets/ContentLimits.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectTree.h"
#include "engine/runtime/Debug.h"

namespace engine {

namespace {
// Where the object limit comes from, for an error that reports it.
std::string LimitNote(const std::string& error) {
    return error.find(" objects in one tree") == std::string::npos
               ? std::string()
               : " (the limit of app.json \"content\".\"maxTemplateObjects\")";
}
}  // namespace

ObjectTemplate::ObjectTemplate(std::string name, Value root) : Object(std::move(name)), root_(std::move(root)) {}

std::shared_ptr<ObjectTemplate> ObjectTemplate::FromJson(std::string name, std::string_view json) {
    // The object limit stops the reading itself: a huge template costs no more than the limit.
    const std::uint64_t limit = ContentLimits::Current().maxTemplateObjects;
    Value root;
    std::string error;
    if (!Value::ParseJson(json, root, &error, limit)) {
        Debug::LogError("Object template " + name + ": " + error + LimitNote(error));
        return nullptr;
    }
    if (!root.IsMap()) {
        Debug::LogError("Object template " + name + ": the document is not an object");
        return nullptr;
    }
    return std::make_shared<ObjectTemplate>(std::move(name), std::move(root));
}

std::shared_ptr<ObjectTemplate> ObjectTemplate::FromObject(const GameObject& go) {
    // Written out now, so later changes to the object do not reach the template.
    return std::make_shared<ObjectTemplate>(go.GetName(), ObjectTree::Write(go));
}

}  // namespace engine
