/*
 * Converts bytes to hex text and back, building each result in a Lua buffer and leaving it as one
 * string on the stack.
 */
#include "modules/pb/PbText.h"

#include <lua.hpp>

namespace modules::pb {

void PushHex(lua_State* L, std::string_view bytes) {
    if (bytes.empty()) {
        lua_pushliteral(L, "");
        return;
    }
    luaL_Buffer b;
    // The first pair has no space before it, so two bytes use 5 of the 6 characters reserved.
    char* out = luaL_buffinitsize(L, &b, bytes.size() * 3);
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::size_t n = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i) out[n++] = ' ';
        // A signed char from 0x80 up would give a negative index.
        const auto c = static_cast<unsigned char>(bytes[i]);
        out[n++] = DIGITS[c >> 4];
        out[n++] = DIGITS[c & 15];
    }
    luaL_pushresultsize(&b, n);
}

void PushFromHex(lua_State* L, std::string_view text) {
    luaL_Buffer b;
    char* out = luaL_buffinitsize(L, &b, text.size() / 2 + 1);
    std::size_t n = 0;
    // A pending digit survives skipped characters: "4 1F" gives 0x41 and drops the F.
    int high = -1;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else continue;
        if (high < 0) {
            high = d;
        } else {
            out[n++] = static_cast<char>(high << 4 | d);
            high = -1;
        }
    }
    luaL_pushresultsize(&b, n);
}

}  // namespace modules::pb
