/*
 * Keeps the registered types in one list that is searched by name from the front and that
 * registration only appends to. Base links are resolved once, when an entry is added, which is why
 * a base has to be registered before the types derived from it.
 */
#include "engine/core/TypeRegistry.h"

#include <deque>
#include <string>

#include "engine/core/Object.h"
#include "engine/runtime/Debug.h"

namespace engine {

namespace {
// A deque keeps entries at stable addresses: TypeInfo::base points into it.
std::deque<TypeInfo>& Entries() {
    // Built on first use, so registration also works from the initializers of other statics.
    static std::deque<TypeInfo> entries;
    return entries;
}
TypeInfo* FindMutable(std::string_view name) {
    for (auto& e : Entries())
        if (e.name == name) return &e;
    return nullptr;
}
}  // namespace

const TypeInfo& TypeRegistry::Register(std::string_view name, std::string_view baseName,
                                       std::function<std::shared_ptr<Object>()> create) {
    const TypeInfo* base = baseName.empty() ? nullptr : Find(baseName);
    if (!baseName.empty() && !base) {
        // The error does not stop registration: a new entry is still added, with a null base, so
        // IsA matches it only against itself.
        Debug::LogError("TypeRegistry: base type " + std::string(baseName) + " of " + std::string(name) +
                        " is not registered");
    }
    if (TypeInfo* existing = FindMutable(name)) {
        if (existing->base != base)
            Debug::LogWarning("TypeRegistry: type " + std::string(name) + " registered again with another base");
        // A later registration may supply a factory that the entry lacks, but never replaces one.
        if (!existing->create && create) existing->create = std::move(create);
        return *existing;
    }
    Entries().push_back(TypeInfo{std::string(name), base, std::move(create)});
    return Entries().back();
}

const TypeInfo* TypeRegistry::Find(std::string_view name) { return FindMutable(name); }

bool TypeRegistry::IsA(std::string_view name, std::string_view baseName) {
    const TypeInfo* t = Find(name);
    return t && t->IsA(baseName);
}

std::vector<std::string> TypeRegistry::Names() {
    std::vector<std::string> names;
    for (auto& e : Entries()) names.push_back(e.name);
    return names;
}

const TypeInfo* TypeRegistry::TypeOfObject(const Object& obj) { return Find(obj.TypeName()); }

}  // namespace engine
