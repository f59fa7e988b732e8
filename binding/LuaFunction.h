#pragma once
// binding::LuaFunction: a handle to a Lua function kept in the environment's registry. Calls
// take the environment's lock, push converted arguments, and convert the first result. A Lua
// error becomes a binding::LuaError for the caller. Once the environment is disposed the handle
// is inert: calling it throws a LuaError saying so, and releasing it does nothing.
#include <memory>
#include <mutex>
#include <string>

#include <lua.hpp>

#include "binding/LuaEnv.h"
#include "binding/LuaError.h"
#include "binding/LuaStack.h"
#include "binding/Values.h"

namespace binding {

class LuaFunction {
public:
    // Takes the function at `idx` of L's stack (which must belong to the environment of `core`).
    LuaFunction(const std::shared_ptr<LuaCore>& core, lua_State* L, int idx);
    ~LuaFunction();
    LuaFunction(const LuaFunction&) = delete;
    LuaFunction& operator=(const LuaFunction&) = delete;

    bool IsAlive() const;
    bool BelongsTo(const LuaCore* core) const;

    // The core of the function's environment, or null once the environment is gone.
    std::shared_ptr<LuaCore> Core() const { return core_.lock(); }

    template <class R = void, class... Args>
    R Call(Args&&... args) const {
        auto core = core_.lock();
        if (!core) throw LuaError(DisposedText());
        return CallIn<R>(*core, std::forward<Args>(args)...);
    }

    // Call with the function's own core, which the caller keeps alive.
    template <class R = void, class... Args>
    R CallIn(LuaCore& core, Args&&... args) const {
        std::lock_guard lock(core.mutex);
        lua_State* L = core.L;
        if (!L) throw LuaError(DisposedText());
        RunningScope running(core);
        StackGuard guard(L);
        lua_pushcfunction(L, MessageHandler);
        const int handler = lua_gettop(L);
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
        (binding::Push(L, std::forward<Args>(args)), ...);
        if (lua_pcall(L, static_cast<int>(sizeof...(Args)), 1, handler) != LUA_OK) {
            throw LuaError(ErrorText(L, -1));
        }
        if constexpr (!std::is_void_v<R>) {
            return binding::Get<R>(L, -1);
        }
    }

    // Pushes the function onto L (the caller holds the lock) and returns true; pushes nothing
    // and returns false when L is not of the function's own live environment. Rule: a function
    // handle belongs to one environment. Its registry index means nothing in another state, so
    // it is never pushed there.
    bool PushLocked(lua_State* L) const;
    // Whether L belongs to the function's own live environment.
    bool IsOf(lua_State* L) const;

    static std::string DisposedText();
    static std::string ForeignText();

private:
    std::weak_ptr<LuaCore> core_;
    int ref_ = LUA_NOREF;
};

}  // namespace binding
