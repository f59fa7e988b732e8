#pragma once
// How the services' registrations hand positions to Lua: ToScript is the one place that decides.
// Until the engine's vectors are Lua values of their own, a position is a table with the fields
// x and y and, for scripts that read vectors as lists, the same numbers at 1 and 2.
#include <lua.hpp>

#include "binding/Values.h"
#include "engine/core/Vector2.h"

struct ScriptVector2 {
    float x = 0, y = 0;
};

inline ScriptVector2 ToScript(engine::Vector2 v) { return {v.x, v.y}; }

template <>
struct binding::Convert<ScriptVector2> {
    static void Push(lua_State* L, const ScriptVector2& v) {
        lua_createtable(L, 2, 2);
        lua_pushnumber(L, v.x);
        lua_pushvalue(L, -1);
        lua_setfield(L, -3, "x");
        lua_rawseti(L, -2, 1);
        lua_pushnumber(L, v.y);
        lua_pushvalue(L, -1);
        lua_setfield(L, -3, "y");
        lua_rawseti(L, -2, 2);
    }
    static bool Is(lua_State* L, int idx) { return lua_istable(L, idx); }
    // {x = .., y = ..} or {.., ..}.
    static ScriptVector2 Get(lua_State* L, int idx) {
        if (!lua_istable(L, idx)) ThrowConversion(L, idx, "vector");
        idx = lua_absindex(L, idx);
        ScriptVector2 v;
        float* parts[] = {&v.x, &v.y};
        const char* names[] = {"x", "y"};
        for (int i = 0; i < 2; ++i) {
            if (lua_getfield(L, idx, names[i]) == LUA_TNIL) {
                lua_pop(L, 1);
                lua_rawgeti(L, idx, i + 1);
            }
            *parts[i] = static_cast<float>(lua_tonumber(L, -1));
            lua_pop(L, 1);
        }
        return v;
    }
};
