#pragma once
// Evaluates a Lua expression in an environment and gives its tostring, or "<error> message".
// Header-only: only the tests that link the binding layer include it.
#include <mutex>
#include <string>

#include <lua.hpp>

#include "binding/LuaEnv.h"
#include "binding/LuaStack.h"

namespace testsupport {

inline std::string EvalLua(binding::LuaEnv* env, const std::string& expression) {
    if (!env) return "<no environment>";
    std::lock_guard lock(env->Mutex());
    lua_State* L = env->L();
    binding::StackGuard guard(L);
    if (luaL_dostring(L, ("return tostring(" + expression + ")").c_str()) != LUA_OK) {
        return "<error> " + std::string(lua_tostring(L, -1));
    }
    return lua_tostring(L, -1);
}

}  // namespace testsupport
