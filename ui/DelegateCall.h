#pragma once
// Calls a delegate that Lua may have stored in a component, the shell's way: a failure is
// logged with the delegate's name and goes no further, and the component stays alive for the
// call even when the delegate destroys its object.
#include <exception>
#include <string>
#include <utility>

#include "engine/core/Component.h"
#include "engine/runtime/Debug.h"

template <class F, class... A>
void CallDelegate(engine::Component& owner, const char* name, const F& delegate, A&&... args) {
    if (!delegate) return;
    auto keepAlive = owner.weak_from_this().lock();
    try {
        delegate(std::forward<A>(args)...);
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string(owner.TypeName()) + "." + name + ": " + e.what());
    }
}
