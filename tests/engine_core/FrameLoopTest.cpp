/*
 * Pins down the order of work inside a frame and the state the loop keeps between frames: time,
 * fixed steps, enabled and active components, quitting, touches and application notices. Most
 * tests attach a component that logs its hooks, step the engine with a chosen delta and compare
 * the log. Hook order is checked with whole lists, hook frequency with counts per prefix. Tables
 * of cases reset the engine for a fresh start where leftover time or objects would change the
 * numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Transform.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Input.h"
#include "engine/runtime/Time.h"
#include "tests/engine_core/EngineFixture.h"
#include "tests/support/LogCapture.h"

using namespace engine;
using namespace enginetest;

namespace {

class FrameLoopTest : public EngineTest {};

// Every frame step in order, with routines and callbacks marking where they ran.
class PhaseProbe : public Component {
    ENGINE_TYPE(PhaseProbe, Component)
public:
    void Start() override {
        Events().push_back("Start");
        StartCoroutine(Waits());
    }
    void FixedUpdate() override { Events().push_back("FixedUpdate"); }
    void Update() override { Events().push_back("Update"); }
    void LateUpdate() override { Events().push_back("LateUpdate"); }

    // Passes through three kinds of wait in a loop and logs after each, so the log shows at which
    // point of the frame each wait ends. It runs to its first wait inside StartCoroutine, so it is
    // already waiting for a fixed step when Start returns.
    Routine Waits() {
        for (;;) {
            co_await WaitForFixedUpdate{};
            Events().push_back("routine:fixed");
            co_await NextFrame{};
            Events().push_back("routine:frame");
            co_await WaitForEndOfFrame{};
            Events().push_back("routine:end");
        }
    }
};

}  // namespace

TEST_F(FrameLoopTest, OneFrameRunsItsStepsInOrder) {
    GameObject::Create("probe")->AddComponent<PhaseProbe>();
    Engine::AddFrameCallback(FramePhase::EarlyUpdate, [] { Events().push_back("early"); });
    Engine::AddFrameCallback(FramePhase::PreLateUpdate, [] { Events().push_back("prelate"); });
    Engine::AddFrameCallback(FramePhase::Render, [] { Events().push_back("render"); });
    Engine::AddFrameCallback(FramePhase::PostFrame, [] { Events().push_back("post"); });

    // Frame 1: no fixed step is due with a zero delta; Start runs and the routine waits for
    // the next fixed step.
    Engine::Step(0);
    EXPECT_EQ(Events(),
              (std::vector<std::string>{"early", "Start", "Update", "prelate", "LateUpdate", "render", "post"}));

    // Frame 2: one fixed step, then the routine's next-frame wait is over in frame 3.
    Events().clear();
    // A delta of 0.02 makes one fixed step due. The routine resumes right after FixedUpdate and
    // then asks for the next frame, which the Update of this same frame does not satisfy.
    Engine::Step(0.02);
    EXPECT_EQ(Events(), (std::vector<std::string>{"early", "FixedUpdate", "routine:fixed", "Update", "prelate",
                                                  "LateUpdate", "render", "post"}));
    Events().clear();
    // With a zero delta there is no fixed step, but the next-frame wait still ends, after Update.
    // The routine then waits for the end of the frame and gets there within the same frame,
    // between render and post.
    Engine::Step(0.0);
    EXPECT_EQ(Events(), (std::vector<std::string>{"early", "Update", "routine:frame", "prelate", "LateUpdate", "render",
                                                  "routine:end", "post"}));
}

TEST_F(FrameLoopTest, FixedStepsFollowTheElapsedTime) {
    struct Case {
        double dt;
        int frames;
        int fixedSteps;
    };
    // The counts follow total time, so a remainder has to carry over between frames. Six frames of
    // 0.01 make 0.06, which is three steps of 0.02. Two frames of 0.05 make 0.1: the first gives
    // two steps and leaves 0.01, the second has 0.06 to spend and gives three.
    for (Case c : {Case{0.02, 5, 5}, Case{0.01, 6, 3}, Case{0.05, 2, 5}, Case{0.0, 3, 0}}) {
        SCOPED_TRACE(c.dt);
        // Without a reset, objects and leftover time from the previous case would add to the
        // counts.
        Engine::Reset();
        Events().clear();
        GameObject::Create("f")->AddComponent<Recorder>();
        Frames(c.frames, c.dt);
        EXPECT_EQ(EventsOf("f.FixedUpdate").size(), static_cast<std::size_t>(c.fixedSteps));
    }
}

TEST_F(FrameLoopTest, TimeAdvancesScaledAndUnscaled) {
    Time::SetTimeScale(0.5);
    // Four frames of 0.1 give 0.4 unscaled and, at half speed, 0.2 scaled. The frame count is not
    // scaled. The tolerance allows for rounding in the sums.
    Frames(4, 0.1);
    EXPECT_EQ(Time::frameCount(), 4);
    EXPECT_NEAR(Time::unscaledTime(), 0.4, 1e-9);
    EXPECT_NEAR(Time::time(), 0.2, 1e-9);
    EXPECT_NEAR(Time::deltaTime(), 0.05, 1e-9);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 0.1, 1e-9);
    // A stall counts as the longest frame the loop accounts for.
    Engine::Step(10.0);
    EXPECT_NEAR(Time::unscaledDeltaTime(), Time::maximumDeltaTime(), 1e-9);
}

// Hostile clocks: each case used to hang the fixed-step loop (NaN passed the clamp, a huge scale
// made the scaled frame unbounded) or run time backwards.
TEST_F(FrameLoopTest, HostileScalesAndDeltasAreBoundedOrRefused) {
    struct Case {
        const char* name;
        double scale;
        double dt;
        bool refused;  // logged, previous scale or a zero delta kept
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (Case c :
         {Case{"huge scale", 1e9, 0.1, false}, Case{"NaN scale", nan, 0.1, true}, Case{"negative scale", -2, 0.1, true},
          Case{"infinite scale", inf, 0.1, true}, Case{"NaN delta", 1, nan, true}, Case{"negative delta", 1, -1, true},
          Case{"infinite delta", 1, inf, true}}) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        Events().clear();
        GameObject::Create("f")->AddComponent<Recorder>();
        // Capturing starts before the scale is set, because a bad scale is reported by
        // SetTimeScale while a bad delta is reported only when stepping.
        testsupport::LogCapture log;
        Time::SetTimeScale(c.scale);
        Frames(3, c.dt);
        // Errors have to appear exactly in the refused cases. The huge scale is accepted without
        // one, and the limit on fixed steps below is what holds it.
        EXPECT_EQ(!log.Errors().empty(), c.refused);
        EXPECT_TRUE(std::isfinite(Time::time()));
        // A NaN would fail this check as well, since comparisons with NaN are false.
        EXPECT_GE(Time::time(), 0.0);
        EXPECT_GE(Time::timeScale(), 0.0);
        // At most maximumDeltaTime / fixedDeltaTime fixed steps per frame.
        const double perFrame = Time::maximumDeltaTime() / Time::fixedDeltaTime();
        // Three frames were stepped, so three times the limit per frame applies, with one step to
        // spare for rounding.
        EXPECT_LE(EventsOf("f.FixedUpdate").size(), static_cast<std::size_t>(3 * perFrame + 1));
    }
}

TEST_F(FrameLoopTest, StartRunsOnceBeforeTheFirstUpdateAndOnlyWhileEnabled) {
    auto* go = GameObject::Create("a");
    auto* rec = go->AddComponent<Recorder>();
    // Awake and OnEnable run inside AddComponent, before any frame; Start is left for the first
    // frame.
    EXPECT_EQ(Events(), (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    Frames(3);
    EXPECT_EQ(EventsOf("a.Start").size(), 1u);
    EXPECT_EQ(EventsOf("a.Update").size(), 3u);

    // Added disabled: awake at once, no Start or Update until enabled.
    Events().clear();
    auto* later = GameObject::Create("b");
    auto* recB = later->AddComponent<Recorder>();
    // AddComponent has already enabled the component by now. Disabling it before a frame runs
    // keeps its Start pending until it is enabled again.
    recB->SetEnabled(false);
    Frames(2);
    EXPECT_TRUE(EventsOf("b.Start").empty());
    EXPECT_TRUE(EventsOf("b.Update").empty());
    recB->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(EventsOf("b.Start").size(), 1u);
    EXPECT_EQ(EventsOf("b.Update").size(), 1u);

    // Disable/enable pairs OnDisable and OnEnable; Start does not run again.
    Events().clear();
    rec->SetEnabled(false);
    rec->SetEnabled(true);
    // The default delta brings one fixed step, hence the FixedUpdate in the list. A repeated Start
    // would show up there as well.
    Frames(1);
    EXPECT_EQ(EventsOf("a."),
              (std::vector<std::string>{"a.OnDisable", "a.OnEnable", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(FrameLoopTest, InactiveObjectsWakeWhenActivated) {
    auto* parent = GameObject::Create("p");
    parent->SetActive(false);
    auto* child = GameObject::Create("c", parent);
    // Under an inactive parent even Awake is held back, unlike for a component that is merely
    // disabled.
    child->AddComponent<Recorder>();
    Frames(1);
    EXPECT_TRUE(Events().empty());
    EXPECT_FALSE(child->activeInHierarchy());
    // The child's own flag stays true while its parent is off, so activating the parent is enough
    // to wake it.
    EXPECT_TRUE(child->activeSelf());

    parent->SetActive(true);
    EXPECT_EQ(Events(), (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    Events().clear();
    parent->SetActive(false);
    EXPECT_EQ(Events(), (std::vector<std::string>{"c.OnDisable"}));
    Events().clear();
    // Only the state change matters: activating the child alone changes nothing.
    child->SetActive(false);
    // The parent is still inactive, so the child's state in the hierarchy stays false throughout
    // and no hook is due.
    child->SetActive(true);
    EXPECT_TRUE(Events().empty());
}

TEST_F(FrameLoopTest, ExceptionsInHooksAreLoggedAndContained) {
    struct Thrower : Component {
        ENGINE_TYPE(Thrower, Component)
    public:
        void Update() override { throw std::runtime_error("boom"); }
    };
    std::vector<std::string> exceptions;
    // The sink captures the local vector by reference, so it has to be removed before the vector
    // goes out of scope.
    int id = Debug::AddSink([&](LogType t, std::string_view s) {
        if (t == LogType::Exception) exceptions.emplace_back(s);
    });
    GameObject::Create("t")->AddComponent<Thrower>();
    // A Recorder on a second object shows that a throwing Update does not cut the frame short for
    // others.
    GameObject::Create("r")->AddComponent<Recorder>();
    Frames(2);
    Debug::RemoveSink(id);
    // Two frames give two exceptions: a component that threw is still updated in the next frame.
    EXPECT_EQ(exceptions.size(), 2u);
    EXPECT_NE(exceptions[0].find("boom"), std::string::npos);
    EXPECT_EQ(EventsOf("r.Update").size(), 2u);
}

TEST_F(FrameLoopTest, QuitNotifiesOnceAndEndsRun) {
    GameObject::Create("q")->AddComponent<Recorder>();
    int callbacks = 0;
    Engine::AddQuitCallback([&] { ++callbacks; });
    Engine::AddFrameCallback(FramePhase::PostFrame, [] {
        // Quit is requested from inside the last phase of frame 3, so Run returns 3 although its
        // limit is 50.
        if (Time::frameCount() == 3) Engine::Quit();
    });
    // A high target rate keeps any pacing that Run does short.
    Engine::SetTargetFrameRate(1000);
    EXPECT_EQ(Engine::Run({.maxFrames = 50}), 3);
    // A second request after the run must not notify anyone again; the counts below stay at one.
    Engine::Quit();
    EXPECT_EQ(EventsOf("q.OnApplicationQuit").size(), 1u);
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(Engine::HasQuit());
}

TEST_F(FrameLoopTest, RunStopsAtItsFrameLimit) {
    Engine::SetTargetFrameRate(1000);
    EXPECT_EQ(Engine::Run({.maxFrames = 5}), 5);
    EXPECT_EQ(Time::frameCount(), 5);
}

TEST_F(FrameLoopTest, InputShowsInjectedTouchesForTheFrame) {
    struct Case {
        std::vector<Touch> inject;
        int count;
        // Not compared when count is 0, so the value in the last case has no effect.
        TouchPhase phase;
    };
    // One finger through its life: began, kept (stationary), moved, ended, gone.
    std::vector<Case> cases = {
        {{Touch{1, TouchPhase::Began, {10, 10}}}, 1, TouchPhase::Began},
        {{}, 1, TouchPhase::Stationary},
        {{Touch{1, TouchPhase::Moved, {15, 12}}}, 1, TouchPhase::Moved},
        {{Touch{1, TouchPhase::Ended, {15, 12}}}, 1, TouchPhase::Ended},
        {{}, 0, TouchPhase::Began},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        for (auto& t : cases[i].inject) Input::InjectTouch(t);
        // Injected touches are queued until the next step, so the count still shows the result of
        // the previous case.
        EXPECT_EQ(Input::touchCount(), i == 0 ? 0 : cases[i - 1].count);  // not before the input step
        Engine::Step(0.02);
        // An assertion that ends the test here keeps GetTouch(0) from being read against the wrong
        // number of touches.
        ASSERT_EQ(Input::touchCount(), cases[i].count);
        if (cases[i].count) {
            EXPECT_EQ(Input::GetTouch(0).phase, cases[i].phase);
        }
    }
    // An index out of range yields a touch with finger id -1 instead of failing.
    EXPECT_EQ(Input::GetTouch(5).fingerId, -1);

    Input::InjectMouseButton(0, true);
    Engine::Step(0.02);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // Nothing is injected for this frame. The button stays held because no release arrived, but
    // the press itself counts as new in one frame only.
    Engine::Step(0.02);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
}

TEST_F(FrameLoopTest, MessagesAndApplicationNotifications) {
    struct Listener : Component {
        ENGINE_TYPE(Listener, Component)
    public:
        std::vector<std::string> got;
        bool OnMessage(std::string_view method, const Value& arg) override {
            // The return value says whether the message was handled, and SendMessage passes it on:
            // an unknown method gives false.
            if (method != "OnSdkCallback") return false;
            got.push_back(arg.AsString());
            return true;
        }
        void OnApplicationPause(bool p) override { got.push_back(p ? "paused" : "resumed"); }
        void OnApplicationFocus(bool f) override { got.push_back(f ? "focus" : "blur"); }
    };
    auto* go = GameObject::Create("SdkReceiver");
    auto* l = go->AddComponent<Listener>();
    EXPECT_TRUE(go->SendMessage("OnSdkCallback", Value("login ok")));
    EXPECT_FALSE(go->SendMessage("Unknown"));
    Engine::SetPaused(true);
    Engine::SetPaused(true);  // no change, no call
    Engine::SetPaused(false);
    Engine::SetFocused(false);
    // One "paused" for two equal calls shows that notices follow changes of state. There is no
    // "focus" entry because focus is lost here and not regained.
    EXPECT_EQ(l->got, (std::vector<std::string>{"login ok", "paused", "resumed", "blur"}));
}
