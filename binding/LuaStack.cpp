/*
 * Turns a Lua error value into readable text, either inside lua_pcall with a traceback or
 * afterwards as a std::string for C++ code.
 */
#include "binding/LuaStack.h"

namespace binding {

int MessageHandler(lua_State* L) {
    const char* msg = lua_tostring(L, 1);
    if (!msg) {
        if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) {
            msg = lua_tostring(L, -1);
        } else {
            msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
        }
    }
    // Level 1 leaves this handler itself out of the trace.
    luaL_traceback(L, L, msg, 1);
    return 1;
}

std::string ErrorText(lua_State* L, int idx) {
    size_t len = 0;
    if (const char* s = lua_tolstring(L, idx, &len)) return std::string(s, len);
    return std::string("(error object is a ") + luaL_typename(L, idx) + " value)";
}

}  // namespace binding
