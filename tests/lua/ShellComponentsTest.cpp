// The shell's own components as scripts reach them: added by type, and the services' instances.
#include <string>

#include <gtest/gtest.h>

#include "lua/XLuaManager.h"
#include "tests/lua/LuaHostFixture.h"

namespace {

class ShellComponentsTest : public luatest::LuaHostFixture {};

TEST_F(ShellComponentsTest, EveryRegisteredShellComponentCanBeAddedByType) {
    // Each type is asked for twice: the first call must give a live component and the second must
    // give that same one back. A name therefore reads true only when a repeated call reuses what
    // is there instead of adding a duplicate.
    host()->SafeDoString(R"(
        local go = native.Engine.GameObject.Create('Probe')
        added = {}
        for _, name in ipairs{'CoroutineRunner', 'GameUtility'} do
          local first = go:AddMissingComponent(name)
          local again = go:AddMissingComponent(name)
          added[#added + 1] = name .. '=' .. tostring(not native.IsNull(first) and first == again)
        end
        added = table.concat(added, ' ')
    )");
    EXPECT_EQ(Eval("added"), "CoroutineRunner=true GameUtility=true");
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(ShellComponentsTest, TheFileServiceInstanceOffersItsScreenshotOperations) {
    EXPECT_EQ(Eval("not native.IsNull(native.GameUtility.Instance)"), "true");
    // Reading the type of the member proves it is bound without calling it, so no screenshot is
    // taken here.
    EXPECT_EQ(Eval("type(native.GameUtility.Instance.GetScreenShotPath)"), "function");
    EXPECT_EQ(Eval("type(native.GameUtility.Instance.CaptureScreen)"), "function");
}

}  // namespace
