#pragma once
// XLuaHelper: what Lua needs to build typed values: components by type, the types of containers
// of a given element type, listener and action types and delegates bound to named methods. The
// container constructors (CreateArrayInstance, CreateListInstance, CreateDictionaryInstance) make
// the runtime's container objects and are registered with them (lua/RuntimeRegistration.cpp).
// Main thread only.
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
    // (type | target, methodName [, paramTypes]) -> function calling that member, nil when absent
    static int CreateActionDelegate(lua_State* L);
    static int CreateCallbackDelegate(lua_State* L);
};
