// Resources from the application's packaged data: Load, LoadAsync with its request, LoadAll of a
// type, UnloadUnusedAssets. A type is given as a class table, a type or a type name.
#include <memory>
#include <string>
#include <vector>

#include "binding/Class.h"
#include "binding/TypeRef.h"
#include "engine/assets/ResourceRequest.h"
#include "engine/assets/Resources.h"
#include "lua/ShellRegistration.h"

namespace {

using engine::Object;
using engine::Resources;

// Gives scripts static loading functions on an empty tag type, which exists just so that the class
// registration has a C++ type to work with. Each of the three loads has a path-only form and a
// form with a type, whose reference goes through TypeName to become the string the engine call
// takes.
struct ResourcesFacade {};

// An empty reference becomes an empty name here, so EngineLookupName is called just for references
// that hold a type.
std::string TypeName(const binding::TypeRef& type) { return type.IsEmpty() ? std::string() : type.EngineLookupName(); }

}  // namespace

void RegisterResourcesClasses(binding::LuaEnv& env) {
    binding::Class<engine::ResourceRequest>(env, "Engine.ResourceRequest")
        .Base<engine::LoadOperation>()
        .Property("asset", [](engine::ResourceRequest& r) { return r.asset(); });
    // UnloadAsset receives a shared_ptr, which keeps the object alive during the call, while the
    // engine function gets the raw pointer.
    binding::Class<ResourcesFacade>(env, "Engine.Resources")
        .StaticMethod(
            "Load", [](const std::string& path) { return Resources::Load(path); },
            [](const std::string& path, const binding::TypeRef& type) { return Resources::Load(path, TypeName(type)); })
        .StaticMethod(
            "LoadAsync", [](const std::string& path) { return Resources::LoadAsync(path); },
            [](const std::string& path, const binding::TypeRef& type) {
                return Resources::LoadAsync(path, TypeName(type));
            })
        .StaticMethod(
            "LoadAll", [](const std::string& path) { return Resources::LoadAll(path); },
            [](const std::string& path, const binding::TypeRef& type) {
                return Resources::LoadAll(path, TypeName(type));
            })
        .StaticMethod("UnloadUnusedAssets", [] { return Resources::UnloadUnusedAssets(); })
        .StaticMethod("UnloadAsset", [](const std::shared_ptr<Object>& asset) { Resources::UnloadAsset(asset.get()); });
}
