// The notice dialog on a dialog object built from a template, answered by clicks that go through
// the event system (the buttons' handlers are never called directly).
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "binding/LuaEnv.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UiTypes.h"
#include "launch/UINoticeTip.h"
#include "lua/ShellRegistration.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LuaEval.h"
#include "tests/support/NoticeDialog.h"

namespace {

using Slot = UINoticeTip::SlotIndex;

// The helpers below look things up in the dialog member, while the tip shows its notices on
// whatever object it was last given. A test that hands the tip another object has to change dialog
// as well.
class UINoticeTipTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        testsupport::MakeEventSystem();
        // The dialog has to be complete and handed to the tip before the notice below can be shown
        // and clicked.
        dialog = Build(true, true);
        tip = UINoticeTip::Instance();
        tip->set_UIGameObject(dialog);
        // The answered index is class-wide: start every test from an answered notice.
        tip->ShowOneButtonTip("", "", "", nullptr);
        // Leaves the recorded index at 0 and no notice waiting, the state that tests such as
        // WaitForResponseEndsOnlyWithAnAnswer check first.
        Click(Slot::MIDDLE);
        // Drops whatever the setup logged, so that error counts in a test start from zero.
        log.Clear();
    }
    void TearDown() override { engine::Engine::Reset(); }

    // Passing false leaves out ContentRoot/ButtonThree or ContentRoot/NoticeInfo respectively. The
    // check inside records a failure but does not stop the test, because an EXPECT lets the
    // function go on and return its value.
    static engine::GameObject* Build(bool withThirdSlot, bool withNotice) {
        engine::GameObject* built = testsupport::BuildNoticeDialog(withThirdSlot, withNotice);
        EXPECT_TRUE(built);
        return built;
    }
    // A click on the middle of a slot's button, through the event system (nothing is hit when
    // the slot is hidden).
    void Click(Slot slot) {
        // The frame comes first and the layout after it: the click position is taken from the
        // rectangles, which have to reflect what the last Show call made visible.
        engine::Engine::Step(1.0 / 60);
        engine::UILayout::Update();  // rectangles of what was just shown
        // The slot's value is the index into this table, so the order of the paths has to follow
        // SlotIndex. The same holds for the tables in SlotShown, Listeners and the first test.
        static const char* paths[] = {"ContentRoot/ButtonOne/Button", "ContentRoot/ButtonTwo/Button",
                                      "ContentRoot/ButtonThree/Button"};
        // The button has to exist in the dialog but need not be visible. A hidden one still yields
        // a position to click, which is how a test proves that nothing answers there.
        auto* graphic = dialog->FindChild(paths[slot])->GetComponent<engine::Graphic>();
        engine::EventSystem::current()->Click(graphic->screenRect().center());
    }
    std::string Label(const std::string& path) const {
        return dialog->FindChild("ContentRoot/" + path)->GetComponent<engine::Text>()->text();
    }
    // Reads the slot's own flag, not that of its parents, so the result does not depend on whether
    // the dialog itself is hidden.
    bool SlotShown(Slot slot) const {
        static const char* paths[] = {"ContentRoot/ButtonOne", "ContentRoot/ButtonTwo", "ContentRoot/ButtonThree"};
        return dialog->FindChild(paths[slot])->activeSelf();
    }
    // Counts the click handlers on a slot's button. Zero after an answer means the notice left
    // nothing behind that a later click could run.
    std::size_t Listeners(Slot slot) const {
        static const char* paths[] = {"ContentRoot/ButtonOne/Button", "ContentRoot/ButtonTwo/Button",
                                      "ContentRoot/ButtonThree/Button"};
        return dialog->FindChild(paths[slot])->GetComponent<engine::Button>()->onClick().GetListenerCount();
    }

    engine::GameObject* dialog = nullptr;
    UINoticeTip* tip = nullptr;
    testsupport::LogCapture log;
};

// The answer counts the shown buttons from the left and is not the slot number: RIGHT answers 1 in
// the two-button form, where MIDDLE is hidden, but 2 in the three-button form. MIDDLE alone
// answers 0.
TEST_F(UINoticeTipTest, EachFormAnswersWithTheIndexOfTheButtonClicked) {
    struct Case {
        const char* name;
        int buttons;
        Slot clicked;
        int index;
        std::vector<Slot> shown;
    };
    const Case cases[] = {
        {"one", 1, Slot::MIDDLE, 0, {Slot::MIDDLE}},
        {"two, left", 2, Slot::LEFT, 0, {Slot::LEFT, Slot::RIGHT}},
        {"two, right", 2, Slot::RIGHT, 1, {Slot::LEFT, Slot::RIGHT}},
        {"three, left", 3, Slot::LEFT, 0, {Slot::LEFT, Slot::MIDDLE, Slot::RIGHT}},
        {"three, middle", 3, Slot::MIDDLE, 1, {Slot::LEFT, Slot::MIDDLE, Slot::RIGHT}},
        {"three, right", 3, Slot::RIGHT, 2, {Slot::LEFT, Slot::MIDDLE, Slot::RIGHT}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> ran;
        // Each action appends its own number. The vector is captured by reference and outlives the
        // click; the number is copied, because the parameter is gone by the time the button is
        // pressed.
        auto action = [&ran](int i) { return [&ran, i] { ran.push_back(i); }; };
        if (c.buttons == 1) tip->ShowOneButtonTip("T", "C", "b0", action(0));
        if (c.buttons == 2) tip->ShowTwoButtonTip("T", "C", "b0", "b1", action(0), action(1));
        if (c.buttons == 3) tip->ShowThreeButtonTip("T", "C", "b0", "b1", "b2", action(0), action(1), action(2));
        EXPECT_TRUE(dialog->activeSelf());
        EXPECT_TRUE(tip->get_IsShowing());
        // Showing a notice puts the index back to -1, which stands for "not answered yet". Without
        // that, the answer of the previous row would still be readable here.
        EXPECT_EQ(UINoticeTip::get_LastClickIndex(), -1);
        EXPECT_FALSE(tip->get_isDone());
        EXPECT_EQ(Label("BgParent/TitleBg/Name"), "T");
        EXPECT_EQ(Label("NoticeInfo"), "C");
        for (Slot s : {Slot::LEFT, Slot::MIDDLE, Slot::RIGHT}) {
            // The position in the shown list is also the number in the expected label. For "two,
            // right", RIGHT is at position 1, so ButtonThree must read "b1"; a slot not in the
            // list must be hidden.
            const auto at = std::find(c.shown.begin(), c.shown.end(), s);
            EXPECT_EQ(SlotShown(s), at != c.shown.end()) << s;
            if (at != c.shown.end()) {
                const std::string paths[] = {"ButtonOne", "ButtonTwo", "ButtonThree"};
                EXPECT_EQ(Label(paths[s] + "/Button/Text"), "b" + std::to_string(at - c.shown.begin()));
            }
        }
        Click(c.clicked);
        // Comparing the whole vector proves two things at once: the clicked action ran exactly
        // once, and no other button's action ran with it.
        EXPECT_EQ(ran, std::vector<int>{c.index});
        EXPECT_EQ(UINoticeTip::get_LastClickIndex(), c.index);
        EXPECT_TRUE(tip->get_isDone());
        EXPECT_FALSE(tip->get_IsShowing());
        EXPECT_FALSE(dialog->activeSelf());
        // Checks the hidden slots too. A handler left on one of them would run again when a later
        // form shows that slot.
        for (Slot s : {Slot::LEFT, Slot::MIDDLE, Slot::RIGHT}) EXPECT_EQ(Listeners(s), 0u) << s;
    }
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(UINoticeTipTest, TheActionRunsBeforeTheIndexIsRecorded) {
    // Starts at a value that is neither -1 nor a possible index, so an action that never ran
    // cannot pass for one that saw -1.
    int seen = 5;
    tip->ShowTwoButtonTip("T", "C", "a", "b", nullptr, [&] { seen = UINoticeTip::get_LastClickIndex(); });
    Click(Slot::RIGHT);
    // While the action runs the notice still counts as unanswered; the index 1 appears only after
    // the action has returned. Code inside an action therefore cannot read its own answer from the
    // index.
    EXPECT_EQ(seen, -1);
    EXPECT_EQ(UINoticeTip::get_LastClickIndex(), 1);
}

TEST_F(UINoticeTipTest, ASecondNoticeReplacesTheFirstOnesTextsAndActions) {
    std::vector<std::string> ran;
    tip->ShowTwoButtonTip(
        "first", "1", "a", "b", [&] { ran.push_back("a"); }, [&] { ran.push_back("b"); });
    // Shown while the first notice is still unanswered. It takes over the same dialog, and the
    // first notice's actions must go with its texts.
    tip->ShowOneButtonTip("second", "2", "ok", [&] { ran.push_back("ok"); });
    EXPECT_EQ(Label("BgParent/TitleBg/Name"), "second");
    Click(Slot::LEFT);  // hidden now: nothing answers
    Click(Slot::RIGHT);
    // The clicks on the two hidden slots neither ran an action nor recorded an answer, so the
    // second notice is still waiting.
    EXPECT_EQ(UINoticeTip::get_LastClickIndex(), -1);
    Click(Slot::MIDDLE);
    EXPECT_EQ(ran, std::vector<std::string>{"ok"});
    EXPECT_EQ(UINoticeTip::get_LastClickIndex(), 0);
}

// A routine on the dialog's own service waits for the answer; hiding the dialog records nothing.
TEST_F(UINoticeTipTest, WaitForResponseEndsOnlyWithAnAnswer) {
    EXPECT_TRUE(tip->get_isDone()) << "answered, no notice waiting";
    EXPECT_EQ(tip->get_progress(), 0.0f);
    tip->ShowOneButtonTip("T", "C", "ok", nullptr);
    engine::RoutineHandle wait = tip->StartCoroutine(tip->WaitForResponse());
    // Hiding is not answering. The index stays at -1, so the routine is still waiting after five
    // frames.
    tip->HideTip();
    for (int i = 0; i < 5; ++i) engine::Engine::Step(1.0 / 60);
    EXPECT_FALSE(wait.IsDone());
    // IsShowing follows the pending answer and not the visibility: it is true here although the
    // dialog object is inactive.
    EXPECT_TRUE(tip->get_IsShowing());
    EXPECT_EQ(UINoticeTip::get_LastClickIndex(), -1);
    EXPECT_FALSE(dialog->activeSelf());

    // The routine waits for an answer to be recorded, not for one particular notice, so answering
    // this second notice also ends the wait begun for the first.
    tip->ShowOneButtonTip("again", "C", "ok", nullptr);
    Click(Slot::MIDDLE);
    EXPECT_FALSE(wait.IsDone()) << "resumed by the frame loop, not by the click";
    engine::Engine::Step(1.0 / 60);
    EXPECT_TRUE(wait.IsDone());
    // Answered: a new wait ends at once.
    EXPECT_TRUE(tip->StartCoroutine(tip->WaitForResponse()).IsDone());
}

TEST_F(UINoticeTipTest, WithoutADialogObjectNothingIsShown) {
    tip->ShowOneButtonTip("T", "C", "ok", nullptr);
    Click(Slot::MIDDLE);
    // Fixes a known answer first, so the later check for 0 shows that the refused notice did not
    // reset the index to -1.
    ASSERT_EQ(UINoticeTip::get_LastClickIndex(), 0);
    tip->set_UIGameObject(nullptr);
    log.Clear();
    // Without a dialog object the call logs one error and leaves the state as it was.
    tip->ShowTwoButtonTip("T", "C", "a", "b", nullptr, nullptr);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"You should set UIGameObject first!"});
    EXPECT_EQ(UINoticeTip::get_LastClickIndex(), 0);
    EXPECT_FALSE(tip->get_IsShowing());
    // The recorded index is 0, yet isDone is false because there is no dialog object. The wait
    // below still ends at once, so a caller that waits after a refused notice does not hang.
    EXPECT_FALSE(tip->get_isDone());
    EXPECT_TRUE(tip->StartCoroutine(tip->WaitForResponse()).IsDone());
}

TEST_F(UINoticeTipTest, MissingPartsAreLoggedOnceByPathAndLeftOut) {
    engine::GameObject* partial = Build(false, false);
    tip->set_UIGameObject(partial);
    const auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 2u);
    // The missing parts are reported in a fixed order, notice text first and third button second,
    // and each message carries the quoted path.
    EXPECT_NE(errors[0].find("\"ContentRoot/NoticeInfo\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("\"ContentRoot/ButtonThree\""), std::string::npos) << errors[1];
    tip->set_UIGameObject(partial);
    EXPECT_EQ(log.Errors().size(), 2u) << "the same object is not wired again";

    // Click and Label read this member, so it has to point at the object the tip now uses.
    dialog = partial;
    int ran = 0;
    // All three buttons are requested although the third slot is absent. The parts that exist
    // still work, and the middle button keeps index 1.
    tip->ShowThreeButtonTip(
        "T", "C", "a", "b", "c", nullptr, [&] { ++ran; }, nullptr);
    EXPECT_EQ(Label("BgParent/TitleBg/Name"), "T");
    Click(Slot::MIDDLE);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(UINoticeTip::get_LastClickIndex(), 1);
    // Showing a notice on the incomplete dialog adds no errors beyond the two logged when the
    // object was set.
    EXPECT_EQ(log.Errors().size(), 2u);
}

TEST_F(UINoticeTipTest, AFailingActionStillAnswersTheNotice) {
    // The exception must not escape through the click. It is logged once, and the notice is then
    // closed and recorded as answered with index 0, so nobody waits forever because an action
    // failed.
    tip->ShowOneButtonTip("T", "C", "ok", [] { throw std::runtime_error("broken action"); });
    Click(Slot::MIDDLE);
    EXPECT_EQ(UINoticeTip::get_LastClickIndex(), 0);
    EXPECT_FALSE(dialog->activeSelf());
    EXPECT_EQ(log.Count("broken action"), 1u);
}

TEST_F(UINoticeTipTest, ANoticeShownByAnActionStaysUpAndWaits) {
    int second = 0;
    // The second notice is shown from inside the first one's click, at a point where the first
    // answer has not been recorded yet.
    tip->ShowOneButtonTip("first", "1", "next",
                          [&] { tip->ShowTwoButtonTip("second", "2", "a", "b", nullptr, [&] { ++second; }); });
    Click(Slot::MIDDLE);
    // What follows the first action must leave the new notice alone. Hiding the dialog would take
    // it off the screen, and recording index 0 would mark it as answered before anyone clicked.
    EXPECT_TRUE(dialog->activeSelf());
    EXPECT_EQ(Label("BgParent/TitleBg/Name"), "second");
    EXPECT_EQ(UINoticeTip::get_LastClickIndex(), -1);
    Click(Slot::RIGHT);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(UINoticeTip::get_LastClickIndex(), 1);
}

TEST_F(UINoticeTipTest, DisposeDestroysTheDialogObject) {
    // Watches the object through its destruction. The dialog member keeps the old address, so it
    // must not be used after the frame below.
    engine::Ref<engine::GameObject> object(dialog);
    tip->Dispose();
    engine::Engine::Step(1.0 / 60);
    EXPECT_TRUE(object.IsNull());
    EXPECT_EQ(tip->get_UIGameObject(), nullptr);
    // SetUp left an answered notice, but isDone also needs a dialog object, and that is gone.
    EXPECT_FALSE(tip->get_isDone());
}

// The script-facing members: a script shows the notice with Lua actions and reads the answer.
TEST_F(UINoticeTipTest, ScriptsShowNoticesAndReadTheirAnswers) {
    binding::LuaEnv env;
    // Has to come before the script, which reaches the class through the native table.
    RegisterShellClasses(env);
    std::string error;
    // Instance, IsShowing, isDone and progress are read as plain fields, while ShowThreeButtonTip
    // is called with a colon. A nil action is accepted for a button that needs none, and
    // LastClickIndex is read on the class here.
    ASSERT_TRUE(env.DoString(R"(
        tip = native.UINoticeTip.Instance
        seen = {}
        tip:ShowThreeButtonTip("T", "C", "a", "b", "c", nil,
            function() seen[#seen + 1] = "middle saw " .. native.UINoticeTip.LastClickIndex end, nil)
        waiting = tostring(tip.IsShowing) .. "/" .. tostring(tip.isDone) .. "/" .. native.UINoticeTip.LastClickIndex
        dialog = tip.UIGameObject.name .. "/" .. tip.progress
    )",
                             "notice", &error))
        << error;
    EXPECT_EQ(testsupport::EvalLua(&env, "waiting"), "true/false/-1");
    // The progress arrives as a Lua float and prints as "0.0", whereas the index above is an
    // integer and prints as "-1".
    EXPECT_EQ(testsupport::EvalLua(&env, "dialog"), "UINoticeTip(Clone)/0.0");
    Click(Slot::MIDDLE);
    // Lua actions keep the same order as C++ ones: the function saw -1, and the index became 1
    // after it returned.
    EXPECT_EQ(testsupport::EvalLua(&env, "table.concat(seen, ',')"), "middle saw -1");
    EXPECT_EQ(testsupport::EvalLua(&env, "native.UINoticeTip.LastClickIndex .. '/' .. tip.LastClickIndex"), "1/1");
    EXPECT_EQ(testsupport::EvalLua(&env, "tostring(tip.IsShowing) .. '/' .. tostring(tip.isDone)"), "false/true");
    // Assigning nil from a script takes the dialog away, so the call after it logs the error
    // without raising one in Lua.
    ASSERT_TRUE(env.DoString("tip.UIGameObject = nil tip:ShowOneButtonTip('T', 'C', 'ok', nil)", "unset", &error))
        << error;
    EXPECT_EQ(log.Count("You should set UIGameObject first!"), 1u);
    env.Dispose();
}

}  // namespace
