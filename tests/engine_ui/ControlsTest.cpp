// Buttons, sliders, toggles and their events, driven by injected pointers.
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/RectTransform.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UIEvent.h"
#include "tests/engine_ui/UiFixture.h"
#include "tests/support/LogCapture.h"

namespace {

using engine::PointerPhase;
using uitest::ElementJson;

// Adds an event system to the UI fixture. Tests build a canvas from JSON, look up controls by path
// with At, and drive them through system_, either with a whole Click or with separate pointer
// phases.
class ControlsTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        system_ =
            Build(R"({"name": "ES", "components": [{"type": "EventSystem"}]})")->GetComponent<engine::EventSystem>();
    }
    engine::EventSystem* system_ = nullptr;
};

TEST(UIEventTest, ListenersChangedDuringInvokeAndFailingListeners) {
    testsupport::LogCapture log;
    engine::UIEvent<int> e;
    std::vector<std::string> calls;
    engine::UIEvent<int>::ListenerId second = 0;
    // The listener captures second by reference and reads it when invoked, so it sees the id
    // assigned further down and not the 0 it holds now.
    e.AddListener([&](int v) {
        calls.push_back("first " + std::to_string(v));
        e.RemoveListener(second);  // removed before its turn: not called
        // A listener added while the event is being invoked waits for the next Invoke, so "late"
        // is missing from the expected calls.
        e.AddListener([&](int) { calls.push_back("late"); });
    });
    second = e.AddListener([&](int) { calls.push_back("second"); });
    // The exception is caught and logged for this one listener, and the ones after it still run.
    e.AddListener([](int) { throw std::runtime_error("boom"); });
    // The 42 is a key chosen by the caller, which lets RemoveListenerByKey find the listener
    // without its id. The second removal returns false because the key is gone by then.
    e.AddListener([&](int) { calls.push_back("last"); }, 42);
    e.Invoke(7);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 7", "last"}));
    EXPECT_TRUE(log.Contains("UIEvent listener failed: boom"));
    EXPECT_TRUE(e.RemoveListenerByKey(42));
    EXPECT_FALSE(e.RemoveListenerByKey(42));
    e.RemoveAllListeners();
    EXPECT_EQ(e.GetListenerCount(), 0u);
}

TEST_F(ControlsTest, ClickListenerThatRemovesEveryListenerStillRunsOnce) {
    engine::GameObject* root =
        Build(uitest::CanvasJson(ElementJson("B", 0, 0, 50, 50, R"({"type": "Image"}, {"type": "Button"})")));
    auto* button = At(root, "B")->GetComponent<engine::Button>();
    int runs = 0;
    button->onClick().AddListener([&] {
        ++runs;
        // This empties the list while one of its own listeners is still running. The second click
        // then finds nobody to call, so the count stays at 1.
        button->onClick().RemoveAllListeners();
    });
    system_->Click({10, 10});
    system_->Click({10, 10});
    EXPECT_EQ(runs, 1);
}

TEST_F(ControlsTest, ButtonTintFollowsHoverAndPress) {
    engine::GameObject* root = Build(uitest::CanvasJson(ElementJson(
        "B", 0, 0, 50, 50,
        R"({"type": "Image"}, {"type": "Button", "colors": {"normalColor": [1, 1, 1, 1], "highlightedColor": [0.5, 0.5, 0.5, 1],
            "pressedColor": [0.25, 0.25, 0.25, 1], "disabledColor": [1, 0, 0, 0.5]}})")));
    auto* image = At(root, "B")->GetComponent<engine::Image>();
    auto* button = At(root, "B")->GetComponent<engine::Button>();
    // The pointer later travels 90 by 70 pixels, about 114, and with this threshold that does not
    // turn the press into a drag.
    system_->pixelDragThreshold = 1000;
    system_->InjectPointer(engine::EventSystem::MOUSE_POINTER_ID, PointerPhase::Move, {10, 10});
    EXPECT_EQ(image->tintColor(), engine::Color(0.5f, 0.5f, 0.5f, 1));
    system_->InjectPointer(engine::EventSystem::MOUSE_POINTER_ID, PointerPhase::Down, {10, 10});
    EXPECT_EQ(image->tintColor(), engine::Color(0.25f, 0.25f, 0.25f, 1));
    // This leaves the 50 by 50 button while pressed, so after the release it is neither hovered
    // nor pressed and takes its normal colour.
    system_->InjectPointer(engine::EventSystem::MOUSE_POINTER_ID, PointerPhase::Move, {100, 80});
    system_->InjectPointer(engine::EventSystem::MOUSE_POINTER_ID, PointerPhase::Up, {100, 80});
    EXPECT_EQ(image->tintColor(), engine::Color(1, 1, 1, 1));
    button->SetInteractable(false);
    // The tint changes within SetInteractable itself: no pointer event or frame comes between.
    EXPECT_EQ(image->tintColor(), engine::Color(1, 0, 0, 0.5f));
}

// A horizontal slider over [0, 100) x [0, 20): fill and a 10-pixel handle (centred on the value,
// full height) inside an "Area" child.
std::string SliderJson(const std::string& fields) {
    // The handle's anchors span the full height at one x and its size adds 10 pixels of width, so
    // moving the anchors' x moves the handle.
    const std::string area =
        ElementJson("Area", 0, 0, 100, 20, "",
                    ElementJson("Fill", 0, 0, 0, 0, R"({"type": "Image"})") + "," +
                        R"({"name": "Handle", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
                                                 "anchorMax": [0, 1], "sizeDelta": [10, 0]}, {"type": "Image"}]})");
    // The extra fields are pasted into the slider's JSON object after handleRect, so they must be
    // empty or begin with a comma.
    return uitest::CanvasJson(ElementJson(
        "S", 0, 0, 100, 20,
        R"({"type": "Image"}, {"type": "Slider", "fillRect": "Area/Fill", "handleRect": "Area/Handle")" + fields + "}",
        area));
}

TEST_F(ControlsTest, SliderValueRules) {
    engine::GameObject* root = Build(SliderJson(R"(, "minValue": 0, "maxValue": 10)"));
    auto* slider = At(root, "S")->GetComponent<engine::Slider>();
    std::vector<float> seen;
    slider->onValueChanged().AddListener([&](float v) { seen.push_back(v); });
    slider->SetValue(3.3f);
    slider->SetValue(3.3f);  // unchanged: no event
    slider->SetValue(42);    // clamped to the maximum
    // This changes the value but not the list of seen events, which is why 5 is absent from the
    // expected 3.3, 10 and 7.
    slider->SetValueWithoutNotify(5);
    slider->SetWholeNumbers(true);
    slider->SetValue(6.6f);  // rounded
    EXPECT_EQ(seen, (std::vector<float>{3.3f, 10, 7}));
    EXPECT_EQ(slider->value(), 7);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.7f);
    auto* fill = At(root, "S/Area/Fill")->GetComponent<engine::RectTransform>();
    auto* handle = At(root, "S/Area/Handle")->GetComponent<engine::RectTransform>();
    // At 7 out of 10 the fill ends at 0.7, and both handle anchors sit at that same point so the
    // handle keeps its width.
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 0.7f);
    EXPECT_FLOAT_EQ(handle->anchorMin().x, 0.7f);
    EXPECT_FLOAT_EQ(handle->anchorMax().x, 0.7f);
}

// A template's fill usually keeps the default centred anchors; the slider owns them, so the
// fill spans the whole height and runs from the start to the value already on instantiation
// (the loading screen's bar stayed empty while its value grew).
TEST_F(ControlsTest, SliderShowsATemplateValueOnAFillWithDefaultAnchors) {
    struct Case {
        const char* direction;
        engine::Vector2 min, max;          // the fill's anchors at 0.25
        engine::Vector2 minHalf, maxHalf;  // and at 0.5
    };
    // The fill grows from the side where the direction starts. Right to left at 0.25 it covers x
    // from 0.75 to 1, and at 0.5 from 0.5 to 1; the other axis stays at 0 to 1 throughout.
    for (const Case& c : {Case{"LeftToRight", {0, 0}, {0.25f, 1}, {0, 0}, {0.5f, 1}},
                          Case{"RightToLeft", {0.75f, 0}, {1, 1}, {0.5f, 0}, {1, 1}},
                          Case{"BottomToTop", {0, 0}, {1, 0.25f}, {0, 0}, {1, 0.5f}},
                          Case{"TopToBottom", {0, 0.75f}, {1, 1}, {0, 0.5f}, {1, 1}}}) {
        SCOPED_TRACE(c.direction);
        const std::string fill = R"({"name": "Fill", "components": [{"type": "RectTransform"}, {"type": "Image"}]})";
        engine::GameObject* root = Build(uitest::CanvasJson(
            ElementJson("S", 0, 0, 100, 20,
                        std::string(R"({"type": "Slider", "fillRect": "Fill", "value": 0.25, "direction": ")") +
                            c.direction + "\"}",
                        fill)));
        auto* rt = At(root, "S/Fill")->GetComponent<engine::RectTransform>();
        EXPECT_EQ(rt->anchorMin(), c.min);
        EXPECT_EQ(rt->anchorMax(), c.max);
        At(root, "S")->GetComponent<engine::Slider>()->SetValue(0.5f);
        EXPECT_EQ(rt->anchorMin(), c.minHalf);
        EXPECT_EQ(rt->anchorMax(), c.maxHalf);
        // A canvas left over from one direction would still be there when the next one is built.
        engine::Object::DestroyImmediate(root);
    }
}

TEST_F(ControlsTest, SliderFollowsThePointerWithoutADragThreshold) {
    // The value is the distance from the right end: x 25 gives 75 and x 27 gives 73. At x 180,
    // outside the slider, it would be -80 and is held at 0; the slider keeps following because the
    // press began on it.
    engine::GameObject* root = Build(SliderJson(R"(, "maxValue": 100, "direction": "RightToLeft")"));
    auto* slider = At(root, "S")->GetComponent<engine::Slider>();
    system_->InjectPointer(1, PointerPhase::Down, {25, 10});
    EXPECT_FLOAT_EQ(slider->value(), 75);                     // right to left: a quarter from the left is 75
    system_->InjectPointer(1, PointerPhase::Move, {27, 10});  // 2 pixels: drags already
    EXPECT_FLOAT_EQ(slider->value(), 73);
    system_->InjectPointer(1, PointerPhase::Move, {180, 10});  // past the end: clamped
    system_->InjectPointer(1, PointerPhase::Up, {180, 10});
    EXPECT_FLOAT_EQ(slider->value(), 0);
}

TEST_F(ControlsTest, GrabbingTheHandleKeepsItWhereItIs) {
    engine::GameObject* root = Build(SliderJson(R"(, "maxValue": 100, "value": 50)"));
    auto* slider = At(root, "S")->GetComponent<engine::Slider>();
    Frames(1);
    // The handle is 10 wide around 50; press 3 pixels right of its centre.
    system_->InjectPointer(1, PointerPhase::Down, {53, 10});
    // The press keeps its offset of 3 from the handle's centre. Without it the value would jump to
    // 53 here and to 63 after the move; with it, 63 - 3 gives 60.
    EXPECT_FLOAT_EQ(slider->value(), 50);
    system_->InjectPointer(1, PointerPhase::Move, {63, 10});
    EXPECT_FLOAT_EQ(slider->value(), 60);
    system_->InjectPointer(1, PointerPhase::Up, {63, 10});
}

TEST_F(ControlsTest, ToggleGroupKeepsOneOn) {
    // The group is given as a path, where ".." is the parent. The toggles are set off explicitly
    // because a toggle without isOn starts on, as the check mark test below relies on.
    const std::string toggle = R"({"type": "Image"}, {"type": "Toggle", "group": "..", "isOn": false})";
    engine::GameObject* root = Build(uitest::CanvasJson(
        ElementJson("G", 0, 0, 200, 100, R"({"type": "ToggleGroup"})",
                    ElementJson("A", 0, 0, 20, 20, toggle) + "," + ElementJson("B", 30, 0, 20, 20, toggle))));
    Frames(1);
    auto* a = At(root, "G/A")->GetComponent<engine::Toggle>();
    auto* b = At(root, "G/B")->GetComponent<engine::Toggle>();
    auto* group = At(root, "G")->GetComponent<engine::ToggleGroup>();
    std::vector<std::string> events;
    a->onValueChanged().AddListener([&](bool on) { events.push_back(std::string("A ") + (on ? "on" : "off")); });
    b->onValueChanged().AddListener([&](bool on) { events.push_back(std::string("B ") + (on ? "on" : "off")); });
    system_->Click({10, 10});
    // Switching B on makes the group switch A off, and A reports that before B reports being on.
    // The click after it changes nothing and raises no event.
    system_->Click({40, 10});
    system_->Click({40, 10});  // the one on cannot be switched off
    EXPECT_EQ(events, (std::vector<std::string>{"A on", "A off", "B on"}));
    EXPECT_TRUE(b->isOn());
    EXPECT_FALSE(a->isOn());
    // With this set, a click may switch off the last toggle that is on, leaving the group with
    // none.
    group->allowSwitchOff = true;
    system_->Click({40, 10});
    EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(ControlsTest, ToggleShowsItsCheckMarkOnlyWhileOn) {
    engine::GameObject* root = Build(uitest::CanvasJson(
        ElementJson("T", 0, 0, 20, 20, R"({"type": "Image"}, {"type": "Toggle", "graphic": "Check"})",
                    ElementJson("Check", 0, 0, 20, 20, R"({"type": "Image", "raycastTarget": false})"))));
    Frames(1);
    auto* check = At(root, "T/Check")->GetComponent<engine::Image>();
    EXPECT_EQ(check->tintColor().a, 1);
    system_->Click({5, 5});
    // The mark is hidden through the alpha of its tint; the test does not expect its object to be
    // deactivated.
    EXPECT_EQ(check->tintColor().a, 0);
}

}  // namespace
