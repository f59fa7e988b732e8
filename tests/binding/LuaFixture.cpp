/*
 * Runs script text in the fixture's environment and reports an unexpected outcome as a non-fatal
 * test failure, passing expression results through the global __result.
 */
#include "tests/binding/LuaFixture.h"

#include <lua.hpp>

namespace bindingtest {

void LuaFixture::Run(const std::string& text) {
    std::string err;
    EXPECT_TRUE(env.DoString(text, "test", &err)) << text << "\n" << err;
}

std::string LuaFixture::RunError(const std::string& text) {
    std::string err;
    EXPECT_FALSE(env.DoString(text, "test", &err)) << "no error from: " << text;
    return err;
}

std::string LuaFixture::Eval(const std::string& expression) {
    std::string err;
    if (!env.DoString("__result = tostring(" + expression + ")", "eval", &err)) {
        ADD_FAILURE() << expression << "\n" << err;
        return "<error>";
    }
    lua_State* L = env.L();
    lua_getglobal(L, "__result");
    // The text is copied before the pop, because Lua may free the string once it leaves the stack.
    std::string out = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return out;
}

}  // namespace bindingtest
