// A script's tweens, clip events and director listeners go with its Lua environment (the shell
// disposes it on a restart after a hot update): nothing calls into the closed state or logs an
// error on later frames, and what does not hold a script function carries on. Coroutines wait
// for tweens by yielding their wait objects.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "binding/LuaEnv.h"
#include "engine/anim/AnimTypes.h"
#include "engine/anim/Animation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Engine.h"
#include "engine/timeline/TimelineTypes.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiTypes.h"
#include "lua/ShellRegistration.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LuaEval.h"

namespace {

// Ends a Lua environment in mid-play and checks what the engine still runs afterwards, then checks
// tween motions and waits. The fixture holds the environment by pointer, so its end can be placed
// before the engine's reset. The count of active tweens is shared by all environments, which lets
// a test see which ones a disposal removed. TweenWaitTest reuses the fixture to run one coroutine
// body over a table of tweens and waits, whose lengths are given in frames of 0.125 s.
class ScriptLifetimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::RegisterUiTypes();
        engine::RegisterAnimTypes();
        engine::RegisterTimelineTypes();
        env = std::make_unique<binding::LuaEnv>();
        RegisterShellClasses(*env);
    }
    // The environment goes first, so its cleanup finds the engine's tweens and objects still in
    // place.
    void TearDown() override {
        env.reset();
        engine::Engine::Reset();
    }
    void Run(const std::string& chunk) {
        std::string error;
        EXPECT_TRUE(env->DoString(chunk, "test", &error)) << error;
    }
    std::string Eval(const std::string& e) { return testsupport::EvalLua(env.get(), e); }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Step(0.125);
    }
    std::unique_ptr<binding::LuaEnv> env;
};

TEST_F(ScriptLifetimeTest, DisposingTheEnvironmentDropsWhatHoldsItsFunctions) {
    // Each tween but the first move in x holds a Lua function somewhere: as getter or setter, as a
    // callback, in a sequence, or on a tween inside a sequence. The four-second lengths keep them
    // from ending on their own before the checks. The clip has one event with a function and one
    // with a plain name.
    Run(R"(
        local E, T = native.Engine, native.Tweening.Tweens
        value = 0
        T.To(function() return value end, function(v) value = v end, 10, 4)
        box = E.GameObject.Create("Box")
        box.transform:DOLocalMoveX(8, 1):SetEase(native.Tweening.Ease.Linear)
        box.transform:DOLocalMoveY(8, 4):OnComplete(function() done = true end):OnKill(function() killed = true end)
        local seq = T.Sequence()
        seq:Append(box.transform:DOScale(2, 4)):AppendCallback(function() called = true end)
        T.Sequence():Append(box.transform:DORotate(E.Vector3(0, 0, 90), 4):OnUpdate(function() end))
        T.To(function() return "" end, function(s) text = s end, "abcdef", 4)

        local clip = E.AnimationClip("Slide")
        clip:SetCurve("", "Transform", "localPosition.z", E.AnimationCurve.Linear(0, 0, 4, 4))
        clip:AddEvent(0.5, function() halfway = true end)
        clip:AddEvent(0.75, "OnHalf")
        local panel = E.GameObject.Create("Panel")
        local anim = panel:AddComponent("Animation")
        anim:AddClip(clip, "Slide")
        anim:Play("Slide")

        local timeline = E.Timeline.TimelineAsset.FromJson("t", [[
          {"tracks": [{"type": "SignalTrack", "name": "S", "markers": [{"time": 0.5, "signal": "Boom"}]}],
           "duration": 1}]])
        local director = E.GameObject.Create("Director"):AddComponent("PlayableDirector")
        director.playOnAwake = false
        director.extrapolationMode = native.Engine.Playables.DirectorWrapMode.Loop
        director:AddSignalListener(function() heard = true end)
        director:AddStoppedListener(function() stopped = true end)
        director:Play(timeline)
    )");
    Frames(1);
    // Two value tweens, two shortcuts and two sequences make six; a tween inside a sequence is not
    // counted on its own.
    ASSERT_EQ(engine::TweenManager::TotalActiveTweens(), 6);
    testsupport::LogCapture log;
    // Closes the Lua state but leaves the object in place; TearDown destroys it later. From here
    // on the checks go through C++, as no Lua is left to evaluate.
    ASSERT_TRUE(env->Dispose());
    // The tweens holding script functions are gone at once, without their OnKill; the plain
    // shortcut carries on.
    EXPECT_EQ(engine::TweenManager::TotalActiveTweens(), 1);
    // 1.5 s more go past the clip events, the signal at 0.5 s and the end of the one-second move,
    // so a callback left behind would have been due by now.
    Frames(12);
    // The streamed part is evaluated on failure alone, so front() is not called on an empty list.
    EXPECT_EQ(log.ErrorCount(), 0u) << log.Errors().front();
    engine::GameObject* box = engine::GameObject::Find("Box");
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->transform()->localPosition().x, 8);
    engine::GameObject* panel = engine::GameObject::Find("Panel");
    ASSERT_NE(panel, nullptr);
    auto* anim = panel->GetComponent<engine::Animation>();
    ASSERT_NE(anim, nullptr);
    // The script held the clip in a local of a state that is now closed, so the animation itself
    // has to keep it alive.
    ASSERT_TRUE(anim->GetState("Slide") && anim->GetState("Slide")->clip());
    // The clip plays on; only the event with a script function is dropped.
    ASSERT_EQ(anim->GetState("Slide")->clip()->events().size(), 1u);
    EXPECT_EQ(anim->GetState("Slide")->clip()->events()[0].functionName, "OnHalf");
    // The curve climbs one unit a second. At the disposal z was about 0.125, so passing 1 shows
    // that the clip kept moving.
    EXPECT_GT(panel->transform()->localPosition().z, 1);
}

TEST_F(ScriptLifetimeTest, TweensOfAnotherEnvironmentSurviveADisposal) {
    // A second environment beside the fixture's own; both put their tweens into the one manager.
    binding::LuaEnv other;
    RegisterShellClasses(other);
    Run("value = 0; native.Tweening.Tweens.To(function() return value end, function(v) value = v end, 10, 1)"
        ":SetEase(native.Tweening.Ease.Linear)");
    ASSERT_TRUE(
        other.DoString("native.Tweening.Tweens.To(function() return 0 end, function(v) end, 10, 1)", "other", nullptr));
    EXPECT_EQ(engine::TweenManager::TotalActiveTweens(), 2);
    // One tween goes and one stays, and the next check tells which: the survivor still writes to
    // the fixture's global.
    ASSERT_TRUE(other.Dispose());
    EXPECT_EQ(engine::TweenManager::TotalActiveTweens(), 1);
    // Half of the one-second linear tween to 10 gives 5, so the disposal neither stopped nor
    // disturbed it.
    Frames(4);
    EXPECT_EQ(Eval("value"), "5.0");
}

TEST_F(ScriptLifetimeTest, ScriptMovesAlongPathsJumpsBlendsAndFlashes) {
    Run(R"(
        local E, T, Ease, Path = native.Engine, native.Tweening.Tweens, native.Tweening.Ease, native.Tweening.PathType
        a = E.GameObject.Create("A").transform
        a:DOPath({E.Vector3(4, 0, 0), E.Vector3(4, 2, 0)}, 1, Path.Linear):SetEase(Ease.Linear)
        b = E.GameObject.Create("B").transform
        b:DOLocalPath({E.Vector3(2, 2, 0), E.Vector3(4, 0, 0)}, 1, Path.CatmullRom, 0, 20):SetEase(Ease.Linear)
        c = E.GameObject.Create("C").transform
        c:DOJump(E.Vector3(4, 0, 0), 2, 2, 1):SetEase(Ease.Linear)
        d = E.GameObject.Create("D").transform
        d:DOBlendableMoveBy(E.Vector3(2, 0, 0), 1):SetEase(Ease.Linear)
        d:DOBlendableLocalMoveBy(E.Vector3(0, 2, 0), 1):SetEase(Ease.Linear)
        flash = 0
        T.To(function() return flash end, function(v) flash = v end, 1, 1):SetEase(Ease.Flash, 2)
    )");
    // Half a second, the middle of each motion. The straight path is 4 + 2 = 6 long, so 3 units
    // along it is still on the first leg, at x = 3.
    Frames(4);
    EXPECT_EQ(Eval("a.position.x .. ',' .. a.position.y"), "3.0,0.0");
    // The curve is symmetrical about its middle point (2, 2), so half way lies there; rounding to
    // three places allows for the curve's inexact sampling.
    EXPECT_EQ(Eval("string.format('%.3f,%.3f', b.localPosition.x, b.localPosition.y)"), "2.000,2.000");
    // Two jumps in one second: at the half the first has just landed, so y is 0 while x is half of
    // 4.
    EXPECT_EQ(Eval("c.position.x .. ',' .. c.position.y"), "2.0,0.0");
    // Two blendable moves on one transform add up instead of overwriting each other, so each
    // contributes its half.
    EXPECT_EQ(Eval("d.position.x .. ',' .. d.position.y"), "1.0,1.0");
    // A flash of 2 goes to the end value and back in one run: 1 at the middle, and 0 at the end,
    // though the tween's target is 1.
    EXPECT_EQ(Eval("flash"), "1.0");
    Frames(4);
    EXPECT_EQ(Eval("flash"), "0.0");
    EXPECT_EQ(Eval("native.Tweening.Ease.InOutFlash"), "35");
}

// The tween and the wait are Lua source pasted into the test's chunk, so they can use its globals
// `value` and `t`. The frame count is the awaited time divided by 0.125: one second is 8.
struct WaitCase {
    const char* name;
    const char* tween;  // a tween expression, 1 second, 0.125 s frames
    const char* wait;   // the wait object, of `t`
    int frames;         // frames until the coroutine goes on (within one frame); -1: never
};

class TweenWaitTest : public ScriptLifetimeTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(TweenWaitTest, CoroutineGoesOnWhenTheWaitEnds) {
    const WaitCase& c = GetParam();
    // `value` has to exist before the tween reads it, and `t` before the coroutine asks it for a
    // wait object. The coroutine notes the current `frame` when it goes on.
    Run(std::string(R"(
        value, resumedAt, frame = 0, nil, 0
        t = )") +
        c.tween + R"(
        runner = native.Engine.GameObject.Create("Runner"):AddMissingComponent("CoroutineRunner")
        runner:StartCoroutine(function()
            coroutine.yield()" +
        c.wait + R"()
            resumedAt = frame
        end)
    )");
    // The number is set ahead of the step, so a coroutine that resumes during step i records i.
    // Forty frames are 5 s, well past the longest expected wait of 24.
    for (int i = 1; i <= 40; ++i) {
        Run("frame = " + std::to_string(i));
        Frames(1);
    }
    // A coroutine still waiting has left resumedAt nil, which becomes -1 so that it can be read as
    // a number.
    const int resumed = std::stoi(Eval("resumedAt or -1"));
    if (c.frames < 0) {
        EXPECT_EQ(resumed, -1) << c.name;
        return;
    }
    // Not earlier than the awaited moment, and at most one frame late, as the coroutine may be
    // looked at before the tween moves in a frame.
    EXPECT_GE(resumed, c.frames) << c.name;
    EXPECT_LE(resumed, c.frames + 1) << c.name;
}

// How the counts come about: three loops of 1 s are 24 frames, two elapsed loops of an endless
// tween 16, a delay of 1 s and a run of 1 s together 16, and a position of 0.5 s is 4 whatever the
// tween's length. A tween that is not auto-killed completes without a kill, so that wait stays
// open. Test names are built from the index because the case names contain spaces, which the test
// framework does not accept.
INSTANTIATE_TEST_SUITE_P(
    Waits, TweenWaitTest,
    ::testing::Values(
        WaitCase{"completion",
                 "native.Tweening.Tweens.To(function() return value end, function(v) value = v end, 1, 1)",
                 "t:WaitForCompletion()", 8},
        WaitCase{"completion after loops",
                 "native.Tweening.Tweens.To(function() return value end, function(v) value = v end, 1, 1):SetLoops(3)",
                 "t:WaitForCompletion()", 24},
        WaitCase{"elapsed loops",
                 "native.Tweening.Tweens.To(function() return value end, function(v) value = v end, 1, 1):SetLoops(-1)",
                 "t:WaitForElapsedLoops(2)", 16},
        WaitCase{"kill of an auto-killed tween",
                 "native.Tweening.Tweens.To(function() return value end, function(v) value = v end, 1, 1):SetDelay(1)",
                 "t:WaitForKill()", 16},
        WaitCase{"kill of a kept tween never comes",
                 "native.Tweening.Tweens.To(function() return value end, function(v) value = v end, 1, 1)"
                 ":SetAutoKill(false)",
                 "t:WaitForKill()", -1},
        WaitCase{"position", "native.Tweening.Tweens.To(function() return value end, function(v) value = v end, 1, 2)",
                 "t:WaitForPosition(0.5)", 4},
        WaitCase{
            "start after the delay",
            "native.Tweening.Tweens.To(function() return value end, function(v) value = v end, 1, 1):SetDelay(0.5)",
            "t:WaitForStart()", 4}),
    [](const ::testing::TestParamInfo<WaitCase>& p) { return "Case" + std::to_string(p.index); });

}  // namespace
