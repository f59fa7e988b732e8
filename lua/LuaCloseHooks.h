#pragma once
// Work to run when a Lua state closes (its environment is disposed, as on a restart after a hot
// update): engine objects that hold a script's functions (tweens, clip events, director
// listeners) let go of them then, instead of failing on every later call. The hooks live in a
// userdata of the state's registry whose finaliser runs them during the close, in the order
// added; the state takes no calls by then, so a hook must not call into Lua.
#include <functional>

struct lua_State;

namespace binding {
class LuaFunction;
}

// Adds a hook to L's state. The caller holds the environment's lock.
void AtLuaClose(lua_State* L, std::function<void()> hook);
// Adds a hook to the state of a script function's environment; nothing when it is gone.
void AtLuaClose(const binding::LuaFunction& fn, std::function<void()> hook);
