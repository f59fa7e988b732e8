#pragma once
// UiEventHandle<E>: what Lua holds for a control's event (button.onClick, slider.onValueChanged,
// toggle.onValueChanged). It keeps a weak handle to the control, so an event of a destroyed
// control does nothing (logged) instead of touching freed memory, and it adds Lua functions as
// listeners keyed by their identity, so RemoveListener(fn) finds the function added before.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "binding/LuaFunction.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/runtime/Debug.h"

namespace lua_host {

// A Lua function argument with its identity.
struct LuaListener {
    std::uintptr_t key = 0;
    std::shared_ptr<binding::LuaFunction> fn;
};

template <class Control, class Event, class... Args>
class UiEventHandle {
public:
    using Resolve = Event& (Control::*)();
    UiEventHandle(Control* control, Resolve resolve, std::string name)
        : control_(control), resolve_(resolve), name_(std::move(name)) {}

    void AddListener(const LuaListener& l) {
        if (Event* e = Get(); e && l.fn) {
            auto fn = l.fn;
            e->AddListener([fn](Args... args) { fn->Call<void>(args...); }, l.key);
        }
    }
    void RemoveListener(const LuaListener& l) {
        if (Event* e = Get()) e->RemoveListenerByKey(l.key);
    }
    void RemoveAllListeners() {
        if (Event* e = Get()) e->RemoveAllListeners();
    }
    void Invoke(Args... args) {
        if (Event* e = Get()) e->Invoke(args...);
    }
    int GetListenerCount() {
        Event* e = Get();
        return e ? static_cast<int>(e->GetListenerCount()) : 0;
    }

private:
    Event* Get() {
        Control* c = control_.Get();
        if (!c) {
            engine::Debug::LogError(name_ + ": the control is destroyed");
            return nullptr;
        }
        return &(c->*resolve_)();
    }

    engine::Ref<Control> control_;
    Resolve resolve_;
    std::string name_;
};

}  // namespace lua_host

namespace binding {

template <>
struct Convert<lua_host::LuaListener> {
    static void Push(lua_State* L, const lua_host::LuaListener& l) {
        Convert<std::shared_ptr<LuaFunction>>::Push(L, l.fn);
    }
    static bool Is(lua_State* L, int idx) { return lua_isfunction(L, idx); }
    static lua_host::LuaListener Get(lua_State* L, int idx) {
        if (!lua_isfunction(L, idx)) ThrowConversion(L, idx, "function");
        return {reinterpret_cast<std::uintptr_t>(lua_topointer(L, idx)),
                Convert<std::shared_ptr<LuaFunction>>::Get(L, idx)};
    }
};

}  // namespace binding
