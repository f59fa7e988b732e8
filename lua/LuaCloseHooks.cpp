#include "lua/LuaCloseHooks.h"

#include <exception>
#include <memory>
#include <new>
#include <vector>

#include <lua.hpp>

#include "binding/LuaFunction.h"
#include "engine/runtime/Debug.h"

namespace {

constexpr const char* REGISTRY_KEY = "gameshell.closeHooks";

using Hooks = std::vector<std::function<void()>>;

int RunHooks(lua_State* L) {
    auto* hooks = static_cast<Hooks*>(lua_touserdata(L, 1));
    Hooks pending;
    pending.swap(*hooks);
    for (auto& hook : pending) {
        try {
            hook();
        } catch (const std::exception& e) {
            engine::Debug::LogError(std::string("Lua close hook failed: ") + e.what());
        }
    }
    hooks->~Hooks();
    return 0;
}

Hooks& HooksOf(lua_State* L) {
    if (lua_getfield(L, LUA_REGISTRYINDEX, REGISTRY_KEY) == LUA_TUSERDATA) {
        auto* hooks = static_cast<Hooks*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        return *hooks;
    }
    lua_pop(L, 1);
    auto* hooks = new (lua_newuserdatauv(L, sizeof(Hooks), 0)) Hooks();
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, RunHooks);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_setfield(L, LUA_REGISTRYINDEX, REGISTRY_KEY);
    return *hooks;
}

}  // namespace

void AtLuaClose(lua_State* L, std::function<void()> hook) {
    if (L && hook) HooksOf(L).push_back(std::move(hook));
}

void AtLuaClose(const binding::LuaFunction& fn, std::function<void()> hook) {
    auto core = fn.Core();
    if (!core) return;
    std::lock_guard lock(core->mutex);
    if (core->L) AtLuaClose(core->L, std::move(hook));
}
