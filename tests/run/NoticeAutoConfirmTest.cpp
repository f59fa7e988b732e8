// The player's automatic answer to notices, on the example game's own notice template: it waits
// its frames, then clicks the first shown button through the event system.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/ObjectTemplate.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiTypes.h"
#include "launch/UINoticeTip.h"
#include "tests/support/LogCapture.h"
#include "tools/run/NoticeAutoConfirm.h"

namespace {

std::string ExamplePrefab() {
    std::ifstream in(std::string(GAMESHELL_SOURCE_DIR) + "/examples/demo/project/Assets/AssetsPackage/" +
                     UINoticeTip::PREFAB_PATH);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class NoticeAutoConfirmTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::RegisterRenderTypes();
        engine::RegisterUiTypes();
        engine::Screen::SetResolution(1280, 720, false);
        // The automatic answer clicks through the event system, and the template is instantiated
        // here without a scene that could bring one.
        engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        auto tmpl = engine::ObjectTemplate::FromJson(UINoticeTip::PREFAB_PATH, ExamplePrefab());
        // A fatal failure in SetUp makes GoogleTest skip the test body, so tip is never used
        // unset.
        ASSERT_TRUE(tmpl);
        tip = UINoticeTip::Instance();
        tip->set_UIGameObject(engine::Object::Instantiate(*tmpl));
    }
    void TearDown() override { engine::Engine::Reset(); }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Step(1.0 / 60);
    }

    // As a member it exists before SetUp runs, so it also records what loading the template logs;
    // the test's first check relies on that.
    testsupport::LogCapture log;
    UINoticeTip* tip = nullptr;
};

TEST_F(NoticeAutoConfirmTest, ClicksTheFirstShownButtonAfterItsDelay) {
    EXPECT_TRUE(log.Errors().empty()) << "the example template has every part of the dialog";
    // Attached once for all the notices below, so the three-frame wait has to begin again with
    // each one.
    tools::NoticeAutoConfirm::Attach(3);
    const struct {
        int buttons;
        int index;
        const char* logged;
    } cases[] = {
        {2, 0, "auto-confirm: answered the notice \"Update\" with \"Later\""},
        {1, 0, "auto-confirm: answered the notice \"Update\" with \"OK\""},
        {3, 0, "auto-confirm: answered the notice \"Update\" with \"Later\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.buttons);
        // Collects which callbacks ran, so a wrong button, a second click or no click all show up
        // in one comparison.
        std::vector<int> ran;
        if (c.buttons == 1) tip->ShowOneButtonTip("Update", "A new version is out.", "OK", [&] { ran.push_back(0); });
        if (c.buttons == 2) {
            tip->ShowTwoButtonTip(
                "Update", "A new version is out.", "Later", "Now", [&] { ran.push_back(0); },
                [&] { ran.push_back(1); });
        }
        if (c.buttons == 3) {
            // Only the first button has a callback, as it is the one expected to be clicked.
            tip->ShowThreeButtonTip(
                "Update", "A new version is out.", "Later", "Info", "Now", [&] { ran.push_back(0); }, nullptr, nullptr);
        }
        Frames(2);
        // After two of the three frames nothing may have been clicked. From the second case on,
        // this also requires that showing a notice sets the index back to -1, because the previous
        // answer left it at 0.
        EXPECT_EQ(UINoticeTip::get_LastClickIndex(), -1) << "still shown for the screenshots";
        Frames(1);
        EXPECT_EQ(UINoticeTip::get_LastClickIndex(), c.index);
        EXPECT_EQ(ran, std::vector<int>{c.index});
        EXPECT_EQ(log.Count(c.logged), 1u);
        // The first and third cases log the same text, so without clearing, the third would count
        // 2.
        log.Clear();
    }
    // A hidden notice is not answered.
    tip->ShowOneButtonTip("Hidden", "", "OK", nullptr);
    tip->HideTip();
    // Five frames are more than the delay of three, so a pending answer would have come by now.
    Frames(5);
    EXPECT_EQ(UINoticeTip::get_LastClickIndex(), -1);
}

}  // namespace
