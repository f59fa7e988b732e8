#include "binding/Values.h"

#include <string>

namespace binding {

void ThrowConversion(lua_State* L, int idx, const char* expected) {
    throw ConversionError(std::string(expected) + " expected, got " + luaL_typename(L, idx));
}

}  // namespace binding
