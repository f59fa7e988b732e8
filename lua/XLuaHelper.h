#pragma once
// XLuaHelper: what Lua needs to build typed values: components by type, containers of a given
// element type, listener and action types and delegates bound to named methods. Containers
// travel to Lua as tables (the binding converts lists, arrays and dictionaries by value), so the
// constructors give tables of the right shape. Main thread only.
#include <optional>
#include <string>
#include <vector>

#include <lua.hpp>

#include "binding/TypeRef.h"

namespace engine {
class Component;
class GameObject;
}  // namespace engine

class XLuaHelper {
public:
    static engine::Component* AddMissingComponent(engine::GameObject* go, const binding::TypeRef& cmpType);
    static binding::TypeRef MakeGenericListType(const binding::TypeRef& itemType);
    static binding::TypeRef MakeGenericDictionaryType(const binding::TypeRef& keyType,
                                                      const binding::TypeRef& valueType);
    static binding::TypeRef MakeGenericActionType(const std::optional<std::vector<binding::TypeRef>>& paramTypes);
    static binding::TypeRef MakeGenericCallbackType(const std::optional<std::vector<binding::TypeRef>>& paramTypes);

    // Lua stack forms.
    static int CreateArrayInstance(lua_State* L);       // (itemType, itemCount) -> table of defaults
    static int CreateListInstance(lua_State* L);        // (itemType) -> empty table
    static int CreateDictionaryInstance(lua_State* L);  // (keyType, valueType) -> empty table
    // (type | target, methodName [, paramTypes]) -> function calling that member, nil when absent
    static int CreateActionDelegate(lua_State* L);
    static int CreateCallbackDelegate(lua_State* L);
};
