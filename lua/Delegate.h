#pragma once
// Delegate: one listener of the messaging hub, with its listener type and an identity, so the
// same listener can be removed again. It holds either a C++ callable of the listener type or a
// Lua function (made by XLuaMessenger.CreateDelegate); two delegates of the same Lua function
// are the same listener. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <lua.hpp>

#include "binding/Callbacks.h"
#include "binding/LuaFunction.h"
#include "lua/ListenerType.h"

namespace lua_host {

class Delegate {
public:
    template <class... A>
    static std::shared_ptr<Delegate> Of(binding::Callback<A...> fn) {
        auto d = std::make_shared<Delegate>(ListenerType::OfCallback<A...>());
        auto stored = std::make_shared<binding::Callback<A...>>(std::move(fn));
        d->native_ = stored;
        d->fromLua_ = [stored](lua_State* L, int first, int count) {
            if (count != static_cast<int>(sizeof...(A))) throw binding::LuaError("wrong argument count");
            CallWithLuaArgs<A...>(*stored, L, first, std::index_sequence_for<A...>{});
        };
        return d;
    }
    // The Lua function at idx of L as a listener of `type` (null when the value is no function).
    static std::shared_ptr<Delegate> OfLua(ListenerType type, lua_State* L, int idx);

    explicit Delegate(ListenerType type) : type_(std::move(type)) {}

    const ListenerType& type() const { return type_; }
    bool SameAs(const Delegate& other) const;
    std::string ToString() const;
    // A Lua listener whose environment is disposed: it can never run again.
    bool IsInert() const;

    // Calls with C++ arguments of the listener's own types.
    template <class... A>
    void Call(A&&... args) const {
        if (native_) {
            (*static_cast<binding::Callback<std::remove_cvref_t<A>...>*>(native_.get()))(std::forward<A>(args)...);
        } else if (lua_) {
            lua_->Call<void>(std::forward<A>(args)...);
        }
    }
    // Calls with `count` Lua values of L starting at `first` (the caller holds the lock); a value
    // that does not convert to its argument's type throws.
    void CallFromLua(lua_State* L, int first, int count) const;

private:
    template <class... A, std::size_t... I>
    static void CallWithLuaArgs(const binding::Callback<A...>& fn, [[maybe_unused]] lua_State* L, int first,
                                std::index_sequence<I...>) {
        fn(binding::Get<A>(L, first + static_cast<int>(I))...);
    }

    ListenerType type_;
    std::shared_ptr<void> native_;
    std::function<void(lua_State*, int, int)> fromLua_;
    std::shared_ptr<binding::LuaFunction> lua_;
    const void* identity_ = nullptr;
};

}  // namespace lua_host
