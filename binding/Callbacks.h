#pragma once
// Callables across the boundary, both ways.
// - C++ to Lua: a std::function (or Callback/Action) is pushed as a Lua function that calls it
//   through the trampoline; the closure's userdata keeps the callable alive until Lua collects it.
// - Lua to C++: a Lua function read as std::function<R(Args...)> wraps a LuaFunction handle.
//   Calling it takes the environment's lock; a Lua error reaches the C++ caller as
//   binding::LuaError; once the environment is disposed a call throws a LuaError saying so.
//   nil reads as an empty function.
// Callback<...> (listeners, up to three arguments) and Action<...> (up to four) are the
// delegate types of the messaging and helper APIs; each is its own type so a type object can
// name it.
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <lua.hpp>

#include "binding/Invoke.h"
#include "binding/LuaEnv.h"
#include "binding/LuaFunction.h"
#include "binding/Values.h"

namespace binding {

template <class... A>
class Callback : public std::function<void(A...)> {
    static_assert(sizeof...(A) <= 3, "listeners take up to three arguments");

public:
    using std::function<void(A...)>::function;
    Callback() = default;
    Callback(std::function<void(A...)> f) : std::function<void(A...)>(std::move(f)) {}
};

template <class... A>
class Action : public std::function<void(A...)> {
    static_assert(sizeof...(A) <= 4, "actions take up to four arguments");

public:
    using std::function<void(A...)>::function;
    Action() = default;
    Action(std::function<void(A...)> f) : std::function<void(A...)>(std::move(f)) {}
};

namespace detail {
// The Lua function at idx as a shared handle (null for nil).
std::shared_ptr<LuaFunction> TakeLuaFunction(lua_State* L, int idx);
}  // namespace detail

template <class R, class... A>
struct Convert<std::function<R(A...)>> {
    static void Push(lua_State* L, const std::function<R(A...)>& f) {
        if (!f) {
            lua_pushnil(L);
            return;
        }
        PushFunction(L, "function", f);
    }
    static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx) || lua_isfunction(L, idx); }
    static std::function<R(A...)> Get(lua_State* L, int idx) {
        std::shared_ptr<LuaFunction> fn = detail::TakeLuaFunction(L, idx);
        if (!fn) return {};
        return [fn](A... args) -> R { return fn->Call<R>(std::forward<A>(args)...); };
    }
};

template <class... A>
struct Convert<Callback<A...>> {
    using Base = Convert<std::function<void(A...)>>;
    static void Push(lua_State* L, const Callback<A...>& f) { Base::Push(L, f); }
    static bool Is(lua_State* L, int idx) { return Base::Is(L, idx); }
    static Callback<A...> Get(lua_State* L, int idx) { return Callback<A...>(Base::Get(L, idx)); }
};

template <class... A>
struct Convert<Action<A...>> {
    using Base = Convert<std::function<void(A...)>>;
    static void Push(lua_State* L, const Action<A...>& f) { Base::Push(L, f); }
    static bool Is(lua_State* L, int idx) { return Base::Is(L, idx); }
    static Action<A...> Get(lua_State* L, int idx) { return Action<A...>(Base::Get(L, idx)); }
};

// A Lua function kept as is (hook slots, fields holding script functions).
template <>
struct Convert<std::shared_ptr<LuaFunction>> {
    static void Push(lua_State* L, const std::shared_ptr<LuaFunction>& fn);
    static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx) || lua_isfunction(L, idx); }
    static std::shared_ptr<LuaFunction> Get(lua_State* L, int idx) { return detail::TakeLuaFunction(L, idx); }
};

}  // namespace binding
