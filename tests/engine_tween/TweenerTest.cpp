// Tweeners over stepped frames: timing, loops, delay, relative/from, speed-based, time scale,
// callbacks and the controls.
#include <string>
#include <vector>

#include "engine/runtime/Time.h"
#include "tests/engine_tween/TweenFixture.h"
#include "tests/support/LogCapture.h"

namespace {

using engine::Ease;
using engine::LoopType;
using engine::TweenManager;
using tweentest::TweenTest;

// At a quarter of the time OutQuad has covered 1 - 0.75 * 0.75 = 0.4375 of the way, so quad reads
// 4.375 where linear reads 2.5. The two frames after the end check that nothing moves the value
// any more.
TEST_F(TweenTest, FloatTweenFollowsItsEaseAndStopsAtTheEnd) {
    float linear = 0, quad = 0;
    FloatTween(linear, 10, 1);
    FloatTween(quad, 10, 1, Ease::OutQuad);
    Frames(2);  // 0.25 s
    EXPECT_FLOAT_EQ(linear, 2.5f);
    EXPECT_FLOAT_EQ(quad, 10 * (1 - 0.75f * 0.75f));
    Frames(6);
    EXPECT_FLOAT_EQ(linear, 10);
    EXPECT_EQ(TweenManager::TotalActiveTweens(), 0);  // auto-killed
    Frames(2);
    EXPECT_FLOAT_EQ(linear, 10);
}

TEST_F(TweenTest, LoopTypesOverTwoCycles) {
    struct Case {
        LoopType type;
        int loops;
        std::vector<float> expected;  // after 0.25, 0.75, 1.25, 1.75 s, then at the end
    };
    // Yoyo ends at the start after an even number of cycles and at the end value after an odd one,
    // hence its two rows. Incremental starts each cycle where the last one ended, so 1.25 seconds
    // gives 1 + 0.25.
    const std::vector<Case> cases = {
        {LoopType::Restart, 2, {0.25f, 0.75f, 0.25f, 0.75f, 1}},
        {LoopType::Yoyo, 2, {0.25f, 0.75f, 0.75f, 0.25f, 0}},
        {LoopType::Incremental, 2, {0.25f, 0.75f, 1.25f, 1.75f, 2}},
        {LoopType::Yoyo, 3, {0.25f, 0.75f, 0.75f, 0.25f, 1}},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh engine, as the loop runs inside a single test and the fixture
        // resets only around the whole of it.
        engine::Engine::Reset();
        float v = 0;
        int steps = 0;
        FloatTween(v, 1, 1)->SetLoops(c.loops, c.type)->OnStepComplete([&] { ++steps; });
        std::vector<float> seen;
        for (int i = 0; i < 4; ++i) {
            Frames(i == 0 ? 2 : 4);
            seen.push_back(v);
        }
        // The samples took 14 frames, or 1.75 seconds. Four more frames per loop bring two loops
        // to 2.75 seconds and three to 3.25, past the end in both cases.
        Frames(4 * c.loops);
        seen.push_back(v);
        // The floats are compared exactly, which works because the frame time and the sampled
        // values are exact in binary.
        EXPECT_EQ(seen, c.expected) << "loop type " << int(c.type) << " x" << c.loops;
        EXPECT_EQ(steps, c.loops);
    }
}

TEST_F(TweenTest, InfiniteLoopsNeverComplete) {
    float v = 0;
    bool completed = false;
    engine::TweenHandle h = FloatTween(v, 1, 0.5f)->SetLoops(-1)->OnComplete([&] { completed = true; })->handle();
    // Ten cycles of 0.5 take 5 seconds, and the remaining 0.125 is a quarter of the eleventh. With
    // endless loops there is no total length, which Duration reports as -1.
    Frames(41);  // 5.125 s
    EXPECT_FLOAT_EQ(v, 0.25f);
    EXPECT_FALSE(completed);
    ASSERT_TRUE(h.Get());
    EXPECT_EQ(h.Get()->CompletedLoops(), 10);
    EXPECT_EQ(h.Get()->Duration(), -1);
}

// Four tweens share one clock, so each expected value comes from 0.75 seconds: the delayed one has
// run for 0.25, the relative one adds 2 * 0.75 to its start of 5, and the one with From runs from
// 10 back to the 3 it found.
TEST_F(TweenTest, DelayRelativeFromAndSpeedBased) {
    float delayed = 0, relative = 5, from = 3, speed = 0;
    FloatTween(delayed, 1, 1)->SetDelay(0.5f);
    FloatTween(relative, 2, 1)->SetRelative();
    FloatTween(from, 10, 1)->From();
    EXPECT_FLOAT_EQ(from, 10);                 // jumps to the from value at once
    FloatTween(speed, 8, 2)->SetSpeedBased();  // 2 units per second: 4 s
    Frames(6);                                 // 0.75 s
    EXPECT_FLOAT_EQ(delayed, 0.25f);
    EXPECT_FLOAT_EQ(relative, 5 + 2 * 0.75f);
    EXPECT_FLOAT_EQ(from, 10 - 7 * 0.75f);
    EXPECT_FLOAT_EQ(speed, 1.5f);
    // 32 frames in all make 4 seconds, just when the speed-based tween, the longest of the four,
    // arrives.
    Frames(26);
    EXPECT_FLOAT_EQ(delayed, 1);
    EXPECT_FLOAT_EQ(relative, 7);
    EXPECT_FLOAT_EQ(from, 3);
    EXPECT_FLOAT_EQ(speed, 8);
}

// The tween has 4 left to go from 6, and a quarter of that gives 7. A start read at creation would
// give 2.5.
TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
    float v = 0;
    FloatTween(v, 10, 1)->SetDelay(0.25f);
    v = 6;      // changed while the delay runs
    Frames(4);  // 0.25 s delay, 0.25 s tween
    EXPECT_FLOAT_EQ(v, 6 + 4 * 0.25f);
}

// Two loops of 0.25 seconds take four frames, so OnUpdate stops at 4 although six frames are
// stepped. The last cycle still reports its step before the completion, and the kill comes last,
// from auto-kill.
TEST_F(TweenTest, CallbacksFireInOrder) {
    float v = 0;
    std::vector<std::string> calls;
    int updates = 0;
    FloatTween(v, 1, 0.25f)
        ->SetLoops(2)
        ->OnStart([&] { calls.push_back("start"); })
        ->OnPlay([&] { calls.push_back("play"); })
        ->OnUpdate([&] { ++updates; })
        ->OnStepComplete([&] { calls.push_back("step"); })
        ->OnComplete([&] { calls.push_back("complete"); })
        ->OnKill([&] { calls.push_back("kill"); });
    Frames(6);
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "play", "step", "step", "complete", "kill"}));
    EXPECT_EQ(updates, 4);
}

// The callback throws on each update, and the value must reach its end all the same: the exception
// is caught and logged with its message, and does not stop the tween or reach the frame loop.
TEST_F(TweenTest, ThrowingCallbackIsLoggedAndTheTweenCarriesOn) {
    testsupport::LogCapture log;
    float v = 0;
    FloatTween(v, 1, 0.5f)->OnUpdate([] { throw std::runtime_error("bad update"); });
    Frames(4);
    EXPECT_FLOAT_EQ(v, 1);
    EXPECT_TRUE(log.Contains("Tween OnUpdate callback failed: bad update"));
}

TEST_F(TweenTest, TimeScaleZeroStopsScaledTweensButNotIndependentOnes) {
    float scaled = 0, independent = 0;
    FloatTween(scaled, 1, 1);
    FloatTween(independent, 1, 1)->SetUpdate(true);
    engine::Time::SetTimeScale(0);
    Frames(4);
    EXPECT_FLOAT_EQ(scaled, 0);
    EXPECT_FLOAT_EQ(independent, 0.5f);
    engine::Time::SetTimeScale(1);
    // With the engine's scale back at 1, one frame now counts as 0.25 seconds for both: scaled
    // goes from 0 to 0.25 and independent from 0.5 to 0.75.
    TweenManager::settings().timeScale = 2;  // the library's own scale reaches both
    Frames(1);
    EXPECT_FLOAT_EQ(scaled, 0.25f);
    EXPECT_FLOAT_EQ(independent, 0.75f);
}

TEST_F(TweenTest, ControlsOnOneTween) {
    float v = 0;
    std::vector<std::string> calls;
    // Auto-kill has to be off, since the test goes on using the pointer after Complete, to play
    // the tween backwards.
    engine::Tween* t = FloatTween(v, 1, 1)->SetAutoKill(false);
    t->OnPause([&] { calls.push_back("pause"); })->OnRewind([&] { calls.push_back("rewind"); });
    Frames(2);
    t->Pause();
    Frames(2);
    EXPECT_FLOAT_EQ(v, 0.25f);
    t->Play();
    Frames(2);
    EXPECT_FLOAT_EQ(v, 0.5f);
    // Goto without a further argument leaves the tween paused at the given time.
    t->Goto(0.875f);
    EXPECT_FLOAT_EQ(v, 0.875f);
    EXPECT_FALSE(t->IsPlaying());
    t->Rewind();
    EXPECT_FLOAT_EQ(v, 0);
    t->Restart();
    Frames(1);
    EXPECT_FLOAT_EQ(v, 0.125f);
    t->Complete();
    EXPECT_FLOAT_EQ(v, 1);
    EXPECT_TRUE(t->IsComplete());
    EXPECT_TRUE(t->IsActive());  // no auto-kill
    t->PlayBackwards();
    Frames(4);
    EXPECT_FLOAT_EQ(v, 0.5f);
    // Each callback answers to its own control: neither the halt after Goto nor the return to the
    // start in Restart adds an entry.
    EXPECT_EQ(calls, (std::vector<std::string>{"pause", "rewind"}));
    t->Kill();
    EXPECT_FALSE(t->handle().IsValid());
}

// The controls return how many tweens they reached, and ids may be strings or numbers.
TEST_F(TweenTest, GlobalControlsByIdAndTarget) {
    float a = 0, b = 0, c = 0;
    FloatTween(a, 1, 1)->SetId("ui");
    FloatTween(b, 1, 1)->SetId("ui");
    FloatTween(c, 1, 1)->SetId(7);
    EXPECT_EQ(TweenManager::Pause("ui"), 2);
    Frames(2);
    EXPECT_EQ(a, 0);
    EXPECT_FLOAT_EQ(c, 0.25f);
    EXPECT_TRUE(TweenManager::IsTweening("ui"));
    // The second argument asks for tweens that are playing, and both of these are paused.
    EXPECT_FALSE(TweenManager::IsTweening("ui", true));
    EXPECT_EQ(TweenManager::Play("ui"), 2);
    EXPECT_EQ(TweenManager::Complete(7), 1);
    EXPECT_FLOAT_EQ(c, 1);
    EXPECT_EQ(TweenManager::Goto("ui", 0.5f, true), 2);
    EXPECT_FLOAT_EQ(b, 0.5f);
    // Passing true completes the tweens before killing them, which is why a ends at 1 and not at
    // 0.5.
    EXPECT_EQ(TweenManager::Kill("ui", true), 2);
    EXPECT_FLOAT_EQ(a, 1);
    EXPECT_EQ(TweenManager::TotalActiveTweens(), 0);
    EXPECT_EQ(TweenManager::Kill("none"), 0);
}

// The value at the end comes from the curve, not from the tween's end value: the curve is 0 at
// time 1, so v finishes where it started.
TEST_F(TweenTest, CurveAsEase) {
    float v = 0;
    // Up to 1 at half time and back to 0: the tween goes to its end value and back.
    FloatTween(v, 4, 1)->SetEase(engine::AnimationCurve({{0, 0}, {0.5f, 1}, {1, 0}}));
    Frames(4);
    EXPECT_FLOAT_EQ(v, 4);
    Frames(4);
    EXPECT_FLOAT_EQ(v, 0);
}

TEST_F(TweenTest, KilledHandlesStayNullWhenTheTweenIsRecycled) {
    float v = 0;
    engine::TweenHandle first = FloatTween(v, 1, 1)->handle();
    first.Get()->Kill();
    // The slot is free for reuse once a frame has passed; without it the comparison of slots below
    // would not hold.
    Frames(1);  // the pool takes it back
    engine::TweenHandle second = FloatTween(v, 1, 1)->handle();
    EXPECT_FALSE(first.IsValid());
    EXPECT_TRUE(second.IsValid());
    // Since both handles name the same slot, a handle must hold more than the slot to tell its own
    // tween from a later one.
    EXPECT_EQ(first.slot, second.slot);  // the same object, recycled
    engine::Engine::Reset();
    EXPECT_FALSE(second.IsValid());
}

TEST_F(TweenTest, KillingFromInsideItsOwnCallbacks) {
    float v = 0;
    int kills = 0;
    // Declared ahead of the chain so the callback can capture it by reference. It is assigned
    // before the first frame, and so before OnUpdate can run.
    engine::TweenHandle h;
    h = FloatTween(v, 1, 1)
            ->OnUpdate([&] {
                if (auto* t = h.Get()) t->Kill();
                // This tween is added while the manager is still updating, and it carries no
                // callbacks, so the count of kills belongs to the first one.
                FloatTween(v, 1, 1);  // made inside a callback: fine
            })
            ->OnKill([&] { ++kills; })
            ->handle();
    Frames(3);
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(h.IsValid());
}

}  // namespace
