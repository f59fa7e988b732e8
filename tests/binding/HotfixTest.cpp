// Hook slots and native.hotfix against the real Lua: a small hookable class declared the way
// every shell class declares its slots.
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "binding/Class.h"
#include "binding/ClassRegistry.h"
#include "binding/HookCall.h"
#include "binding/HookSlot.h"
#include "binding/Hookable.h"
#include "binding/LuaEnv.h"
#include "binding/LuaError.h"
#include "binding/LuaFunction.h"

namespace {

class Counter;

// The number in OP is the overload's index within one name, so Add 0 takes one argument and Add 1
// takes two. HOTFIX refers to a slot as name and index joined, as in Add_1. The order here is the
// order SlotNames reports, so moving a line changes what the naming test sees.
#define COUNTER_HOOKS(OP, CTOR) \
    CTOR()                      \
    OP(Add, 0)                  \
    OP(Add, 1)                  \
    OP(get_Value, 0)            \
    OP(Reset, 0)                \
    OP(Describe, 0)
BINDING_HOOK_TABLE(CounterHooks, "Test.Counter", COUNTER_HOOKS);

class Counter : public binding::Hookable {
public:
    // Runs in the constructor body, after the member initialisers, so a hook meets an object whose
    // initialValue is 7 and value_ is 0.
    Counter() { HOTFIX_CTOR(CounterHooks, this); }

    int Add(int n) {
        // When the slot holds a function, the macro returns its result from Add and the lines
        // below are skipped. With an empty slot, control falls through to the body.
        HOTFIX(CounterHooks, Add_0, int, this, n);
        value_ += n;
        return value_;
    }
    int Add(int a, int b) {
        HOTFIX(CounterHooks, Add_1, int, this, a, b);
        value_ += a + b;
        return value_;
    }
    int get_Value() {
        HOTFIX(CounterHooks, get_Value_0, int, this);
        return value_;
    }
    void Reset() {
        HOTFIX(CounterHooks, Reset_0, void, this);
        value_ = 0;
    }
    static std::string Describe(const std::string& what) {
        // A static operation passes no this, so the Lua function gets what as its first argument
        // instead of a self.
        HOTFIX(CounterHooks, Describe_0, std::string, what);
        return "counter " + what;
    }

    int initialValue = 7;

private:
    int value_ = 0;
};

class HotfixTest : public ::testing::Test {
protected:
    // Slots are reached through static calls and not through env, so a hook left by one test would
    // still be in place for the next. TearDown clears them while env still exists, because gtest
    // destroys the fixture's members afterwards.
    void SetUp() override { binding::HookRegistry::ClearAll(); }
    void TearDown() override { binding::HookRegistry::ClearAll(); }

    void Run(const std::string& text) {
        std::string err;
        // A failed ASSERT returns from Run only. The calling test carries on with its next line.
        ASSERT_TRUE(env.DoString(text, "test", &err)) << err;
    }

    binding::LuaEnv env;
};

TEST_F(HotfixTest, SlotNamesFollowTheNamingRules) {
    const std::vector<std::string> expected = {"_c__Hotfix0_ctor",    "__Hotfix0_Add",   "__Hotfix1_Add",
                                               "__Hotfix0_get_Value", "__Hotfix0_Reset", "__Hotfix0_Describe"};
    EXPECT_EQ(binding::HookRegistry::SlotNames("Test.Counter"), expected);
    EXPECT_TRUE(binding::HookRegistry::HasClass("Test.Counter"));
    // Add has indexes 0 and 1, so index 2 is the first one past the end and Find returns null. An
    // unknown class gives an empty list, not an error.
    EXPECT_EQ(binding::HookRegistry::Find("Test.Counter", "__Hotfix2_Add"), nullptr);
    EXPECT_TRUE(binding::HookRegistry::SlotNames("Test.Nothing").empty());
}

TEST_F(HotfixTest, OneNameReplacesEveryOverloadAndClearingRestoresThem) {
    Counter c;
    // select('#', ...) counts the arguments after self, so the result tells which overload was
    // called: one argument gives 101, two give 102.
    Run(R"(native.hotfix("Test.Counter", "Add", function(self, ...) return 100 + select('#', ...) end))");
    EXPECT_EQ(c.Add(1), 101);
    EXPECT_EQ(c.Add(1, 2), 102);
    EXPECT_EQ(c.get_Value(), 0) << "the hooked bodies did not run";

    // Since the hooked calls left value_ at 0, the restored bodies give 0 + 1 = 1 and then 1 + 1 +
    // 2 = 4.
    Run(R"(native.hotfix("Test.Counter", "Add", nil))");
    EXPECT_EQ(c.Add(1), 1);
    EXPECT_EQ(c.Add(1, 2), 4);
}

TEST_F(HotfixTest, TableFormAccessorsStaticsAndNonFunctionsClear) {
    Counter c;
    // Runs the body before anything is hooked, so value_ is 5 and a Reset that really ran would
    // show up later as 0.
    c.Add(5);
    Run(R"(
        native.hotfix("Test.Counter", {
            get_Value = function(self) return -1 end,
            Describe = function(what) return "hooked " .. what end,
            Reset = function(self) hooked_reset = true end,
        }))");
    EXPECT_EQ(c.get_Value(), -1);
    EXPECT_EQ(Counter::Describe("x"), "hooked x");
    c.Reset();
    // get_Value is hooked to return -1 here, so the field is read through Add, which this table
    // leaves alone; adding 0 does not change it.
    EXPECT_EQ(c.Add(0), 5) << "a hooked void operation skips its body";

    // A value that is not a function empties the slot just as nil does.
    Run(R"(native.hotfix("Test.Counter", "get_Value", 42))");
    EXPECT_EQ(c.get_Value(), 5);
}

TEST_F(HotfixTest, ConstructorHookRunsAfterFieldInitialisers) {
    // The name .ctor selects the constructor slot. The hook has to be in place before c is
    // declared, and it records the call in a global so that a later chunk in the same environment
    // can check it.
    Run(R"(native.hotfix("Test.Counter", ".ctor", function(self) seen = true end))");
    Counter c;
    EXPECT_EQ(c.initialValue, 7);
    std::string err;
    ASSERT_TRUE(env.DoString("assert(seen == true)", "check", &err)) << err;
}

// A hotfix that keeps the receiver of a constructor hook (or of any hook) and uses it after the
// object is freed meets a null handle and a Lua error, never the freed memory. Another object
// built at the same address later does not revive the kept handle. Run under the address
// sanitizer, a handle that still pointed at the object would be a use after free here.
TEST_F(HotfixTest, AKeptReceiverReadsAsNullOnceItsObjectIsGone) {
    binding::Class<Counter>(env, "Test.Counter").Field("initialValue", &Counter::initialValue);
    Run(R"(native.hotfix("Test.Counter", {
             [".ctor"] = function(self) kept = self; seenValue = self.initialValue end,
             Reset = function(self) keptByReset = self end}))");
    // On the heap, so that a freed object's address is free for the next one.
    auto c = std::make_unique<Counter>();
    c->initialValue = 11;
    c->Reset();
    Run("assert(seenValue == 7 and not kept:IsNull() and kept.initialValue == 11, 'alive while the object is')");
    Run("assert(rawequal(kept, keptByReset), 'one handle per live object')");
    c.reset();
    Run("assert(kept:IsNull() and native.IsNull(keptByReset), 'null once the object is gone')");
    std::string err;
    EXPECT_FALSE(env.DoString("return kept.initialValue", "after", &err));
    EXPECT_NE(err.find("destroyed object"), std::string::npos) << err;
    Run("kept = nil; keptByReset = nil");

    c = std::make_unique<Counter>();  // usually at the same address as the first one
    Run("assert(not kept:IsNull() and kept.initialValue == 7, 'the new object is a live object of its own')");
    Run("first = kept");
    c.reset();
    c = std::make_unique<Counter>();
    Run("assert(first:IsNull() and not kept:IsNull(), 'an object at a reused address keeps the old handle null')");
}

TEST_F(HotfixTest, ScriptErrorsReachTheCaller) {
    Counter c;
    Run(R"(native.hotfix("Test.Counter", "Add", function() error("boom in hook") end))");
    try {
        c.Add(1);
        FAIL() << "no error";
    } catch (const binding::LuaError& e) {
        EXPECT_NE(std::string(e.what()).find("boom in hook"), std::string::npos) << e.what();
    }
    EXPECT_EQ(c.get_Value(), 0) << "the body must not run after a failing hook";
}

TEST_F(HotfixTest, UnknownNamesAndClassesAreLuaErrors) {
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {R"(native.hotfix("Test.Counter", "Nope", function() end))", "can not find method Nope"},
        {R"(native.hotfix("Test.Nothing", ".ctor", function() end))", "can not find constructor"},
        {R"(native.hotfix(nil, "Add", function() end))", "class"},
    };
    for (const auto& c : cases) {
        std::string err;
        EXPECT_FALSE(env.DoString(c.script, "bad", &err)) << c.script;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
}

TEST_F(HotfixTest, DisposingTheEnvironmentEmptiesItsSlotsAndMakesHandlesInert) {
    // A second environment is used because it is disposed halfway through, while the fixture's env
    // has to last until the test ends.
    auto other = std::make_unique<binding::LuaEnv>();
    std::string err;
    ASSERT_TRUE(other->DoString(R"(native.hotfix("Test.Counter", "Add", function() return 9 end))", "x", &err)) << err;
    lua_State* L = other->L();
    lua_getglobal(L, "print");
    binding::LuaFunction print(other->Core(), L, -1);
    lua_pop(L, 1);

    Counter c;
    EXPECT_EQ(c.Add(1), 9);
    other->Dispose();
    // The earlier hooked call never touched value_, so the body gives 0 + 1 = 1.
    EXPECT_EQ(c.Add(1), 1) << "a disposed environment's hook must not stay in its slot";
    EXPECT_FALSE(print.IsAlive());
    EXPECT_THROW(print.Call<void>(), binding::LuaError);
    // Locals are destroyed in reverse order, so print would normally go before the environment.
    // Resetting here makes the handle's destructor run after the environment object is gone.
    other.reset();
}

// A slot rewritten while its function runs: the running call finishes with the function it
// started with, and the next call runs the new one.
TEST_F(HotfixTest, AHookMayReplaceItselfWhileItRuns) {
    // The collection comes right after the slot is rewritten, so a running function that nothing
    // kept alive would be freed before its last line. The first call gives 1 + 1 = 2, the second 2
    // * 100 = 200.
    Run(R"(native.hotfix("Test.Counter", "Add", function(self, n)
             native.hotfix("Test.Counter", "Add", function(self, m) return m * 100 end)
             collectgarbage()
             return n + 1
           end))");
    Counter c;
    EXPECT_EQ(c.Add(1), 2);
    EXPECT_EQ(c.Add(2), 200);
}

// Hooks reached from another thread while the main thread keeps rewriting the slot: every call
// runs one whole function (or the body when the slot is empty), serialised by the environment's
// lock. Run under the thread and address sanitizers, this is what catches a slot read that races
// with a write or uses a function already freed.
TEST_F(HotfixTest, HooksCalledFromAnotherThreadWhileTheSlotIsRewritten) {
    Counter c;
    std::atomic<bool> stop{false};
    std::atomic<int> odd{0};
    std::thread reader([&] {
        while (!stop.load()) {
            // Adding 0 keeps value_ at 0, so the body can only return 0 and the hooks only 1 or 2.
            // Any other result is counted and checked on the main thread after the join.
            const int r = c.Add(0);
            if (r != 1 && r != 2 && r != 0) odd.fetch_add(1);
        }
    });
    // Even rounds install the function returning 2, odd rounds the one returning 1. Rounds 0, 50,
    // 100 and 150 then empty the slot, so the reader also meets the plain body. A failing Run does
    // not leave this test, so the reader is still stopped and joined.
    for (int i = 0; i < 200; ++i) {
        Run(i % 2 ? R"(native.hotfix("Test.Counter", "Add", function() return 1 end))"
                  : R"(native.hotfix("Test.Counter", "Add", function() return 2 end))");
        if (i % 50 == 0) Run(R"(native.hotfix("Test.Counter", "Add", nil))");
    }
    stop.store(true);
    reader.join();
    EXPECT_EQ(odd.load(), 0);
}

TEST_F(HotfixTest, HotfixOpensPrivateMembers) {
    // Hooking one operation opens the private members of that class in this environment, and a
    // class that was not hooked stays closed.
    Run(R"(native.hotfix("Test.Counter", "Reset", function() end))");
    EXPECT_TRUE(binding::ArePrivateMembersOpen(env.L(), "Test.Counter"));
    EXPECT_FALSE(binding::ArePrivateMembersOpen(env.L(), "Test.Other"));
}

}  // namespace
