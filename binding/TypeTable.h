#pragma once
// binding::TypeTable: what the binding layer knows about registered C++ types, process-wide:
// the full Lua name, the engine type-registry name of engine types, and the registered bases
// with the pointer adjustment from the type to each base. Object handles use it to find the
// members of an object's dynamic type and to convert a handle made for one type into a pointer
// to another. Guarded by its own mutex (hooks push objects from the TCP threads too).
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace binding {

class TypeTable {
public:
    using Upcast = void* (*)(void*);

    static void Declare(std::type_index type, std::string fullName, std::string engineName, bool engineObject);
    static void AddBase(std::type_index derived, std::type_index base, Upcast cast);

    static bool IsDeclared(std::type_index type);
    // The type declared under a full name, or under an engine type-registry name.
    static std::optional<std::type_index> FindByName(std::string_view name);
    static std::string FullName(std::type_index type);
    static std::string EngineName(std::type_index type);
    // The full name when declared, else the readable C++ name (for messages).
    static std::string DisplayName(std::type_index type);
    // The direct bases of a type, in the order they were declared.
    static std::vector<std::type_index> Bases(std::type_index type);

    // Converts a pointer to an object of type `from` into a pointer to its `to` part, walking
    // the declared bases; null when `to` is not `from` or one of its bases.
    static void* Cast(void* p, std::type_index from, std::type_index to);
    static bool CanCast(std::type_index from, std::type_index to);
};

}  // namespace binding
