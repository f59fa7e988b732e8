#pragma once
// The slow path of a filled hook slot: calls the Lua function with the converted receiver and
// arguments and converts its first result to the operation's result type. Included by every
// source file with hookable operations (after HookSlot.h).
#include "binding/HookSlot.h"
#include "binding/LuaFunction.h"

namespace binding {

template <class R, class... Args>
R CallHook(const LuaFunction& fn, Args&&... args) {
    return fn.Call<R>(std::forward<Args>(args)...);
}

}  // namespace binding
