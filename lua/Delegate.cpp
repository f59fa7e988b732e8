/*
 * Wraps Lua functions as messaging listeners. OfLua keeps a handle and the function's address;
 * SameAs compares addresses, while CallFromLua pushes the function through the handle and turns
 * Lua failures into C++ exceptions.
 */
#include "lua/Delegate.h"

#include "binding/LuaStack.h"

namespace lua_host {

std::shared_ptr<Delegate> Delegate::OfLua(ListenerType type, lua_State* L, int idx) {
    if (!lua_isfunction(L, idx)) return nullptr;
    auto d = std::make_shared<Delegate>(std::move(type));
    d->identity_ = lua_topointer(L, idx);
    d->lua_ = binding::Get<std::shared_ptr<binding::LuaFunction>>(L, idx);
    return d;
}

bool Delegate::SameAs(const Delegate& other) const {
    if (this == &other) return true;
    // The handles keep their functions alive, so equal addresses are the same function.
    return lua_ && other.lua_ && identity_ && identity_ == other.identity_;
}

// A C++ listener has no Lua handle, so it is never inert.
bool Delegate::IsInert() const { return lua_ && !lua_->IsAlive(); }

std::string Delegate::ToString() const { return type_.Name(); }

void Delegate::CallFromLua(lua_State* L, int first, int count) const {
    if (native_) {
        fromLua_(L, first, count);
        return;
    }
    if (!lua_) return;
    if (count != static_cast<int>(type_.args.size())) throw binding::LuaError("wrong argument count");
    binding::StackGuard guard(L);
    lua_pushcfunction(L, binding::MessageHandler);
    const int handler = lua_gettop(L);
    if (!lua_->PushLocked(L)) {
        throw binding::LuaError(lua_->IsAlive() ? binding::LuaFunction::ForeignText()
                                                : binding::LuaFunction::DisposedText());
    }
    // Pushes copies, since lua_pcall removes its arguments: first 3 and count 2 copy slots 3 and
    // 4. A negative first would shift with each push.
    for (int i = 0; i < count; ++i) lua_pushvalue(L, first + i);
    if (lua_pcall(L, count, 0, handler) != LUA_OK) throw binding::LuaError(binding::ErrorText(L, -1));
}

}  // namespace lua_host
