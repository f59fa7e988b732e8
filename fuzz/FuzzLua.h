#pragma once
// A Lua state with the pb modules and the test schema, shared by the pb fuzz targets.

#include "modules/pb/PbModule.h"

#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace fuzz {

inline lua_State* PbState() {
    static lua_State* L = [] {
        lua_State* s = luaL_newstate();
        luaL_openlibs(s);
        luaL_requiref(s, "pb", luaopen_pb, 1);
        luaL_requiref(s, "pb.buffer", luaopen_pb_buffer, 0);
        lua_setglobal(s, "buffer");
        luaL_requiref(s, "pb.slice", luaopen_pb_slice, 0);
        lua_setglobal(s, "slice");
        lua_settop(s, 0);
        std::ifstream in(GAMESHELL_SOURCE_DIR "/tests/data/pb/cases.pb", std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const std::string schema = bytes.str();
        lua_pushlstring(s, schema.data(), schema.size());
        lua_setglobal(s, "CASES_PB");
        return s;
    }();
    return L;
}

// Compiles `source` once into a function kept in the registry; pushes it.
inline void PushChunk(lua_State* L, const char* key, const char* source) {
    if (lua_getfield(L, LUA_REGISTRYINDEX, key) == LUA_TFUNCTION) return;
    lua_pop(L, 1);
    if (luaL_loadstring(L, source) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK) {
        std::fprintf(stderr, "fuzz setup: %s\n", lua_tostring(L, -1));
        std::abort();
    }
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, key);
}

}  // namespace fuzz
