#pragma once
// A 128-bit content hash travels to and from Lua as its 32-hex text; text that is not a hash
// reads as the all-zero hash.
#include "binding/Values.h"
#include "engine/assets/Hash128.h"

namespace binding {

template <>
struct Convert<engine::Hash128> {
    static void Push(lua_State* L, const engine::Hash128& h) { Convert<std::string>::Push(L, h.ToString()); }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
    static engine::Hash128 Get(lua_State* L, int idx) {
        return engine::Hash128::Parse(Convert<std::string>::Get(L, idx)).value_or(engine::Hash128{});
    }
};

}  // namespace binding
