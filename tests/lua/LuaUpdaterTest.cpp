// The per-frame Lua tick over stepped frames: the bound globals, tap reports through the
// interface camera, and the error lines when a script fails.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Input.h"
#include "lua/LuaUpdater.h"
#include "lua/XLuaManager.h"
#include "tests/lua/LuaHostFixture.h"

namespace {

using Lines = std::vector<std::string>;

class LuaUpdaterTest : public luatest::LuaHostFixture {
protected:
    engine::Camera* MakeUICamera() {
        engine::GameObject* root = engine::GameObject::Create("UIRoot");
        engine::GameObject* go = engine::GameObject::Create("UICamera", root);
        auto* camera = go->AddComponent<engine::Camera>();
        camera->orthographic = true;
        camera->orthographicSize = 3;
        return camera;
    }
    // The main script must be on disk before OnInit, which loads it. Cameras and other objects a
    // test needs can be made before this call.
    void Start(const std::string& main) {
        Script("Util.Main", main);
        host()->OnInit();
    }
};

TEST_F(LuaUpdaterTest, CallsTheLuaGlobalsEveryFrameAndFixedStep) {
    Start(
        "function Update(dt, udt) record(string.format('update %.3f %.3f', dt, udt)) end\n"
        "function LateUpdate() record('late') end\n"
        "function FixedUpdate(fdt) record(string.format('fixed %.3f', fdt)) end");
    // Drops lines recorded while the host was starting, so the trace holds just the stepped frame.
    ClearTrace();
    Step(1, 0.02);
    // Fixes the order inside a frame: fixed step, then update, then late update. The frame of 0.02
    // leads to exactly one fixed call here.
    EXPECT_EQ(Trace(), (Lines{"fixed 0.020", "update 0.020 0.020", "late"}));
}

TEST_F(LuaUpdaterTest, WithoutUpdateNothingIsCalledNotEvenTheTap) {
    MakeUICamera();
    Start("function luaMouseClick(x, y) record('click') end function LateUpdate() record('late') end");
    ClearTrace();
    engine::Input::InjectTouch(engine::Touch{1, engine::TouchPhase::Began, {10, 10}});
    Step();
    // Tap reports hang on Update being defined: a camera, a touch and a luaMouseClick function are
    // all present, and still no click is recorded. LateUpdate does not depend on it.
    EXPECT_EQ(Trace(), Lines{"late"});
}

TEST_F(LuaUpdaterTest, ReportsATapOnceInWorldCoordinatesOfTheInterfaceCamera) {
    engine::Camera* camera = MakeUICamera();
    // Moves the camera away from the origin, so a conversion that ignored its position would give
    // different numbers.
    camera->transform()->SetPosition(engine::Vector3{4, -2, -10});
    // The empty Update is needed: without it the tap would not be reported, as the test above
    // shows.
    Start(
        "function Update() end\n"
        "function luaMouseClick(x, y) record(string.format('click %.3f %.3f', x, y)) end");
    ClearTrace();
    engine::Input::InjectTouch(engine::Touch{1, engine::TouchPhase::Began, {120, 80}});
    Step(3);  // the finger stays down
    // The expected point comes from the same camera and is printed with the same three decimals as
    // in the script, so the two texts can be compared exactly.
    const engine::Vector3 world = camera->ScreenToWorldPoint(engine::Vector3{120, 80, 0});
    char expected[64];
    std::snprintf(expected, sizeof expected, "click %.3f %.3f", world.x, world.y);
    EXPECT_EQ(Trace(), Lines{expected});
    EXPECT_NE(world.x, 120) << "the report is converted, not the raw screen point";
}

TEST_F(LuaUpdaterTest, ScriptErrorsAreLoggedAndTheNextFrameCallsAgain) {
    Start(
        "n = 0\n"
        "function Update() n = n + 1 error('update failed ' .. n) end\n"
        "function LateUpdate() error('late failed') end\n"
        "function FixedUpdate() error('fixed failed') end");
    // Two frames are needed to show that an error does not unbind the function; n reaches 2 only
    // if the second frame calls Update again.
    Step(2, 0.02);
    EXPECT_EQ(Eval("n"), "2");
    const auto errors = log.Errors();
    const struct {
        const char* prefix;
        const char* message;
    } cases[] = {
        {"luaUpdate err : ", "update failed 2"},
        {"luaLateUpdate err : ", "late failed"},
        {"luaFixedUpdate err : ", "fixed failed"},
    };
    for (const auto& c : cases) {
        bool found = false;
        for (const auto& e : errors) {
            // rfind with position 0 matches only at the start, so the prefix has to open the line,
            // while the script's own message may stand anywhere after it.
            if (e.rfind(c.prefix, 0) == 0 && e.find(c.message) != std::string::npos) {
                found = true;
                EXPECT_NE(e.find("\nstack traceback:"), std::string::npos) << e;
            }
        }
        EXPECT_TRUE(found) << c.prefix;
    }
}

TEST_F(LuaUpdaterTest, DisposeDropsTheBoundFunctionsAndRestartRebindsThem) {
    Start("function Update() record('old') end");
    // Fetched before Dispose and used after it: disposing drops the bound functions but leaves the
    // component in place.
    auto* updater = host()->gameObject()->GetComponent<LuaUpdater>();
    ASSERT_NE(updater, nullptr);
    host()->Dispose();
    EXPECT_FALSE(updater->luaUpdate);
    // Overwrites the same module file. It must be written before the restart below, which loads
    // the main script again.
    Script("Util.Main", "function Update() record('new') end");
    // Dispose took the Lua environment away, so a new one has to exist before OnInit can run the
    // script and bind its functions.
    host()->InitLuaEnv();
    host()->OnInit();
    ClearTrace();
    Step();
    // A single "new" shows that the old function is gone and that the new one is not called twice
    // in a frame.
    EXPECT_EQ(Trace(), Lines{"new"});
}

}  // namespace
