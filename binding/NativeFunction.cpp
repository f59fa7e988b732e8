/*
 * Builds the Lua closures that run C++ callables. PushNativeFunction stores the NativeFunction in
 * a userdata and makes it upvalue 1 of Trampoline. On a call, Choose picks a candidate by argument
 * count and types, and CallLocked runs it and turns a std::exception into a message. Trampoline
 * raises that message only after CallLocked has returned, because lua_error may jump out without
 * running destructors.
 */
#include "binding/NativeFunction.h"

#include <new>
#include <string>

#include "binding/LuaError.h"

namespace binding {

namespace {

const char* const FUNCTION_META = "binding.NativeFunction";

int FunctionGc(lua_State* L) {
    auto* fn = static_cast<NativeFunction*>(luaL_testudata(L, 1, FUNCTION_META));
    if (fn) fn->~NativeFunction();
    return 0;
}

std::string ArgumentTypes(lua_State* L, int argc, int first) {
    std::string out = "(";
    for (int i = first; i <= argc; ++i) {
        if (i > first) out += ", ";
        out += luaL_typename(L, i);
    }
    return out + ")";
}

// A single candidate is refused here only for surplus arguments. Among several, pass 0 wants the
// exact count and pass 1 accepts missing trailing ones: with 2 arguments, matching candidates of
// arity 3 and 2 give the second, though it is listed later.
const Candidate* Choose(lua_State* L, const NativeFunction& fn, std::string& error) {
    const int argc = lua_gettop(L);
    if (fn.candidates.size() == 1) {
        const Candidate& c = fn.candidates.front();
        if (argc > c.arity) {
            // The receiver is left out of both counts: arity 3 with a receiver and 5 stack values
            // reads "expects 2 arguments, got 4".
            const int extra = c.receiver ? 1 : 0;
            error = "expects " + std::to_string(c.arity - extra) + " argument" + (c.arity - extra == 1 ? "" : "s") +
                    ", got " + std::to_string(argc - extra);
            return nullptr;
        }
        return &c;  // the conversions name a wrong argument
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (const Candidate& c : fn.candidates) {
            const bool countFits = pass == 0 ? argc == c.arity : argc < c.arity;
            if (countFits && c.matches(L, argc)) return &c;
        }
    }
    const bool receiver = !fn.candidates.empty() && fn.candidates.front().receiver;
    error = "no overload takes the arguments " + ArgumentTypes(L, argc, receiver ? 2 : 1);
    return nullptr;
}

// The inner scope: every C++ object of the call lives and dies here. Returns the number of
// results, or -1 with the error message on the stack.
int CallLocked(lua_State* L) {
    auto* fn = static_cast<NativeFunction*>(lua_touserdata(L, lua_upvalueindex(1)));
    std::string error;
    try {
        if (const Candidate* c = Choose(L, *fn, error)) return c->invoke(L);
    } catch (const std::exception& e) {  // LuaError and ConversionError included
        error = e.what();
    }
    luaL_where(L, 1);
    lua_pushlstring(L, fn->name.data(), fn->name.size());
    lua_pushliteral(L, ": ");
    lua_pushlstring(L, error.data(), error.size());
    lua_concat(L, 4);
    return -1;
}

int Trampoline(lua_State* L) {
    const int results = CallLocked(L);
    if (results < 0) return lua_error(L);
    return results;
}

}  // namespace

void PushNativeFunction(lua_State* L, NativeFunction fn) {
    void* mem = lua_newuserdatauv(L, sizeof(NativeFunction), 0);
    new (mem) NativeFunction(std::move(fn));
    // True only the first time in a Lua state; the metatable is on the stack either way.
    if (luaL_newmetatable(L, FUNCTION_META)) {
        lua_pushcfunction(L, FunctionGc);
        lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);
    lua_pushcclosure(L, Trampoline, 1);
}

NativeFunction* ToNativeFunction(lua_State* L, int idx) {
    if (lua_tocfunction(L, idx) != Trampoline) return nullptr;
    if (!lua_getupvalue(L, idx, 1)) return nullptr;
    // The closure keeps the userdata alive after the pop, so the result is valid only as long as
    // the closure is.
    auto* fn = static_cast<NativeFunction*>(luaL_testudata(L, -1, FUNCTION_META));
    lua_pop(L, 1);
    return fn;
}

}  // namespace binding
