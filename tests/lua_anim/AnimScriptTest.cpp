// Scripts tween values and engine objects, build and play clips, and hear timeline signals.
#include <gtest/gtest.h>

#include <string>

#include "binding/LuaEnv.h"
#include "engine/anim/AnimTypes.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Engine.h"
#include "engine/timeline/TimelineTypes.h"
#include "engine/ui/UiTypes.h"
#include "lua/ShellRegistration.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LuaEval.h"

namespace {

// Runs Lua chunks against the tween, animation and timeline classes and compares results as text.
// A chunk leaves what a later check needs in Lua globals, since its locals are gone when it ends.
// Time moves through Frames, in steps of 0.125 s, so a second is eight frames and the expected
// values at a quarter or a half come out exact. Engine state is global, so it is reset before and
// after a test, while the Lua environment is new for each one.
class AnimScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::RegisterUiTypes();
        engine::RegisterAnimTypes();
        engine::RegisterTimelineTypes();
        RegisterShellClasses(env);
    }
    // Runs before the fixture's members are destroyed, so the Lua state is still open while the
    // engine resets.
    void TearDown() override { engine::Engine::Reset(); }
    // A failing chunk adds a non-fatal failure carrying the Lua error, and the test goes on to its
    // checks.
    void Run(const std::string& chunk) {
        std::string error;
        EXPECT_TRUE(env.DoString(chunk, "test", &error)) << error;
    }
    std::string Eval(const std::string& e) { return testsupport::EvalLua(&env, e); }
    // 0.125 has an exact binary form, so adding steps gathers no rounding error: eight of them
    // make exactly 1 s.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Step(0.125);
    }
    binding::LuaEnv env;
};

TEST_F(AnimScriptTest, ScriptTweensANumberWithCallbacksAndLoops) {
    Run(R"(
        local T, Ease, LoopType = native.Tweening.Tweens, native.Tweening.Ease, native.Tweening.LoopType
        value, calls = 0, {}
        tween = T.To(function() return value end, function(v) value = v end, 10, 1)
            :SetEase(Ease.Linear):SetLoops(2, LoopType.Yoyo):SetId("score")
            :OnStart(function() calls[#calls + 1] = "start" end)
            :OnStepComplete(function() calls[#calls + 1] = "step" end)
            :OnComplete(function() calls[#calls + 1] = "complete" end)
            :OnKill(function() calls[#calls + 1] = "kill" end)
    )");
    // Half a second into the first loop: 10 * 0.5 = 5.
    Frames(4);
    EXPECT_EQ(Eval("value"), "5.0");
    EXPECT_EQ(Eval("native.Tweening.Tweens.IsTweening('score')"), "true");
    // Sixteen frames in all make 2 s, the end of both loops. The yoyo loop runs from 10 back to 0,
    // and the step callback has come once per loop. The kill follows the completion, as nothing
    // here turns auto-kill off.
    Frames(12);
    EXPECT_EQ(Eval("value"), "0.0");
    EXPECT_EQ(Eval("table.concat(calls, ',')"), "start,step,step,complete,kill");
    EXPECT_EQ(Eval("tween:IsActive()"), "false");
    EXPECT_EQ(Eval("tween:Elapsed()"), "0.0");  // a killed tween reads as nothing, without an error
    // Evaluated values arrive as text, where a Lua integer has no decimal point and a float does,
    // hence "27" here and "5.0" above.
    EXPECT_EQ(Eval("native.Tweening.Ease.OutBack"), "27");
}

// The getter's value and the end value go together: a vector, a colour, a string and a plain table
// with x and y each get their own way of blending. The setters replace the global with what they
// are handed.
TEST_F(AnimScriptTest, EndValueTypeChoosesTheKindOfTween) {
    Run(R"(
        local T, E, Ease = native.Tweening.Tweens, native.Engine, native.Tweening.Ease
        pos, col, words = E.Vector3(0, 0, 0), E.Color(0, 0, 0, 1), ""
        T.To(function() return pos end, function(v) pos = v end, E.Vector3(4, 8, -4), 1):SetEase(Ease.Linear)
        T.To(function() return col end, function(c) col = c end, E.Color(1, 0.5, 0, 0), 1):SetEase(Ease.Linear)
        T.To(function() return words end, function(s) words = s end, "abcd", 1)
        flat = {x = 0, y = 0}
        T.To(function() return flat end, function(v) flat = v end, {x = 2, y = 6}, 1):SetEase(Ease.Linear)
    )");
    // Half way through the one-second tweens. Channels blend separately: green goes 0 to 0.5 and
    // shows 0.25, alpha goes 1 to 0 and shows 0.5, and two of the four letters are written.
    Frames(4);
    EXPECT_EQ(Eval("pos.x .. ',' .. pos.y .. ',' .. pos.z"), "2.0,4.0,-2.0");
    EXPECT_EQ(Eval("col.r .. ',' .. col.g .. ',' .. col.a"), "0.5,0.25,0.5");
    EXPECT_EQ(Eval("words"), "ab");
    EXPECT_EQ(Eval("flat.x .. ',' .. flat.y"), "1.0,3.0");
}

TEST_F(AnimScriptTest, ScriptSequencesShortcutsOnObjects) {
    Run(R"(
        local V3 = native.Engine.Vector3
        box = native.Engine.GameObject.Create("Box")
        local t = box.transform
        log = {}
        seq = native.Tweening.Tweens.Sequence()
        seq:Append(t:DOLocalMove(V3(8, 0, 0), 1):SetEase(native.Tweening.Ease.Linear))
           :Join(t:DOScale(3, 1):SetEase(native.Tweening.Ease.Linear))
           :AppendCallback(function() log[#log + 1] = "moved" end)
           :Append(t:DOLocalMoveY(4, 0.5):SetEase(native.Tweening.Ease.Linear))
    )");
    // Join puts the scale beside the move, so at 0.5 s both are half done: x is 4 of 8, and the
    // scale has gone from 1 to 2 on its way to 3.
    Frames(4);
    EXPECT_EQ(Eval("box.transform.localPosition.x"), "4.0");
    EXPECT_EQ(Eval("box.transform.localScale.y"), "2.0");
    // Twelve frames reach 1.5 s, the whole sequence: the callback falls at 1 s, after the joined
    // pair, and the move in y takes the last half second.
    Frames(8);
    EXPECT_EQ(Eval("box.transform.localPosition.y"), "4.0");
    EXPECT_EQ(Eval("table.concat(log, ',')"), "moved");
    // Kill by target: the object's own tweens only.
    Run(R"(
        box.transform:DOLocalMoveZ(5, 1)
        killed = box.transform:DOKill()
    )");
    // The sequence has run out by now, so the fresh move in z is the one tween left to count.
    EXPECT_EQ(Eval("killed"), "1");
}

TEST_F(AnimScriptTest, TweenOfADestroyedObjectIsKilledAndTheScriptCarriesOn) {
    // Capturing starts ahead of the script, so an error logged while the object is destroyed
    // counts as well.
    testsupport::LogCapture log;
    Run(R"(
        local go = native.Engine.GameObject.Create("Doomed")
        tween = go.transform:DOMoveX(10, 1):OnKill(function() killedByEngine = true end)
        native.Engine.Object.DestroyImmediate(go)
    )");
    Frames(2);
    EXPECT_EQ(Eval("killedByEngine"), "true");
    EXPECT_EQ(Eval("tween:IsActive()"), "false");
    EXPECT_EQ(log.ErrorCount(), 0u);
}

// SetCurve takes the component type as a name for one clip and as a class for the other. Hold
// stays at the height where Slide ends, so a finished fade shows as exactly 100.
TEST_F(AnimScriptTest, ScriptBuildsAClipWithAnEventAndCrossFades) {
    Run(R"(
        local E = native.Engine
        go = E.GameObject.Create("Panel")
        local slide = E.AnimationClip("Slide")
        slide:SetCurve("", "Transform", "localPosition.x", E.AnimationCurve.Linear(0, 0, 1, 100))
        slide:AddEvent(0.5, function(e) halfway = e.time end)
        local hold = E.AnimationClip("Hold")
        hold:SetCurve("", E.Transform, "localPosition.x", E.AnimationCurve.Constant(0, 1, 100))
        hold.wrapMode = E.WrapMode.Loop
        anim = go:AddComponent("Animation")
        anim:AddClip(slide, "Slide")
        anim:AddClip(hold, "Hold")
        anim:Play("Slide")
    )");
    // 0.625 s along a line from 0 to 100 in one second gives 62.5; the event at 0.5 s has been
    // passed.
    Frames(5);
    EXPECT_EQ(Eval("go.transform.localPosition.x"), "62.5");
    EXPECT_EQ(Eval("halfway"), "0.5");
    EXPECT_EQ(Eval("anim:IsPlaying('Slide')"), "true");
    Run("anim:CrossFade('Hold', 0.5) ; state = anim:GetState('Hold')");
    // Two frames are 0.25 s of a 0.5 s fade, so the incoming clip has half its weight; two more
    // finish it.
    Frames(2);
    EXPECT_EQ(Eval("state.weight"), "0.5");
    Frames(2);
    EXPECT_EQ(Eval("anim:IsPlaying('Slide')"), "false");
    EXPECT_EQ(Eval("go.transform.localPosition.x"), "100.0");
    EXPECT_EQ(Eval("anim:GetState('Nope')"), "nil");
}

TEST_F(AnimScriptTest, TimelineSignalCallsLua) {
    Run(R"(
        local P = native.Engine.Playables
        local timeline = native.Engine.Timeline.TimelineAsset.FromJson("intro", [[
          {"tracks": [{"type": "SignalTrack", "name": "Events", "markers": [{"time": 0.25, "signal": "Boom"}]}],
           "duration": 1}]])
        director = native.Engine.GameObject.Create("Director"):AddComponent("PlayableDirector")
        director.playOnAwake = false
        director.extrapolationMode = P.DirectorWrapMode.None
        heard = {}
        director:AddSignalListener(function(signal) heard[#heard + 1] = signal end)
        director:AddStoppedListener(function(d) stoppedAt = d.time end)
        director:Play(timeline)
    )");
    // One frame reaches 0.125 s, short of the marker at 0.25 s; the second frame brings it.
    Frames(1);
    EXPECT_EQ(Eval("#heard"), "0");
    Frames(1);
    EXPECT_EQ(Eval("heard[1]"), "Boom");
    // Ten frames are 1.25 s, past the 1 s duration. With the None wrap mode the director stops
    // there, and its time already reads 0 when the stopped listener is called.
    Frames(8);
    EXPECT_EQ(Eval("stoppedAt"), "0.0");
    EXPECT_EQ(Eval("director.state"), "0");
    EXPECT_EQ(Eval("director.duration"), "1.0");
}

// The raw literal hands the backslashes to Lua, which turns them into the quotes of the JSON text.
// A number stands where the track array belongs.
TEST_F(AnimScriptTest, BadTimelineTextIsALuaErrorWithTheReason) {
    std::string error;
    EXPECT_FALSE(env.DoString(R"(native.Engine.Timeline.TimelineAsset.FromJson("x", "{\"tracks\": 1}"))", "t", &error));
    EXPECT_NE(error.find("'tracks' is not an array"), std::string::npos) << error;
}

}  // namespace
