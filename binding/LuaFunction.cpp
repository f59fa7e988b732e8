/*
 * Keeps a Lua function reachable through a registry reference and gives that reference back only
 * while the environment still has its state; the ownership tests go through the weak link to the
 * core.
 */
#include "binding/LuaFunction.h"

namespace binding {

LuaFunction::LuaFunction(const std::shared_ptr<LuaCore>& core, lua_State* L, int idx) : core_(core) {
    // luaL_ref pops what it stores, so a copy is pushed and the caller's stack stays as it was.
    lua_pushvalue(L, idx);
    ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
}

LuaFunction::~LuaFunction() {
    auto core = core_.lock();
    if (!core) return;
    std::lock_guard lock(core->mutex);
    if (core->L) luaL_unref(core->L, LUA_REGISTRYINDEX, ref_);
}

bool LuaFunction::IsAlive() const {
    auto core = core_.lock();
    return core && core->L;
}

bool LuaFunction::BelongsTo(const LuaCore* core) const {
    auto mine = core_.lock();
    return mine.get() == core;
}

bool LuaFunction::IsOf(lua_State* L) const {
    auto mine = core_.lock();
    if (!mine || !mine->L || !L) return false;
    LuaEnv* env = LuaEnv::FromState(L);
    // Compares cores rather than states, so a coroutine of the same environment passes: it shares
    // the registry that ref_ indexes.
    return env && env->Core() == mine;
}

bool LuaFunction::PushLocked(lua_State* L) const {
    if (!IsOf(L)) return false;
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
    return true;
}

std::string LuaFunction::ForeignText() { return "the Lua function belongs to another Lua environment"; }

std::string LuaFunction::DisposedText() { return "the Lua function's environment has been disposed"; }

}  // namespace binding
