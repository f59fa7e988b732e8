/*
 * Checks when routines resume, how they end and that the state they hold is released. A routine
 * runs to its first wait inside StartCoroutine, after which the engine's frames drive it, so tests
 * start one, step some frames and compare frame numbers, handles or counts of live objects. Most
 * routine bodies are lambdas without captures that take pointers to the test's locals as
 * parameters; those locals have to outlive the routine. Reset, called in SetUp and before each
 * case of a table, separates one run from the next.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <type_traits>

#include "engine/core/MonoBehaviour.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/RoutineScheduler.h"
#include "engine/runtime/Time.h"
#include "tests/engine_core/EngineFixture.h"
#include "tests/support/LogCapture.h"

using namespace engine;
using namespace enginetest;

namespace {

class Host : public MonoBehaviour {
    ENGINE_TYPE(Host, MonoBehaviour)
public:
    ~Host() override { ++destroyedHosts; }
    // Raised by the destructor, which shows that the memory was released; a component can count as
    // destroyed before that.
    static inline int destroyedHosts = 0;
};

// Records the frame at which a routine got past its wait.
struct Marks {
    std::vector<std::int64_t> frames;
    bool finished = false;
};

// Having IsDone is enough to be awaited; no base class is needed.
struct FakeOperation {
    bool done = false;
    bool IsDone() const { return done; }
};

class RoutineTest : public EngineTest {
protected:
    Host* host = nullptr;
    void SetUp() override {
        // The base has to run first, as its reset would destroy a host created before it.
        EngineTest::SetUp();
        host = GameObject::Create("host")->AddComponent<Host>();
    }
};

// Deletes itself from the counter when its frame is released.
struct FrameGuard {
    int* alive;
    explicit FrameGuard(int* a) : alive(a) { ++*alive; }
    ~FrameGuard() { --*alive; }
};

}  // namespace

TEST_F(RoutineTest, EachWaitKindResumesWhereTheLoopPromises) {
    // Every case starts in frame 1's Update, and the condition for the custom waits turns true
    // in frame 3 (set from an early-frame callback).
    struct Case {
        const char* name;
        // Captures belong to the closure object and not to the coroutine frame, while parameters
        // are copied into the frame. That is why the bodies receive their marks as an argument.
        std::function<Routine(Marks*)> body;
        std::vector<std::int64_t> resumedAt;
    };
    // These are static so that the lambdas without captures, here and in the frame callback, can
    // reach them. Each case has to set them back.
    static bool flag = false;
    static FakeOperation op;
    static auto shared = std::make_shared<FakeOperation>();
    std::vector<Case> cases = {
        {"NextFrame",
         [](Marks* m) -> Routine {
             co_await NextFrame{};
             m->frames.push_back(Time::frameCount());
         },
         {2}},
        {"Seconds",
         [](Marks* m) -> Routine {
             // The wait starts in frame 1. Frames 2 and 3 add 0.04, short of 0.05, and frame 4
             // brings it to 0.06, so it ends there.
             co_await WaitForSeconds{0.05};
             m->frames.push_back(Time::frameCount());
         },
         {4}},
        {"ZeroSeconds",
         [](Marks* m) -> Routine {
             // A wait of zero still gives up the rest of the current frame.
             co_await WaitForSeconds{0};
             m->frames.push_back(Time::frameCount());
         },
         {2}},
        {"EndOfFrame",
         [](Marks* m) -> Routine {
             // The end of frame 1 is still ahead when the wait starts in Update, so the frame
             // number does not change.
             co_await WaitForEndOfFrame{};
             m->frames.push_back(Time::frameCount());
         },
         {1}},
        {"FixedUpdate",
         [](Marks* m) -> Routine {
             // Fixed steps come before Update, so those of frame 1 are already over and the next
             // one belongs to frame 2.
             co_await WaitForFixedUpdate{};
             m->frames.push_back(Time::frameCount());
         },
         {2}},
        {"WaitUntil",
         [](Marks* m) -> Routine {
             // The flag is set at the start of frame 3 and the condition is checked later in that
             // frame, so no frame is lost.
             co_await WaitUntil{[] { return flag; }};
             m->frames.push_back(Time::frameCount());
         },
         {3}},
        {"WaitWhile",
         [](Marks* m) -> Routine {
             co_await WaitWhile{[] { return !flag; }};
             m->frames.push_back(Time::frameCount());
         },
         {3}},
        {"OperationByReference",
         [](Marks* m) -> Routine {
             // Awaited by reference, so the operation has to outlive the wait; being static, it
             // does.
             co_await op;
             m->frames.push_back(Time::frameCount());
         },
         {3}},
        {"OperationShared",
         [](Marks* m) -> Routine {
             co_await shared;
             m->frames.push_back(Time::frameCount());
         },
         {3}},
        {"Child",
         [](Marks* m) -> Routine {
             auto child = [](Marks* mm) -> Routine {
                 co_await NextFrame{};
                 co_await NextFrame{};
                 mm->frames.push_back(Time::frameCount());
             };
             // The child starts at once in frame 1 and its two waits end in frame 3.
             co_await child(m);
             m->frames.push_back(Time::frameCount());  // same step as the child's end
         },
         {3, 3}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        flag = false;
        op.done = false;
        shared->done = false;
        auto* h = GameObject::Create("h")->AddComponent<Host>();
        Marks marks;
        int cb = Engine::AddFrameCallback(FramePhase::EarlyUpdate, [] {
            if (Time::frameCount() == 3) flag = op.done = shared->done = true;
        });
        struct Starter : Component {
            ENGINE_TYPE(Starter, Component)
        public:
            std::function<void()> onUpdate;
            void Update() override {
                // The function is swapped for an empty one before it is called, so the routine
                // starts in the first Update and not again in later ones.
                if (onUpdate) std::exchange(onUpdate, nullptr)();
            }
        };
        auto* starter = h->AddComponent<Starter>();
        starter->onUpdate = [&] { starter->StartCoroutine(c.body(&marks)); };
        // Six frames reach past the latest expected resume, frame 4, so a routine that resumed
        // twice or too late would show in the marks.
        Frames(6, 0.02);
        Engine::RemoveFrameCallback(cb);
        EXPECT_EQ(marks.frames, c.resumedAt);
        EXPECT_EQ(starter->RunningCoroutineCount(), 0u);
    }
}

TEST_F(RoutineTest, StartRunsTheBodyToItsFirstWait) {
    int steps = 0;
    // The closure is a temporary that is gone before the routine resumes, so the counter comes in
    // as a parameter and not as a capture.
    auto handle = host->StartCoroutine([](int* s) -> Routine {
        ++*s;
        co_await NextFrame{};
        ++*s;
    }(&steps));
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(handle.IsDone());
    Frames(1);
    EXPECT_EQ(steps, 2);
    // One frame is enough to resume the routine and run it to its end, and the handle stays
    // readable afterwards.
    EXPECT_TRUE(handle.IsDone());
    // A routine without any wait ends inside StartCoroutine.
    auto quick = host->StartCoroutine([](int* s) -> Routine {
        ++*s;
        co_return;
    }(&steps));
    EXPECT_TRUE(quick.IsDone());
    EXPECT_EQ(steps, 3);
}

TEST_F(RoutineTest, WaitingOnAnotherStartedRoutine) {
    std::vector<std::string> order;
    auto worker = host->StartCoroutine([](std::vector<std::string>* o) -> Routine {
        co_await NextFrame{};
        co_await NextFrame{};
        o->push_back("worker done");
    }(&order));
    host->StartCoroutine([](std::vector<std::string>* o, RoutineHandle w) -> Routine {
        // The handle is a parameter, so the routine's frame keeps its own copy. Waiting on it
        // follows a routine that was started separately, unlike awaiting a child routine directly.
        co_await w;
        o->push_back("waiter resumed");
    }(&order, worker));
    Frames(4);
    EXPECT_EQ(order, (std::vector<std::string>{"worker done", "waiter resumed"}));
}

TEST_F(RoutineTest, DeepNestingAndLongRetryLoopsCostNoStack) {
    // A chain of nested co_awaits far deeper than the C++ stack could take if each level
    // resumed the next one synchronously.
    std::function<Routine(int, int*)> nest = [&](int depth, int* leaf) -> Routine {
        if (depth == 0) {
            co_await NextFrame{};
            ++*leaf;
            co_return;
        }
        // Each level waits for the one below, down to depth 0, so a start depth of 20000 gives
        // 20001 routines. The body reaches nest through a reference, so nest has to live until
        // they have all ended.
        co_await nest(depth - 1, leaf);
    };
    int leaf = 0;
    auto handle = host->StartCoroutine(nest(20000, &leaf));
    // The whole chain was entered during StartCoroutine and now rests on the single wait in the
    // innermost routine.
    EXPECT_FALSE(handle.IsDone());
    // One frame resumes that innermost routine, and the ends of all levels above it follow within
    // the same frame.
    Frames(1);
    EXPECT_EQ(leaf, 1);
    EXPECT_TRUE(handle.IsDone());

    // A thousand failures retried in a loop of child routines that end at once.
    int attempts = 0;
    auto attempt = [](int* a) -> Routine {
        ++*a;
        co_return;
    };
    // No child waits, so the loop reaches 5000 inside StartCoroutine and no frame is stepped
    // before the check. If each finished child left stack in use, this many rounds would show it.
    host->StartCoroutine([](int* a, decltype(attempt) step) -> Routine {
        while (*a < 5000) co_await step(a);
    }(&attempts, attempt));
    EXPECT_EQ(attempts, 5000);
}

TEST_F(RoutineTest, RoutinesDieWithTheirComponent) {
    int alive = 0;
    auto body = [](int* a) -> Routine {
        // The guard lives in the coroutine frame of an endless routine, so its destructor runs
        // only when that frame is destroyed from outside.
        FrameGuard guard(a);
        for (;;) co_await NextFrame{};
    };
    struct Case {
        const char* name;
        std::function<void(Host*)> kill;
        // False where the effect is due only with the next frame: the routine must then still be
        // running right after the call.
        bool atOnce;
    };
    std::vector<Case> cases = {
        {"DestroyImmediate component", [](Host* h) { Object::DestroyImmediate(h); }, true},
        {"DestroyImmediate object", [](Host* h) { Object::DestroyImmediate(h->gameObject()); }, true},
        {"DestroyImmediate parent", [](Host* h) { Object::DestroyImmediate(h->gameObject()->parent()); }, true},
        {"Destroy object", [](Host* h) { Object::Destroy(h->gameObject()); }, false},
        {"Deactivate parent", [](Host* h) { h->gameObject()->parent()->SetActive(false); }, true},
        {"StopAllCoroutines", [](Host* h) { h->StopAllCoroutines(); }, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        auto* parent = GameObject::Create("parent");
        auto* h = GameObject::Create("child", parent)->AddComponent<Host>();
        auto handle = h->StartCoroutine(body(&alive));
        Frames(1);
        // Confirms that the routine is waiting with its guard alive, so that the zero below comes
        // from the kill.
        ASSERT_EQ(alive, 1);
        c.kill(h);
        if (!c.atOnce) {
            EXPECT_FALSE(handle.IsDone());
            Frames(1);
        }
        EXPECT_EQ(alive, 0);
        // The handle can still be asked after its component is gone, and a routine that was
        // stopped counts as done.
        EXPECT_TRUE(handle.IsDone());
        Frames(1);
        // After one more frame the scheduler must hold no entry for the stopped routine.
        EXPECT_EQ(detail::RoutineScheduler::ScheduledCount(), 0u);
    }
}

TEST_F(RoutineTest, ARoutineMayDestroyItsOwnObject) {
    int after = 0;
    // The counter is static and other tests destroy hosts too, so it starts from zero here.
    Host::destroyedHosts = 0;
    host->StartCoroutine([](Host* self, int* a) -> Routine {
        co_await NextFrame{};
        Object::DestroyImmediate(self->gameObject());
        // Still running on a destroyed component: its memory is there until the frame ends.
        *a = self->IsDestroyed() ? 1 : -1;
        // The routine may run on as far as its next wait, but as its component is destroyed it is
        // not resumed from there.
        co_await NextFrame{};
        *a = 2;  // never reached
    }(host, &after));
    Frames(1);
    EXPECT_EQ(after, 1);
    // The value stays at 1 through two further frames, and by then the component's destructor has
    // run exactly once.
    Frames(2);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(Host::destroyedHosts, 1);
}

TEST_F(RoutineTest, FailuresAreLoggedAndEndTheRoutine) {
    testsupport::LogCapture log;
    auto failing = host->StartCoroutine([]() -> Routine {
        co_await NextFrame{};
        throw std::runtime_error("network gone");
    }());
    // A failing child ends; its parent goes on.
    bool parentWentOn = false;
    host->StartCoroutine([](bool* went) -> Routine {
        co_await []() -> Routine {
            co_await NextFrame{};
            throw std::runtime_error("child failed");
        }();
        *went = true;
    }(&parentWentOn));
    // A wait condition that throws stops its routine.
    auto badWait = host->StartCoroutine(
        []() -> Routine { co_await WaitUntil{[]() -> bool { throw std::runtime_error("bad predicate"); }}; }());
    Frames(2);
    // A failed routine counts as done as well, and Failed tells it apart from one that ended
    // normally.
    EXPECT_TRUE(failing.IsDone());
    EXPECT_TRUE(failing.Failed());
    EXPECT_TRUE(parentWentOn);
    EXPECT_TRUE(badWait.IsDone());
    EXPECT_TRUE(log.Contains("network gone"));
    EXPECT_TRUE(log.Contains("child failed"));
}

TEST_F(RoutineTest, CustomYieldInstruction) {
    struct Countdown : YieldInstruction {
        int left;
        explicit Countdown(int n) : left(n) {}
        // Each call uses up one count, so the resume frame also pins how often the wait is asked:
        // one extra check would end it a frame early.
        bool KeepWaiting() override { return left-- > 0; }
    };
    std::int64_t resumedAt = 0;
    host->StartCoroutine([](std::int64_t* at) -> Routine {
        co_await std::make_shared<Countdown>(2);
        *at = Time::frameCount();
    }(&resumedAt));
    Frames(5);
    // Started before frame 1: checked at the start (2 left), in frame 1 (1 left), in frame 2: done.
    EXPECT_EQ(resumedAt, 2);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectDoesNothing) {
    testsupport::LogCapture log;
    host->gameObject()->SetActive(false);
    int ran = 0;
    auto handle = host->StartCoroutine([](int* r) -> Routine {
        ++*r;
        co_return;
    }(&ran));
    // Not even the part before a first wait runs, and the handle returned reads as done, so
    // anything waiting on it would not hang.
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(handle.IsDone());
    EXPECT_FALSE(log.Errors().empty());
}

namespace {

// Counts its live copies; a copy destroyed twice drives the count below zero.
struct Probe {
    static inline int live = 0;
    // Stays set once raised, because a later construction could lift the count back to zero and
    // hide the double destruction.
    static inline bool overDestroyed = false;
    Probe() { ++live; }
    Probe(const Probe&) { ++live; }
    // A move creates another object and the source is still destroyed later, so moves count like
    // copies.
    Probe(Probe&&) noexcept { ++live; }
    Probe& operator=(const Probe&) = default;
    ~Probe() {
        if (--live < 0) overDestroyed = true;
    }
};

// An operation and a custom wait that own state of their own.
struct OwningOperation {
    explicit OwningOperation(const bool* f) : flag(f) {}
    const bool* flag;
    Probe probe;
    std::shared_ptr<Probe> owned = std::make_shared<Probe>();
    bool IsDone() const { return *flag; }
};
struct OwningInstruction : YieldInstruction {
    explicit OwningInstruction(const bool* f) : flag(f) {}
    const bool* flag;
    Probe probe;
    bool KeepWaiting() override { return !*flag; }
};

std::function<bool()> OwningCondition(const bool* flag) {
    // The closure is turned into a std::function on return, which then owns the captured state and
    // may be passed to a wait as a temporary.
    return [probe = Probe(), owned = std::make_shared<Probe>(), flag] { return *flag; };
}

// The body does not use the first two parameters. They are there to be stored in the coroutine
// frame and released when it is destroyed.
Routine OwningChild(std::shared_ptr<Probe> owned, Probe probe, const bool* flag) {
    co_await WaitUntil{[flag] { return *flag; }};
}

// A closure that owns what it captures cannot reach a wait as a temporary (see WaitKinds.h);
// named, as a std::function, or owning nothing, it can.
auto owningClosure = [owned = std::make_shared<Probe>()] { return owned != nullptr; };
// Captures a plain pointer, so destroying the closure has nothing to release.
auto borrowingClosure = [p = &Probe::live] { return *p > 0; };
using OwningClosure = decltype(owningClosure);
// The same closure type is refused as a temporary and accepted by reference, where the caller's
// named object stays in place and the wait takes its own copy.
static_assert(!std::is_constructible_v<WaitUntil, OwningClosure>);
static_assert(!std::is_constructible_v<WaitWhile, OwningClosure&&>);
static_assert(std::is_constructible_v<WaitUntil, OwningClosure&>);
static_assert(std::is_constructible_v<WaitUntil, const OwningClosure&>);
static_assert(std::is_constructible_v<WaitWhile, std::function<bool()>>);
static_assert(std::is_constructible_v<WaitUntil, decltype(borrowingClosure)>);
// A type that cannot be called is ruled out by the constructor's constraints, not by an error
// inside it.
static_assert(!std::is_constructible_v<WaitUntil, int>);

}  // namespace

TEST_F(RoutineTest, WaitsWithOwningCapturesReleaseTheirStateOnce) {
    // Every wait holds a Probe by value and one by shared_ptr until the flag turns true in
    // frame 3; then all of them must be gone, each destroyed exactly once.
    struct Case {
        const char* name;
        std::function<Routine(const bool*, std::int64_t*)> body;
        // The flag is set at the start of frame 3, and the waits see it in that frame unless a
        // case says otherwise.
        std::int64_t resumedAt = 3;
    };
    std::vector<Case> cases = {
        {"WaitUntil named",
         [](const bool* flag, std::int64_t* at) -> Routine {
             auto ready = [probe = Probe(), owned = std::make_shared<Probe>(), flag] { return *flag; };
             co_await WaitUntil{ready};
             *at = Time::frameCount();
         }},
        {"WaitWhile named",
         [](const bool* flag, std::int64_t* at) -> Routine {
             auto busy = [probe = Probe(), owned = std::make_shared<Probe>(), flag] { return !*flag; };
             co_await WaitWhile(busy);
             *at = Time::frameCount();
         }},
        {"WaitUntil local moved in",
         [](const bool* flag, std::int64_t* at) -> Routine {
             auto ready = [probe = Probe(), owned = std::make_shared<Probe>(), flag] { return *flag; };
             WaitUntil until{ready};
             // Moves a named wait out of the routine's frame. The moved-from local is still
             // destroyed at the end, so a move that failed to empty its source would release the
             // state twice.
             co_await std::move(until);
             *at = Time::frameCount();
         }},
        {"WaitUntil from a std::function",
         [](const bool* flag, std::int64_t* at) -> Routine {
             co_await WaitUntil(OwningCondition(flag));
             *at = Time::frameCount();
         }},
        {"operation by shared_ptr",
         [](const bool* flag, std::int64_t* at) -> Routine {
             co_await std::make_shared<OwningOperation>(flag);
             *at = Time::frameCount();
         }},
        {"YieldInstruction",
         [](const bool* flag, std::int64_t* at) -> Routine {
             co_await std::make_shared<OwningInstruction>(flag);
             *at = Time::frameCount();
         }},
        {"child with owning arguments",
         [](const bool* flag, std::int64_t* at) -> Routine {
             co_await OwningChild(std::make_shared<Probe>(), Probe(), flag);
             *at = Time::frameCount();
         }},
        {"child from a named owning closure",
         [](const bool* flag, std::int64_t* at) -> Routine {
             // The closure has captures that the child reads through it, so it has to outlive the
             // child. As a local of the waiting routine it does.
             auto child = [probe = Probe(), owned = std::make_shared<Probe>(), flag]() -> Routine {
                 co_await WaitUntil{[flag] { return *flag; }};
             };
             co_await child();
             *at = Time::frameCount();
         }},
        {"handle of a routine started elsewhere",
         [](const bool* flag, std::int64_t* at) -> Routine {
             auto* other = GameObject::Create("other")->AddComponent<Host>();
             // Starts the child as a routine of its own on another object and waits on the handle,
             // so its state belongs to that routine and not to this one.
             co_await other->StartCoroutine(OwningChild(std::make_shared<Probe>(), Probe(), flag));
             *at = Time::frameCount();
         },
         4},  // checked in frame 3 before the routine it started ends there
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting comes before the counters are zeroed, so that Probes released by the reset do
        // not push the new count below zero.
        Engine::Reset();
        // Assigned and not expected to be zero, because owningClosure above keeps a Probe alive
        // for the whole program.
        Probe::live = 0;
        Probe::overDestroyed = false;
        static bool flag = false;
        // The initializer of a static runs once, so later cases need this assignment to start with
        // a false flag.
        flag = false;
        int cb = Engine::AddFrameCallback(FramePhase::EarlyUpdate, [] {
            if (Time::frameCount() == 3) flag = true;
        });
        auto* h = GameObject::Create("h")->AddComponent<Host>();
        std::int64_t resumedAt = 0;
        auto handle = h->StartCoroutine(c.body(&flag, &resumedAt));
        // Two frames stop just short of frame 3, so the flag is still false and the routine must
        // be holding its Probes.
        Frames(2);
        EXPECT_GT(Probe::live, 0) << "the waiting routine still holds its state";
        // Runs frames 3 to 5, which covers the case that resumes in frame 4.
        Frames(3);
        Engine::RemoveFrameCallback(cb);
        EXPECT_TRUE(handle.IsDone());
        EXPECT_EQ(resumedAt, c.resumedAt);
        // The handle is still in scope here, so a count of zero also shows that holding one does
        // not keep a finished routine's state alive.
        EXPECT_EQ(Probe::live, 0);
        EXPECT_FALSE(Probe::overDestroyed);
    }
}
