/*
 * Turns Lua functions into shared handles and pushes handles back, with nil standing for null both
 * ways.
 */
#include "binding/Callbacks.h"

namespace binding {

std::shared_ptr<LuaFunction> detail::TakeLuaFunction(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return nullptr;
    if (!lua_isfunction(L, idx)) ThrowConversion(L, idx, "function");
    LuaEnv* env = LuaEnv::FromState(L);
    if (!env) throw ConversionError("a Lua function can only be kept by a state of a LuaEnv");
    return std::make_shared<LuaFunction>(env->Core(), L, idx);
}

void Convert<std::shared_ptr<LuaFunction>>::Push(lua_State* L, const std::shared_ptr<LuaFunction>& fn) {
    // A null handle, or one whose PushLocked returns false, reaches Lua as nil.
    if (!fn || !fn->PushLocked(L)) lua_pushnil(L);
}

}  // namespace binding
