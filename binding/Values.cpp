/*
 * Builds the ConversionError messages for Lua values of the wrong type or range.
 */
#include "binding/Values.h"

#include <cstdio>
#include <string>

namespace binding {

void ThrowConversion(lua_State* L, int idx, const char* expected) {
    throw ConversionError(std::string(expected) + " expected, got " + luaL_typename(L, idx));
}

void ThrowRange(lua_State* L, int idx, long double min, long double max) {
    char text[160];
    std::snprintf(text, sizeof text, "number %s out of range [%.0Lf, %.0Lf]", luaL_tolstring(L, idx, nullptr), min,
                  max);
    // luaL_tolstring pushed its result; popping it before snprintf had read it could free the
    // text.
    lua_pop(L, 1);
    throw ConversionError(text);
}

}  // namespace binding
