#pragma once
// binding::TypeRef: a type as a value, for operations that take a type (adding a component by
// type, creating typed containers and delegates, messenger type maps). Lua passes a class table
// (native.Some.Class), the result of native.typeof(...), an object (its type), or a type name;
// C++ gets the C++ type and the names under which the type is known: the full Lua name and, for
// engine types, the engine type registry's name.
#include <string>
#include <typeindex>

#include <lua.hpp>

#include "binding/Values.h"

namespace binding {

struct TypeRef {
    std::type_index type = typeid(void);  // typeid(void) when only a name is known
    std::string fullName;                 // "AssetBundles.AssetBundleManager"; empty when unregistered
    std::string engineName;               // the engine type registry's name of engine types

    bool IsEmpty() const { return type == typeid(void) && fullName.empty() && engineName.empty(); }
    // The name to look the type up by in the engine's type registry.
    const std::string& EngineLookupName() const { return engineName.empty() ? fullName : engineName; }

    static TypeRef From(std::type_index type);
    template <class T>
    static TypeRef Of() {
        return From(typeid(T));
    }

    friend bool operator==(const TypeRef& a, const TypeRef& b) {
        if (a.type != typeid(void) || b.type != typeid(void)) return a.type == b.type;
        return a.fullName == b.fullName && a.engineName == b.engineName;
    }
};

// native.typeof(class table | type | object | name) -> type.
void PushTypeOfFunction(lua_State* L);

// The registry field holding a table of further members of type values (type:GetField(...)),
// filled by whoever offers them; absent, types have only Name and FullName.
inline constexpr const char* TYPE_METHODS_KEY = "binding.TypeMethods";

template <>
struct Convert<TypeRef> {
    static void Push(lua_State* L, const TypeRef& t);
    static bool Is(lua_State* L, int idx);
    static TypeRef Get(lua_State* L, int idx);
};

}  // namespace binding
