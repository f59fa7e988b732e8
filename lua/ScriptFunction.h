#pragma once
// ScriptFunction<R(A...)>: a Lua function taken as a C++ callable that remembers its script
// environment, for engine objects that keep a script's function longer than the call (tween
// callbacks, clip events, director listeners). The owner is the environment's core, the key
// those objects are dropped by when the environment is disposed (lua/LuaCloseHooks.h). Once
// the environment is gone a call does nothing and returns a default value (the object holding
// it is about to be dropped), instead of failing on every call. nil reads as an empty function.
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "binding/Callbacks.h"
#include "binding/LuaFunction.h"

template <class Sig>
struct ScriptFunction;

template <class R, class... A>
struct ScriptFunction<R(A...)> {
    std::function<R(A...)> fn;
    std::shared_ptr<binding::LuaFunction> source;

    explicit operator bool() const { return static_cast<bool>(fn); }
    // The environment's core the function belongs to (null for an empty function).
    const void* owner() const {
        auto core = source ? source->Core() : nullptr;
        return core.get();
    }
};

template <class R, class... A>
struct binding::Convert<ScriptFunction<R(A...)>> {
    static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx) || lua_isfunction(L, idx); }
    static ScriptFunction<R(A...)> Get(lua_State* L, int idx) {
        std::shared_ptr<LuaFunction> source = detail::TakeLuaFunction(L, idx);
        if (!source) return {};
        auto fn = [source](A... args) -> R {
            if (!source->IsAlive()) {
                if constexpr (std::is_void_v<R>) {
                    return;
                } else {
                    return R{};
                }
            }
            return source->Call<R>(std::forward<A>(args)...);
        };
        return {std::move(fn), source};
    }
};
