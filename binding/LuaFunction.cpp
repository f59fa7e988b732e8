#include "binding/LuaFunction.h"

namespace binding {

LuaFunction::LuaFunction(const std::shared_ptr<LuaCore>& core, lua_State* L, int idx) : core_(core) {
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

void LuaFunction::PushLocked(lua_State* L) const { lua_rawgeti(L, LUA_REGISTRYINDEX, ref_); }

std::string LuaFunction::DisposedText() { return "the Lua function's environment has been disposed"; }

}  // namespace binding
