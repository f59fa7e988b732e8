// A script builds on a screen from a template, clicks its button, changes texts and reads the
// painted pixels back.
#include <string>

#include "binding/LuaEnv.h"
#include "engine/render/Framebuffer.h"
#include "engine/ui/Button.h"
#include "lua/ShellRegistration.h"
#include "tests/engine_ui/UiFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LuaEval.h"

namespace {

using uitest::ElementJson;

// The fixture puts an event system and a canvas with a label, a button, a slider and a toggle on
// screen, and tests act on them from Lua. Scripts find the controls by path under "Canvas(Clone)",
// then click at screen coordinates, so the layout in SetUp and the coordinates in the tests must
// change together. Scripts leave their results in globals, which Eval reads back as strings in
// later C++ checks. Run and Eval use the same environment, so handlers registered in one chunk
// stay active in the next.
class UiScriptTest : public uitest::UiTest {
protected:
    // The areas do not overlap: Ok covers x 0 to 100 and y 0 to 40, Volume x 100 to 200 and y 0 to
    // 20, Mute x 100 to 120 and y 20 to 40, and Label x 0 to 200 and y 60 to 100. So (50, 20) hits
    // Ok, (50, 80) hits Label and (110, 30) hits Mute.
    void SetUp() override {
        UiTest::SetUp();
        RegisterShellClasses(env);
        Build(R"({"name": "EventSystem", "components": [{"type": "EventSystem"}]})");
        Build(uitest::CanvasJson(
            ElementJson("Label", 0, 60, 200, 40, R"({"type": "Text", "text": "before"})") + "," +
            ElementJson("Ok", 0, 0, 100, 40, R"({"type": "Image", "color": [1, 0, 0, 1]}, {"type": "Button"})") + "," +
            ElementJson("Volume", 100, 0, 100, 20, R"({"type": "Slider", "maxValue": 10, "wholeNumbers": true})") +
            "," + ElementJson("Mute", 100, 20, 20, 20, R"({"type": "Image"}, {"type": "Toggle", "isOn": false})")));
    }
    void Run(const std::string& chunk) {
        std::string error;
        EXPECT_TRUE(env.DoString(chunk, "test", &error)) << error;
    }
    // Results are compared as text, so the Lua number type shows: a float 7 reads "7.0" and an
    // integer 7 reads "7".
    std::string Eval(const std::string& e) { return testsupport::EvalLua(&env, e); }

    binding::LuaEnv env;
};

TEST_F(UiScriptTest, ScriptClicksAButtonAndHearsIt) {
    // The handler is kept in a variable because RemoveListener must be given the same function
    // that was added.
    Run(R"(
        local ui = native.Engine.UI
        clicks = 0
        local button = native.Engine.GameObject.Find("Canvas(Clone)/Ok"):GetComponent("Button")
        handler = function() clicks = clicks + 1 end
        button.onClick:AddListener(handler)
        local es = native.Engine.EventSystems.EventSystem.current
        es:Click(50, 20)
        es:Click(50, 80)
        button.onClick:Invoke()
        button.onClick:RemoveListener(handler)
        es:Click(50, 20)
        count = button.onClick:GetListenerCount()
    )");
    // The first click on Ok and the direct Invoke count. The click at (50, 80) lands on Label, and
    // the last one comes after the handler was removed.
    EXPECT_EQ(Eval("clicks"), "2");
    EXPECT_EQ(Eval("count"), "0");
}

TEST_F(UiScriptTest, ScriptDrivesSliderToggleAndText) {
    Run(R"(
        local find = native.Engine.GameObject.Find
        local slider = find("Canvas(Clone)/Volume"):GetComponent("Slider")
        seen = {}
        slider.onValueChanged:AddListener(function(v) seen[#seen + 1] = v end)
        slider.value = 3.4
        slider:SetValueWithoutNotify(7)
        value = slider.value
        local toggle = find("Canvas(Clone)/Mute"):GetComponent("Toggle")
        toggle.onValueChanged:AddListener(function(on) toggled = on end)
        native.Engine.EventSystems.EventSystem.current:Click(110, 30)
        local text = find("Canvas(Clone)/Label"):GetComponent("Text")
        text.text = "after"
        text.alignment = native.Engine.TextAnchor.MiddleCenter
        label = text.text .. "/" .. text.alignment
    )");
    // The slider takes whole numbers, so 3.4 becomes 3 before the listener hears it.
    // SetValueWithoutNotify(7) changes the value but adds no second entry.
    EXPECT_EQ(Eval("#seen .. ':' .. seen[1]"), "1:3.0");
    EXPECT_EQ(Eval("value"), "7.0");
    EXPECT_EQ(Eval("toggled"), "true");
    // The enumeration value reaches Lua as a plain integer, so joining it to the text gives "4"
    // for MiddleCenter.
    EXPECT_EQ(Eval("label"), "after/4");
}

TEST_F(UiScriptTest, ScriptReadsPaintedPixels) {
    Run(R"(
        local pixels = native.Engine.UI.ScreenPixels
        pixels.Paint()
        local p = pixels.GetPixel(10, 10)
        ok = p[1] .. "," .. p[2] .. "," .. p[3]
    )");
    // The point (10, 10) lies inside Ok's red image. Nothing has moved the pointer over the
    // button, so its colour is painted without a highlight tint.
    EXPECT_EQ(Eval("ok"), "255,0,0");
}

TEST_F(UiScriptTest, ScriptBuildsAScreenAndLaysItOut) {
    // With both anchors and the pivot at zero, anchoredPosition is the offset of the rectangle's
    // own corner from the canvas corner. The screen rectangle is therefore exactly the assigned
    // position and size, and both (155, 55) and (160, 60) fall inside it.
    Run(R"(
        local ui = native.Engine.UI
        local root = ui.UIBuilder.FromJson([[{"name": "Mine", "components": [{"type": "RectTransform"},
            {"type": "Canvas", "sortingOrder": 3}, {"type": "GraphicRaycaster"}],
            "children": [{"name": "Go", "components": [{"type": "RectTransform"}, {"type": "Image", "color": [0, 1, 0, 1]},
                {"type": "Button"}]}]}]])
        local go = native.Engine.GameObject.Find("Mine(Clone)/Go")
        local rt = go:GetComponent("RectTransform")
        rt.anchorMin = {0, 0}
        rt.anchorMax = {0, 0}
        rt.pivot = {0, 0}
        rt.anchoredPosition = {150, 50}
        rt.sizeDelta = {20, 30}
        local r = rt:GetScreenRect()
        rect = table.concat(r, ",")
        go:GetComponent("Button").onClick:AddListener(function() pressed = true end)
        native.Engine.EventSystems.EventSystem.current:Click(155, 55)
        ui.ScreenPixels.Paint()
        local p = ui.ScreenPixels.GetPixel(160, 60)
        green = p[2]
    )");
    EXPECT_EQ(Eval("rect"), "150.0,50.0,20.0,30.0");
    EXPECT_EQ(Eval("pressed"), "true");
    EXPECT_EQ(Eval("green"), "245");  // the mouse still hovers: the button's highlighted tint
}

TEST_F(UiScriptTest, EventOfADestroyedButtonIsInert) {
    testsupport::LogCapture log;
    Run(R"(
        local go = native.Engine.GameObject.Find("Canvas(Clone)/Ok")
        event = go:GetComponent("Button").onClick
    )");
    // The button is destroyed at once, not at the end of a frame, while the Lua global still holds
    // its event.
    engine::Object::DestroyImmediate(engine::GameObject::Find("Canvas(Clone)/Ok"));
    // Run fails on a Lua error, so both calls must return normally and report the dead control
    // through the log.
    Run("event:AddListener(function() end); event:Invoke()");
    EXPECT_TRUE(log.Contains("Button.onClick: the control is destroyed"));
}

TEST_F(UiScriptTest, ScriptBuildsAVerticalListAndRebuildsIt) {
    // The raw string needs its own delimiter because the script contains a closing parenthesis
    // followed by a quote, in "Canvas(Clone)", which would end a plain one. No frame is stepped
    // here, so the sizes are right only after the forced rebuild.
    Run(R"lua(
        local ui = native.Engine.UI
        local list = ui.UIBuilder.FromJson([[{"name": "List", "components": [{"type": "RectTransform",
            "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [80, 10]}]}]],
            native.Engine.GameObject.Find("Canvas(Clone)"))
        local group = list:AddComponent("VerticalLayoutGroup")
        group.spacing = 4
        group.childForceExpandHeight = false
        group.padding = native.Engine.RectOffset(2, 2, 3, 3)
        local fitter = list:AddComponent("ContentSizeFitter")
        fitter.verticalFit = ui.ContentSizeFitter.FitMode.PreferredSize
        for i = 1, 3 do
            local row = ui.UIBuilder.FromJson([[{"name": "Row", "components": [{"type": "RectTransform"},
                {"type": "LayoutElement", "preferredHeight": 12}]}]], list)
        end
        local rt = list:GetComponent("RectTransform")
        ui.LayoutRebuilder.ForceRebuildLayoutImmediate(rt)
        height = rt.sizeDelta[2]
        preferred = ui.LayoutUtility.GetPreferredHeight(rt)
        padding = group.padding.vertical
    )lua");
    // 3 + 12 + 4 + 12 + 4 + 12 + 3
    EXPECT_EQ(Eval("height"), "50.0");
    // The fitter sets the height to the group's preferred height, replacing the 10 from the
    // template, so both numbers agree.
    EXPECT_EQ(Eval("preferred"), "50.0");
    // The vertical padding is top plus bottom, 3 + 3.
    EXPECT_EQ(Eval("padding"), "6");
}

TEST_F(UiScriptTest, TriggersAndFreeEventsCallScripts) {
    testsupport::LogCapture log;
    Run(R"lua(
        local es = native.Engine.EventSystems
        local go = native.Engine.GameObject.Find("Canvas(Clone)/Label")
        local trigger = go:AddComponent("EventTrigger")
        seen = {}
        trigger:AddListener(es.EventTriggerType.PointerDown, function(d) seen[#seen + 1] = "down " .. d.pointerId end)
        trigger:AddListener(es.EventTriggerType.PointerClick, function(d) seen[#seen + 1] = "click" end)
        trigger:AddListener(es.EventTriggerType.Scroll, function(d) seen[#seen + 1] = "scroll " .. d.scrollDelta[2] end)
        -- The entry form: an entry with its type and callback, added to the trigger's list.
        local entry = es.EventTrigger.Entry()
        entry.eventID = es.EventTriggerType.PointerUp
        entry.callback:AddListener(function(d) seen[#seen + 1] = "up" end)
        trigger.triggers:Add(entry)
        entries = trigger.triggers.Count
        es.EventSystem.current:Click(50, 80)
        es.EventSystem.current:Scroll(50, 80, 0, -2)
        clicks = trigger:GetListenerCount(es.EventTriggerType.PointerClick)
        trigger.triggers:Remove(entry)
        es.EventSystem.current:Click(50, 80)

        local ev = native.Engine.Events.Event()
        sum = 0
        local add = function(a, b, c, d) sum = sum + a + b + c + d end
        ev:AddListener(add)
        ev:AddListener(function() error("listener fails") end)
        ev:AddListener(function(a) sum = sum + a * 100 end)
        ev:Invoke(1, 2, 3, 4)
        ev:RemoveListener(add)
        ev:Invoke(1, 0, 0, 0)
        count = ev:GetListenerCount()
    )lua");
    // The first click reports down, up and click. Before the second click the PointerUp entry is
    // removed from the list, so only down and click follow the scroll.
    EXPECT_EQ(Eval("table.concat(seen, ',')"), "down -1,up,click,scroll -2.0,down -1,click");
    // The three AddListener calls each appear in the list beside the entry added by hand.
    EXPECT_EQ(Eval("entries"), "4");
    EXPECT_EQ(Eval("clicks"), "1");
    EXPECT_EQ(Eval("sum"), "210");  // 10 + 100 from the first call, 100 from the second
    // Only add was removed. The listener that raises an error stays registered, and its error does
    // not keep the one after it from being called.
    EXPECT_EQ(Eval("count"), "2");
    EXPECT_TRUE(log.Contains("listener fails"));
}

TEST_F(UiScriptTest, ScriptEditsAnInputFieldThroughInjectedKeys) {
    // The limit of 12 characters cuts the injected text after "ada lovelace" (3 + 1 + 8), and the
    // Name content type capitalises each word.
    Run(R"lua(
        local ui = native.Engine.UI
        local go = ui.UIBuilder.FromJson([[{"name": "Name", "components": [{"type": "RectTransform",
            "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [100, 40],
            "sizeDelta": [100, 20]}, {"type": "Image"}, {"type": "InputField", "textComponent": "Text"}],
            "children": [{"name": "Text", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
                "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Text"}]}]}]],
            native.Engine.GameObject.Find("Canvas(Clone)"))
        field = go:GetComponent("InputField")
        field.contentType = ui.InputField.ContentType.Name
        field.characterLimit = 12
        changed, submitted = {}, nil
        field.onValueChanged:AddListener(function(t) changed[#changed + 1] = t end)
        field.onSubmit:AddListener(function(t) submitted = t end)
        field:ActivateInputField()
        native.Engine.Input.InjectText("ada lovelace the first")
    )lua");
    // Injected text is taken up by a frame, so this step must come before the newline is sent and
    // the field is read.
    Frames(1);
    // The raw string passes the backslash and n to Lua, which turns them into the newline that
    // submits the field.
    Run(R"lua(
        native.Engine.Input.InjectText("\n")
    )lua");
    Frames(1);
    EXPECT_EQ(Eval("field.text"), "Ada Lovelace");
    // The whole text arrives in one frame and is reported as one change, not one per character.
    // The newline submits without adding another.
    EXPECT_EQ(Eval("#changed"), "1");
    EXPECT_EQ(Eval("submitted"), "Ada Lovelace");
    // Submitting also ends the editing, so the field has lost its focus.
    EXPECT_EQ(Eval("field.isFocused"), "false");
}

}  // namespace
