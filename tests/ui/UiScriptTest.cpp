// The interface components and world renderers as Lua scripts reach them.
#include <memory>

#include "binding/LuaEnv.h"
#include "engine/render/MeshRenderer.h"
#include "lua/ShellRegistration.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LuaEval.h"
#include "tests/ui/TouchFixture.h"
#include "tests/ui/WithLua.h"
#include "ui/TouchDrag.h"
#include "ui/TouchPress.h"

namespace {

class UiScriptTest : public WithLua<UiFixture> {};

// Reading `material` gives the renderer a copy of its own, named "Shared (Instance)", and the
// script's writes land on that copy. The queue therefore reads 3000 through the renderer while
// `shared` keeps GEOMETRY_QUEUE. If the getter handed out the shared material, every renderer
// using it would change too.
TEST_F(UiScriptTest, ScriptsAnimateTheRenderersOwnMaterial) {
    auto shared = std::make_shared<engine::Material>("Shared");
    auto* go = engine::GameObject::Create("Fx");
    auto* renderer = go->AddComponent<engine::MeshRenderer>();
    renderer->SetSharedMaterial(shared);
    Run(R"(
        local r = native.Engine.GameObject.Find("Fx"):GetComponent("MeshRenderer")
        local m = r.material
        m.mainTextureOffset = {0.5, 0.25}
        m.renderQueue = 3000
        own = m
    )");
    EXPECT_EQ(Eval("own.name"), "Shared (Instance)");
    // Lua arrays count from 1, so [1] is the x offset 0.5 and [2] is the y offset 0.25.
    EXPECT_EQ(Eval("own.mainTextureOffset[1] .. ',' .. own.mainTextureOffset[2]"), "0.5,0.25");
    EXPECT_EQ(renderer->material()->renderQueue, 3000);
    EXPECT_EQ(shared->renderQueue, engine::Material::GEOMETRY_QUEUE);
    EXPECT_EQ(Eval("#native.Engine.GameObject.Find('Fx'):GetComponent('MeshRenderer').materials"), "1");
    // A bad value is a Lua error naming the member, not a crash.
    EXPECT_NE(Eval("pcall(function() own.mainTextureScale = {1} end)"), "true");
}

// A material a script makes lives while the script holds it, and then with the renderer it is
// given to.
TEST_F(UiScriptTest, AMaterialMadeInLuaOutlivesTheCallThatMadeIt) {
    auto* renderer = engine::GameObject::Create("Quad")->AddComponent<engine::MeshRenderer>();
    // The first collection runs while the global `made` still holds the material, so the write of
    // 3100 after it must find the object alive. The second runs after `made` is cleared, when the
    // renderer is the only holder left.
    Run(R"(
        made = native.Engine.Material.New("Glow")
        collectgarbage()
        made.renderQueue = 3100
        native.Engine.GameObject.Find("Quad"):GetComponent("MeshRenderer").sharedMaterial = made
        made = nil
        collectgarbage()
    )");
    ASSERT_TRUE(renderer->sharedMaterial());
    EXPECT_EQ(renderer->sharedMaterial()->GetName(), "Glow");
    EXPECT_EQ(renderer->sharedMaterial()->renderQueue, 3100);
}

TEST_F(UiScriptTest, ComponentsAreAddedByName) {
    // `sheet` is global on purpose: locals such as `go` end with the chunk, and Eval runs later.
    Run(R"(
        local go = native.Engine.GameObject.Create("Sheet")
        go:AddComponent("MeshFilter")
        go:AddComponent("MeshRenderer")
        sheet = go:AddComponent("AnimationUVTexture")
    )");
    EXPECT_EQ(Eval("sheet ~= nil"), "true");
}

// The touch components with delegates written in Lua, driven by injected pointer events.
class TouchScriptTest : public WithLua<TouchFixture> {
protected:
    // The base goes first because Run needs its Lua environment. Read as position and size, the
    // Button rectangle has its centre at (200, 150) and the Item rectangle at (30, 30), the points
    // where the tests below press.
    void SetUp() override {
        WithLua<TouchFixture>::SetUp();
        Element("Button", {150, 100, 100, 100})->AddComponent<TouchPress>();
        Element("Item", {10, 10, 40, 40})->AddComponent<TouchDrag>();
        // Callbacks append to this one table, so the order of its entries is the order of the
        // calls. Each test has a new environment and starts with an empty log.
        Run("log = {} function note(s) log[#log + 1] = s end");
    }
    std::string Log() { return Eval("table.concat(log, ' ')"); }
};

TEST_F(TouchScriptTest, PressCallbacksSetFromLua) {
    Run(R"(
        local press = native.Engine.GameObject.Find("Button"):GetComponent("TouchPress")
        press:SetPressCallBack(function(go, state) note(go.name .. (state and '+' or '-')) end,
                               function(go) note('click ' .. go.name) end, true, 0.05)
        interval, once = press.interval, press.invokeOnce
    )");
    // Two decimals are enough here and hide any rounding in the stored interval.
    EXPECT_EQ(Eval("string.format('%.2f %s', interval, once)"), "0.05 true");
    // The first press is held for 30 frames and reports "Button+" just once, since invokeOnce is
    // true; its release gives "Button-" without a click. The second goes down and up with no frame
    // between, so there is no "Button+", only "Button-" and then the click.
    Down({200, 150});
    Frames(30);
    Up({200, 150});
    Frames(1);
    Down({200, 150});
    Up({200, 150});
    EXPECT_EQ(Log(), "Button+ Button- Button- click Button");
}

TEST_F(TouchScriptTest, DragDelegatesSetFromLuaAndAFailingOneIsLogged) {
    // This C++ `log` captures engine log lines; the Lua global `log` that Log() reads is a
    // separate thing.
    testsupport::LogCapture log;
    Run(R"(
        local drag = native.Engine.GameObject.Find("Item"):GetComponent("TouchDrag")
        drag.onBeginDragInLua = function(go) note('begin ' .. go.name) error('script fault') end
        drag.onDragEndInLua = function(go, target) note('end ' .. go.name .. ' ' .. tostring(target)) end
        hasDraging = drag.onDragingInLua ~= nil
    )");
    // A delegate that was not set reads as nil in Lua.
    EXPECT_EQ(Eval("hasDraging"), "false");
    // The begin delegate notes its call and then raises an error. The drag must survive that: the
    // end delegate still runs, and the item finishes at the release point.
    Down({30, 30});
    Move({100, 30});
    // What the game's begin step would do: the item lets pointers through to what lies below.
    engine::GameObject::Find("Item")->GetComponent<engine::Image>()->SetRaycastTarget(false);
    Move({350, 280});
    Up({350, 280});
    // The trailing "nil" is the drop target, since nothing lies below the item at (350, 280).
    EXPECT_EQ(Log(), "begin Item end Item nil");
    EXPECT_TRUE(log.Contains("TouchDrag.onBeginDragInLua"));
    EXPECT_TRUE(log.Contains("script fault"));
    EXPECT_EQ(ScreenPivot(engine::GameObject::Find("Item")), engine::Vector2(350, 280));
}

TEST_F(TouchScriptTest, EventOperationsCalledFromLuaWithoutARecord) {
    // `press` stays global so that the second chunk can release the same component.
    Run(R"(
        press = native.Engine.GameObject.Find("Button"):GetComponent("TouchPress")
        press:SetPressCallBack(function(go, state) note(go.name .. (state and '+' or '-')) end,
                               function(go) note('click ' .. go.name) end, false, 0.1)
        press:OnPointerDown()
    )");
    Frames(10);
    // The ten frames before this already produced "Button+", so the press counts as a hold and the
    // click that follows the release adds nothing to the log.
    Run("press:OnPointerUp() press:OnPointerClick()");
    EXPECT_EQ(Log(), "Button+ Button-");

    // A drag has no pointer to follow without a record: refused, the element stays put.
    const engine::Vector2 before = ScreenPivot(engine::GameObject::Find("Item"));
    // `drag[op]` fetches the method by name and pcall passes `drag` as its self argument. The
    // `true` given to find makes it a plain text search. Any other error is noted word for word,
    // and a begin delegate that ran would add "begin", so the one expected string rules out both.
    Run(R"(
        log = {}
        local drag = native.Engine.GameObject.Find("Item"):GetComponent("TouchDrag")
        drag.onBeginDragInLua = function(go) note('begin') end
        for _, op in ipairs{"OnBeginDrag", "OnDrag", "OnEndDrag"} do
            local ok, err = pcall(drag[op], drag)
            note(op .. (ok and ' ran' or (err:find('needs an event record', 1, true) and ' refused' or ' ' .. err)))
        end
    )");
    EXPECT_EQ(Log(), "OnBeginDrag refused OnDrag refused OnEndDrag refused");
    EXPECT_EQ(ScreenPivot(engine::GameObject::Find("Item")), before);
}

}  // namespace
