#pragma once
// Small helpers around the raw Lua stack used inside the binding layer.
#include <string>

#include <lua.hpp>

namespace binding {

// Restores the stack top when the scope ends, so early returns leave the stack balanced.
class StackGuard {
public:
    explicit StackGuard(lua_State* L) : L_(L), top_(lua_gettop(L)) {}
    ~StackGuard() { lua_settop(L_, top_); }
    StackGuard(const StackGuard&) = delete;
    StackGuard& operator=(const StackGuard&) = delete;

private:
    lua_State* L_;
    int top_;
};

// Message handler for lua_pcall: the error message followed by a traceback.
int MessageHandler(lua_State* L);

// The text of the error value at `idx` (a string, or a value with __tostring, or its type name).
std::string ErrorText(lua_State* L, int idx);

}  // namespace binding
