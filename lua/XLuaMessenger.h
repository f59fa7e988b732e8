#pragma once
// XLuaMessenger: the Lua-facing front of the messaging hub. Lua registers a listener type per
// event name in MessageNameTypeMap, wraps its functions into listeners of that type
// (CreateDelegate) and broadcasts Lua values, which are converted to the listener's argument
// types first (CastType: a Lua 3.0 reaches an integer listener as 3). Main thread only.
#include <map>
#include <memory>
#include <string>

#include <lua.hpp>

#include "binding/TypeRef.h"
#include "lua/Delegate.h"

class XLuaMessenger {
public:
    static std::map<std::string, binding::TypeRef> MessageNameTypeMap;

    // Lua stack forms (the registration publishes them as static functions).
    // CreateDelegate(eventType, func) -> listener or nil
    static int CreateDelegate(lua_State* L);
    // Broadcast(eventType, arg1 [, arg2 [, arg3]])
    static int Broadcast(lua_State* L);
    // CastType(type, value) -> value converted to a basic type, or the value unchanged
    static int CastType(lua_State* L);

    static void AddListener(const std::string& eventType, const std::shared_ptr<lua_host::Delegate>& handler);
    static void RemoveListener(const std::string& eventType, const std::shared_ptr<lua_host::Delegate>& handler);

    // Replaces the value at idx of L by its conversion to `type`; false (and the value left as it
    // was) when the conversion fails or the type is not a basic one. Logs the failure and, when
    // `failed` is given, sets it.
    static bool CastValue(lua_State* L, const binding::TypeRef& type, int idx, bool* failed = nullptr);
};
