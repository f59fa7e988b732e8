#pragma once
// engine::TypeInfo: one entry of the runtime type registry: a name, the base type and, for
// concrete types, a factory.
#include <functional>
#include <memory>
#include <string>

namespace engine {

class Object;

struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    std::function<std::shared_ptr<Object>()> create;  // empty for abstract types

    // True when this type is `other` or derives from it.
    bool IsA(const TypeInfo& other) const {
        for (const TypeInfo* t = this; t; t = t->base)
            if (t == &other) return true;
        return false;
    }
    bool IsA(std::string_view otherName) const {
        for (const TypeInfo* t = this; t; t = t->base)
            if (t->name == otherName) return true;
        return false;
    }
};

}  // namespace engine
