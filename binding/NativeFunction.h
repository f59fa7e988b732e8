#pragma once
// binding::NativeFunction: a C++ function as Lua sees it. Every C++ function registered for Lua
// (methods, overload sets, property accessors, static members, C++ callables pushed as values)
// is one Lua closure over the same trampoline; its upvalue is a userdata owning the
// NativeFunction, released by __gc.
//
// The trampoline chooses a candidate (overloads: the first whose argument count and Lua types
// fit, exact counts before omitted trailing arguments), runs it in an inner scope that catches
// binding::LuaError, ConversionError and std::exception into "<Class>.<member>: <message>",
// leaves that scope so every C++ object in it is destroyed, and only then raises the Lua error.
#include <functional>
#include <string>
#include <vector>

#include <lua.hpp>

namespace binding {

struct Candidate {
    int arity = 0;          // parameters, the receiver included
    bool receiver = false;  // the first parameter is the object the member is called on
    // Whether the Lua arguments 1..argc fit the parameters (argc may be below arity when the
    // missing parameters accept none).
    bool (*matches)(lua_State* L, int argc) = nullptr;
    std::function<int(lua_State*)> invoke;  // converts, calls, pushes results; returns their count
};

struct NativeFunction {
    std::string name;  // "Class.member"
    std::vector<Candidate> candidates;
};

// Pushes the Lua closure that owns `fn`.
void PushNativeFunction(lua_State* L, NativeFunction fn);

// The native function behind a Lua value, or null when the value is no such closure.
NativeFunction* ToNativeFunction(lua_State* L, int idx);

}  // namespace binding
