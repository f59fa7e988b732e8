// Lua coroutines as engine step routines, stepped by the real frame loop: each kind of yield
// waits for what it names, children and async operations are waited on, failures and a disposed
// environment fail the routine without a crash, and a hook returning a routine gets the script's.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "binding/Class.h"
#include "binding/HookCall.h"
#include "binding/HookSlot.h"
#include "binding/LuaEnv.h"
#include "binding/LuaRoutine.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Engine.h"
#include "tests/binding/LuaFixture.h"

namespace {

// Adds nothing to Component; it gives the tests an object to call StartCoroutine on.
class RoutineHost : public engine::Component {
    ENGINE_TYPE(RoutineHost, engine::Component)
};

// CTOR is unused because this class has no constructor slot, but the parameter keeps the shape
// that the hook table macro works with.
#define LOADER_HOOKS(OP, CTOR) OP(LoadAll, 0)
BINDING_HOOK_TABLE(LoaderHooks, "Test.Loader", LOADER_HOOKS);

// A hookable operation that returns a routine.
class Loader {
public:
    // LoadAll is not a coroutine itself, since C++ forbids a plain return next to co_await. The
    // choice between hook and body is therefore made at the call, and the awaiting code sits in
    // Body.
    engine::Routine LoadAll() {
        HOTFIX(LoaderHooks, LoadAll_0, engine::Routine, this);
        return Body(this);
    }
    int loaded = 0;

private:
    // The coroutine keeps only the pointer, so the Loader must outlive the routine.
    static engine::Routine Body(Loader* self) {
        co_await engine::NextFrame{};
        self->loaded = 1;
    }
};

class LuaRoutineTest : public bindingtest::LuaFixture {
protected:
    void SetUp() override {
        // The engine is reset before the host is created, so the host belongs to the fresh engine
        // state.
        engine::Engine::Reset();
        host = engine::GameObject::Create("host")->AddComponent<RoutineHost>();
        // mark appends to a log and marks joins it with spaces, so a single string shows both
        // which steps ran and in what order.
        Run(R"(
            log = {}
            function mark(what) log[#log + 1] = what end
            function marks() return table.concat(log, " ") end)");
    }
    void TearDown() override {
        engine::Engine::Reset();
        binding::HookRegistry::ClearAll();
    }

    // Starts the routine a Lua expression gives.
    engine::RoutineHandle Start(const std::string& expression) {
        // The value may be a plain function or a coroutine object, as both convert to a Routine.
        // It is converted while still on the stack and popped afterwards. StartCoroutine runs the
        // script up to its first yield before it returns.
        Run("__routine = " + expression);
        lua_State* L = env.L();
        lua_getglobal(L, "__routine");
        engine::Routine routine = binding::Get<engine::Routine>(L, -1);
        lua_pop(L, 1);
        return host->StartCoroutine(std::move(routine));
    }

    RoutineHost* host = nullptr;
};

TEST_F(LuaRoutineTest, EachYieldWaitsForWhatItNames) {
    auto handle = Start(R"(function()
        mark("start")
        coroutine.yield()
        mark("frame")
        coroutine.yield(native.WaitForSeconds(0.25))
        mark("seconds")
        coroutine.yield(native.WaitForEndOfFrame())
        mark("eof")
        coroutine.yield(native.WaitForFixedUpdate())
        mark("fixed")
    end)");
    // The first step ends the bare yield and begins the 0.25 second wait. Two more steps make 0.2,
    // which is too short, and the fourth makes 0.3, which passes it. The end of frame falls in
    // that same step, while the fixed update is first met in the fifth.
    struct Step {
        double delta;
        const char* marks;
    } steps[] = {
        {0.1, "start frame"},
        {0.1, "start frame"},
        {0.1, "start frame"},
        {0.1, "start frame seconds eof"},
        {0.1, "start frame seconds eof fixed"},
    };
    EXPECT_EQ(Eval("marks()"), "start") << "starting runs the body up to its first yield";
    for (const auto& s : steps) {
        engine::Engine::Step(s.delta);
        EXPECT_EQ(Eval("marks()"), s.marks);
    }
    EXPECT_TRUE(handle.IsDone());
    EXPECT_FALSE(handle.Failed());
}

TEST_F(LuaRoutineTest, ChildrenRoutinesAndOperationsAreWaitedOn) {
    // op is an ordinary table with an isDone field. child is created suspended, so its first mark
    // appears only when the parent yields it.
    Run(R"(
        op = { isDone = false }
        child = coroutine.create(function() mark("child") coroutine.yield() mark("child done") end))");
    auto handle = Start(R"(coroutine.create(function()
        coroutine.yield(child)
        mark("after child")
        coroutine.yield(op)
        mark("after op")
    end))");
    EXPECT_EQ(Eval("marks()"), "child");
    engine::Engine::Step(0.1);
    // One step finishes the child and also resumes the parent, which then stops at op.
    EXPECT_EQ(Eval("marks()"), "child child done after child");
    engine::Engine::Step(0.1);
    engine::Engine::Step(0.1);
    EXPECT_EQ(Eval("marks()"), "child child done after child") << "the operation is not done";
    // Nothing signals the routine; the changed field is noticed at the next step.
    Run("op.isDone = true");
    engine::Engine::Step(0.1);
    EXPECT_EQ(Eval("marks()"), "child child done after child after op");
    EXPECT_TRUE(handle.IsDone());
}

TEST_F(LuaRoutineTest, ARoutineHandleFromCppIsWaitedOn) {
    // The lambda object dies at the end of this statement while its coroutine lives on, which
    // works because it captures nothing.
    auto worker = host->StartCoroutine([]() -> engine::Routine {
        co_await engine::NextFrame{};
        co_await engine::NextFrame{};
    }());
    lua_State* L = env.L();
    binding::Push(L, worker);
    lua_setglobal(L, "worker");
    auto handle = Start(R"(function() coroutine.yield(worker) mark("worker done " .. tostring(worker:IsDone())) end)");
    engine::Engine::Step(0.1);
    // After one step the worker still has its second NextFrame to pass, so the script has not
    // moved on.
    EXPECT_EQ(Eval("marks()"), "");
    // The limit of three steps turns a routine that never wakes into a failed check instead of an
    // endless loop.
    for (int i = 0; i < 3 && !handle.IsDone(); ++i) engine::Engine::Step(0.1);
    EXPECT_EQ(Eval("marks()"), "worker done true");
}

TEST_F(LuaRoutineTest, AScriptErrorFailsTheRoutine) {
    auto handle = Start(R"(function() coroutine.yield() error("broken step") end)");
    // Starting stopped at the yield, so the error is raised inside this step. A failed routine
    // counts as done too.
    engine::Engine::Step(0.1);
    EXPECT_TRUE(handle.IsDone());
    EXPECT_TRUE(handle.Failed());
    engine::Engine::Step(0.1);  // the loop carries on
}

TEST_F(LuaRoutineTest, DisposingTheEnvironmentFailsASuspendedRoutine) {
    auto other = std::make_unique<binding::LuaEnv>();
    lua_State* L = other->L();
    // The loop never ends by itself, so only disposing the environment can finish this routine.
    ASSERT_TRUE(other->DoString("f = function() while true do coroutine.yield() end end", "x"));
    lua_getglobal(L, "f");
    auto handle = host->StartCoroutine(binding::Get<engine::Routine>(L, -1));
    lua_pop(L, 1);
    engine::Engine::Step(0.1);
    EXPECT_FALSE(handle.IsDone());
    other->Dispose();
    // The failure is checked after a step has followed Dispose. The last step below runs with the
    // environment object itself gone.
    engine::Engine::Step(0.1);
    EXPECT_TRUE(handle.Failed());
    other.reset();
    engine::Engine::Step(0.1);
}

TEST_F(LuaRoutineTest, AHookReturnsTheScriptsRoutine) {
    // Registration makes native.Test.Loader available and lets the script write self.loaded.
    binding::Class<Loader>(env, "Test.Loader").Field("loaded", &Loader::loaded);
    // The class table is accepted here in place of its name. The hook returns a function, which
    // becomes the Routine that LoadAll hands back.
    Run(R"(native.hotfix(native.Test.Loader, "LoadAll", function(self)
        return function()
            coroutine.yield(native.WaitForSeconds(0.15))
            self.loaded = 7
        end
    end))");
    Loader loader;
    auto handle = host->StartCoroutine(loader.LoadAll());
    // A wait of 0.15 seconds is not over after 0.1, but it is after 0.2.
    engine::Engine::Step(0.1);
    EXPECT_EQ(loader.loaded, 0);
    engine::Engine::Step(0.1);
    EXPECT_EQ(loader.loaded, 7) << "the script's routine ran instead of the body";
    EXPECT_TRUE(handle.IsDone());

    Run(R"(native.hotfix(native.Test.Loader, "LoadAll", nil))");
    auto own = host->StartCoroutine(loader.LoadAll());
    engine::Engine::Step(0.1);
    // With the slot empty, the body waits one frame and overwrites the script's 7 with 1.
    EXPECT_EQ(loader.loaded, 1);
}

}  // namespace
