// `gameshell exec` over real script files.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "tools/exec/ExecTool.h"

namespace {

class ExecToolTest : public ::testing::Test {
protected:
    // Writing a name again replaces the old text, which lets one test run many scripts as
    // main.lua. The stream is a temporary, so the file is closed before the path is returned.
    std::string Script(const std::string& name, const std::string& text) {
        const std::string path = dir / name;
        std::ofstream(path) << text;
        return path;
    }
    // The script's path comes first and `extra` follows as the script's own arguments. RunExec
    // runs inside the test process and returns the status, so a script's os.exit must end only the
    // script.
    int Exec(const std::string& text, std::vector<std::string> extra = {}) {
        std::vector<std::string> args{Script("main.lua", text)};
        args.insert(args.end(), extra.begin(), extra.end());
        return tools::RunExec(args);
    }

    // The test framework creates a new fixture for each test, so no test finds another's scripts
    // here.
    testsupport::TempDir dir;
};

TEST_F(ExecToolTest, ExitStatusFollowsTheScript) {
    // A script that runs to its end gives 0, and an uncaught error or a syntax error gives 1.
    // Where os.exit(9) follows, a 9 would mean that the earlier exit had been swallowed and the
    // script had carried on.
    struct {
        const char* script;
        int status;
    } cases[] = {
        {"local x = 1", 0},
        {"error('boom')", 1},
        {"os.exit(3)", 3},
        {"os.exit(true)", 0},
        {"os.exit(false)", 1},
        {"this is not lua", 1},
        {"local co = coroutine.wrap(function() os.exit(7) end) co()", 7},
        // Inside a hotfix body the exit crosses the binding's error path, and a pcall around
        // the call must not be able to swallow it.
        {"local P = native.CustomDataStruct.StreamBufferPool\n"
         "native.hotfix(P, 'GetStream', function() os.exit(3) end)\n"
         "P.GetStream(16, true, true) os.exit(9)",
         3},
        {"local P = native.CustomDataStruct.StreamBufferPool\n"
         "native.hotfix(P, 'GetStream', function() os.exit(4) end)\n"
         "pcall(P.GetStream, 16, true, true) os.exit(9)",
         4},
        {"pcall(os.exit, 5) os.exit(9)", 5},
    };
    for (const auto& c : cases) EXPECT_EQ(Exec(c.script), c.status) << c.script;
    // A script that cannot be found counts as a failed one; it goes straight to RunExec because
    // Exec would create the file.
    EXPECT_EQ(tools::RunExec({dir / "missing.lua"}), 1);
}

TEST_F(ExecToolTest, ArgumentsModulesClassesAndTheFrameLoopAreThere) {
    // It has to lie beside main.lua, because the script's own folder is where require is expected
    // to find it.
    Script("helper.lua", "return { twice = function(x) return 2 * x end }");
    // A failed assert ends the script with status 1 and its message names the part that broke. The
    // last line tells time apart with 9: three steps of 0.1 should give 0.3, and comparing with
    // 0.29 leaves room for floating-point rounding.
    const int status = Exec(R"(
        local a, b = ...
        assert(a == "one" and b == "two", "varargs")
        assert(arg[1] == "one" and arg[2] == "two" and arg[0]:match("main%.lua$") and arg[-1] == "gameshell", "arg table")
        assert(require("helper").twice(21) == 42, "require from the script's folder")
        assert(require("lpeg").match(require("lpeg").P("ab"), "abc") == 3, "lpeg")
        assert(type(require("crypt").hexencode) == "function", "crypt")
        assert(type(require("pb").encode) == "function", "pb")
        assert(native.GameUtility.FormatToEnginePath("a\\b") == "a/b", "shell classes")
        local Engine, Time = native.Engine.Engine, native.Engine.Time
        local before = Time.frameCount
        Engine.StepFrames(3, 0.1)
        assert(Time.frameCount == before + 3, "frames stepped")
        os.exit(Time.time > 0.29 and 0 or 9)
    )",
                            {"one", "two"});
    EXPECT_EQ(status, 0);
}

TEST_F(ExecToolTest, ScriptsBuildSceneObjectsAndAddMissingComponentsOnce) {
    // There is no os.exit here, so status 0 means that the end was reached with every assert
    // passed. The == comparisons need two lookups of one object to compare equal in Lua.
    EXPECT_EQ(Exec(R"(
        local GameObject = native.Engine.GameObject
        local go = GameObject.Create("Probe")
        assert(GameObject.Find("Probe") == go, "found by name")
        local first = go:AddMissingComponent("Camera")
        local again = go:AddMissingComponent("Camera")
        assert(first ~= nil and first == again, "added once")
        assert(first.gameObject == go, "component's object")
        go:SetActive(false)
        assert(not go.activeSelf and GameObject.Find("Probe") == nil, "inactive objects are not found")
        assert(not go:IsNull())
    )"),
              0);
}

// The notice dialog driven from a script: the example game's template, a two-button notice, and
// its right button clicked by mouse input the script injects, which the event system reads.
TEST_F(ExecToolTest, AScriptShowsANoticeAndClicksItsRightButton) {
    // The path starts from the source directory set at build time, so the test does not depend on
    // the working directory. The script receives it as its first argument.
    const std::string prefab = std::string(GAMESHELL_SOURCE_DIR) +
                               "/examples/demo/project/Assets/AssetsPackage/UI/Prefabs/Common/UINoticeTip.prefab";
    // The callbacks append the side and the LastClickIndex they see. "right:-1" therefore fixes
    // the order: the callback runs while the index is still -1, and only afterwards does it become
    // 1. Status 5 means the dialog closed with another index, and 1 that an assert failed.
    EXPECT_EQ(Exec(R"(
        local prefab = ...
        local file = assert(io.open(prefab, "rb"))
        local json = file:read("a")
        file:close()
        local Engine, GameObject, Input = native.Engine.Engine, native.Engine.GameObject, native.Engine.Input
        GameObject.Create("EventSystem"):AddComponent("EventSystem")
        local tip = native.UINoticeTip.Instance
        tip.UIGameObject = assert(native.Engine.ObjectTemplate.Instantiate("UINoticeTip", json))
        local answered = {}
        tip:ShowTwoButtonTip("Update", "A new version is out.", "Later", "Now",
            function() answered[#answered + 1] = "left:" .. native.UINoticeTip.LastClickIndex end,
            function() answered[#answered + 1] = "right:" .. native.UINoticeTip.LastClickIndex end)
        assert(tip.IsShowing and not tip.isDone and native.UINoticeTip.LastClickIndex == -1, "waiting")
        -- The right slot of the 1280x720 layout: the dialog's middle is (640, 360), the slot sits
        -- 220 to the right of it and 146 below it. Press in one frame, release in the next.
        Input.InjectMousePosition(860, 214)
        Input.InjectMouseButton(0, true)
        Engine.Step(1 / 60)
        assert(#answered == 0, "a press alone answers nothing")
        Input.InjectMouseButton(0, false)
        Engine.Step(1 / 60)
        assert(#answered == 1 and answered[1] == "right:-1", table.concat(answered, ","))
        assert(not tip.IsShowing and tip.isDone, "answered")
        os.exit(native.UINoticeTip.LastClickIndex == 1 and 0 or 5)
    )",
                   {prefab}),
              0);
}

}  // namespace
