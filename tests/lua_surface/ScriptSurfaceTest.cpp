// The shell's classes as the Lua game reaches them: one script per area checks every member's
// name and kind (operation, static, read, write, read/write) and calls a few, through the same
// runner as `gameshell exec`. A failing script prints every missing or mis-kinded member.
#include <string>

#include <gtest/gtest.h>

#include "binding/LuaEnv.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Engine.h"
#include "launch/chain/GameLaunch.h"
#include "lua/ShellRegistration.h"
#include "tests/support/TempDir.h"
#include "tools/exec/ExecTool.h"
#include "update/AssetbundleUpdater.h"

namespace {

const std::string SCRIPTS = std::string(GAMESHELL_SOURCE_DIR) + "/tests/lua_surface/";

class ScriptSurfaceTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ScriptSurfaceTest, MembersAreRegisteredWithTheirKinds) {
    testsupport::TempDir dir;
    const std::string script = SCRIPTS + GetParam() + ".lua";
    EXPECT_EQ(tools::RunExec({script, dir.str()}), 0) << script;
}

INSTANTIATE_TEST_SUITE_P(Areas, ScriptSurfaceTest,
                         ::testing::Values("bundles", "update", "launch", "host", "net", "channel", "components",
                                           "engine", "runtime", "values"),
                         [](const auto& area) { return std::string(area.param); });

// The application services read the packaged data: the script's resources are put there first.
TEST(ServicesSurfaceTest, ScenesInputAndResourcesAsAGameUsesThem) {
    testsupport::TempDir dir;
    dir.Write("packaged/Resources/Texts/hello.txt", "hello");
    dir.Write("packaged/Resources/Texts/table.bytes", "1,2,3");
    dir.Write("packaged/Resources/Texts/Sub/more.json", "{}");
    dir.Write("packaged/Resources/Prefabs/Coin.prefab", R"({"name": "Coin", "components": []})");
    dir.Write("outside.txt", "not a resource");
    const std::string before = engine::Application::streamingAssetsPath();
    engine::Application::SetStreamingAssetsPath(dir / "packaged");
    EXPECT_EQ(tools::RunExec({SCRIPTS + "services.lua", dir.str()}), 0);
    engine::Application::SetStreamingAssetsPath(before);
}

// The launch chain's components exist only where the chain made them; the script finds them.
TEST(LaunchComponentSurfaceTest, ScriptsReachTheLaunchComponents) {
    engine::Engine::Reset();
    engine::GameObject::Create("GameLaunch")->AddComponent<GameLaunch>();
    engine::GameObject::Create("UILaunch")->AddComponent<AssetbundleUpdater>();
    {
        binding::LuaEnv env;
        RegisterShellClasses(env);
        std::string error;
        EXPECT_TRUE(env.DoString("package.path = '" + SCRIPTS + "?.lua;' .. package.path\nrequire('launch_components')",
                                 "launch_components", &error))
            << error;
        env.Dispose();
    }
    engine::Engine::Reset();
}

}  // namespace
