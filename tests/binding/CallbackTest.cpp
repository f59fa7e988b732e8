// Callables across the boundary: C++ callables pushed to Lua (kept alive by Lua, released when
// collected), Lua functions as typed C++ callbacks (errors reach the caller, a disposed
// environment gives a clear error), listener and action types, and the error boundary when a
// Lua error passes through C++ frames.
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "binding/Callbacks.h"
#include "binding/Class.h"
#include "binding/LuaEnv.h"
#include "binding/LuaError.h"
#include "tests/binding/LuaFixture.h"

namespace {

// Callables cross the Lua boundary in both directions: Global<F> reads a Lua global as a C++
// callable, and SetGlobal pushes a C++ callable into one. Tests define Lua functions with Run,
// call them from the other side, and read results as text with Eval or the message of a failing
// script with RunError. An error in a Lua function called from C++ arrives as a thrown
// binding::LuaError. The dispose test makes its own environment because it has to destroy it
// midway, and the later tests also register small classes whose members take or return callables.
class CallbackTest : public bindingtest::LuaFixture {
protected:
    template <class F>
    F Global(const char* name) {
        lua_State* L = env.L();
        lua_getglobal(L, name);
        // The value is converted while it is still on the stack; the callable keeps working after
        // the pop below.
        F f = binding::Get<F>(L, -1);
        lua_pop(L, 1);
        return f;
    }
    template <class F>
    void SetGlobal(const char* name, F f) {
        binding::Push(env.L(), f);
        lua_setglobal(env.L(), name);
    }
};

TEST_F(CallbackTest, LuaFunctionsBecomeTypedCallbacks) {
    Run(R"(
        double = function(x) return x * 2 end
        join = function(a, b, c) return a .. b .. tostring(c) end
        heard = {}
        listen = function(name, n) heard[#heard + 1] = name .. "=" .. n end)");
    EXPECT_EQ(Global<std::function<int(int)>>("double")(21), 42);
    // The extra parentheses keep the commas between the template arguments from splitting the
    // macro's arguments.
    EXPECT_EQ((Global<std::function<std::string(std::string, const std::string&, bool)>>("join")("a", "b", true)),
              "abtrue");

    // Callback and Action both wrap the same Lua function here, and `heard` records the calls in
    // order.
    auto listener = Global<binding::Callback<std::string, int>>("listen");
    listener("hp", 3);
    auto action = Global<binding::Action<std::string, int>>("listen");
    action("mp", 4);
    EXPECT_EQ(Eval("table.concat(heard, ',')"), "hp=3,mp=4");

    EXPECT_FALSE(Global<std::function<void()>>("nothing_here")) << "nil reads as an empty callback";
}

TEST_F(CallbackTest, CallbackErrorsReachTheCppCaller) {
    Run(R"(
        fails = function() error("listener broke") end
        wrong = function() return "text" end
        number = 5)");
    // Each case pairs a call with a part of its message. The first error is raised inside the Lua
    // function; the second comes after it has returned normally, when "text" cannot be converted
    // to the int result.
    struct Case {
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {[&] { Global<std::function<void()>>("fails")(); }, "listener broke"},
        {[&] { Global<std::function<int()>>("wrong")(); }, "integer expected, got string"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const binding::LuaError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // This fails while the global is being read, before there is a callback to call, hence the
    // other exception type.
    EXPECT_THROW(Global<std::function<void()>>("number"), binding::ConversionError) << "a number is no callback";
}

TEST(CallbackDisposeTest, CallbacksOutlivingTheirEnvironmentFailClearly) {
    auto env = std::make_unique<binding::LuaEnv>();
    ASSERT_TRUE(env->DoString("f = function(x) return x + 1 end", "x"));
    lua_State* L = env->L();
    lua_getglobal(L, "f");
    auto f = binding::Get<std::function<int(int)>>(L, -1);
    lua_pop(L, 1);
    EXPECT_EQ(f(1), 2);
    // Dispose shuts the environment down while the LuaEnv object still exists; env.reset() below
    // removes the object as well. The callback outlives both steps and has to report an error
    // after each.
    env->Dispose();
    try {
        f(1);
        FAIL() << "no error after dispose";
    } catch (const binding::LuaError& e) {
        EXPECT_NE(std::string(e.what()).find("disposed"), std::string::npos) << e.what();
    }
    env.reset();
    EXPECT_THROW(f(1), binding::LuaError) << "also once the environment object is gone";
    auto copy = f;  // copies and releases of an inert callback are harmless
}

TEST_F(CallbackTest, CppCallablesBecomeLuaFunctions) {
    int calls = 0;
    SetGlobal("add", std::function<int(int, int)>([&](int a, int b) {
                  ++calls;
                  return a + b;
              }));
    // This callable runs a script of its own while the calling script is still running, so Lua is
    // entered again from inside a C++ call.
    SetGlobal("shout", binding::Callback<std::string>([&](std::string s) { Run("said = '" + s + "!'"); }));
    // An empty function arrives as nil, the mirror image of nil being read as an empty callback.
    SetGlobal("none", std::function<void()>());
    EXPECT_EQ(Eval("add(2, 3)"), "5");
    EXPECT_EQ(calls, 1);
    Run("shout('hi')");
    EXPECT_EQ(Eval("said"), "hi!");
    EXPECT_EQ(Eval("none"), "nil");

    // A pushed callable has no member name, so its messages begin with "function". Arguments are
    // counted from 1, and a surplus argument is an error, not ignored.
    std::string err = RunError("add(1, 'x')");
    EXPECT_NE(err.find("function: bad argument #2 (integer expected, got string)"), std::string::npos) << err;
    err = RunError("add(1, 2, 3)");
    EXPECT_NE(err.find("function: expects 2 arguments, got 3"), std::string::npos) << err;
}

TEST_F(CallbackTest, LuaKeepsPushedCallablesAliveUntilCollected) {
    auto token = std::make_shared<int>(5);
    // The lambda copies `token`, so after token.reset() only the callable keeps the int alive, and
    // `watch` tells whether the callable still exists.
    std::weak_ptr<int> watch = token;
    SetGlobal("get", std::function<int()>([token] { return *token; }));
    token.reset();
    lua_gc(env.L(), LUA_GCCOLLECT, 0);
    EXPECT_EQ(Eval("get()"), "5") << "the Lua function owns the callable";
    // With the global cleared no script can reach the function, so the next full collection must
    // release it.
    Run("get = nil");
    lua_gc(env.L(), LUA_GCCOLLECT, 0);
    EXPECT_TRUE(watch.expired()) << "collecting the function releases the callable";
}

TEST_F(CallbackTest, CallbacksRoundTripThroughRegisteredMembers) {
    struct Bus {
        binding::Callback<int> listener;
        binding::Action<int, int, int, int> sum4;
        void Fire(int n) {
            // The listener is empty until a script assigns one, and calling an empty callback must
            // be avoided.
            if (listener) listener(n);
        }
        static binding::Action<int, int, int, int> MakeSum(std::function<void(int)> out) {
            return [out](int a, int b, int c, int d) { out(a + b + c + d); };
        }
    };
    binding::Class<Bus>(env, "Test.Bus")
        .Constructor<>()
        .Field("listener", &Bus::listener)
        .Method("Fire", &Bus::Fire)
        .StaticMethod("MakeSum", &Bus::MakeSum);
    // Fire(3) adds 3, the call through the field adds 4 and `sum` adds 1 + 2 + 3 + 4 = 10, which
    // gives "3 4 10".
    Run(R"(
        bus = native.Test.Bus()
        got = {}
        bus.listener = function(n) got[#got + 1] = n end
        bus:Fire(3)
        bus.listener(4)     -- the C++ side of the field, called from Lua
        local sum = native.Test.Bus.MakeSum(function(total) got[#got + 1] = total end)
        sum(1, 2, 3, 4))");
    EXPECT_EQ(Eval("table.concat(got, ' ')"), "3 4 10");
}

// A Lua error raised inside a callback unwinds through the C++ method that called it: the
// method's locals are destroyed and the error reaches the script with the member's name.
struct Tracker {
    // Counts live objects, so a frame whose destructors were skipped would leave it above 0.
    static inline int alive = 0;
    Tracker() { ++alive; }
    ~Tracker() { --alive; }
};

TEST_F(CallbackTest, ErrorsThroughCppFramesRunTheirDestructors) {
    struct Runner {
        static int Each(std::function<void(int)> f) {
            Tracker t;
            // 1000 characters do not fit a string's inline buffer, so this local owns heap memory
            // that its destructor must free.
            std::string big(1000, 'x');
            f(1);
            return 1;
        }
    };
    binding::Class<Runner>(env, "Test.Runner").StaticMethod("Each", &Runner::Each);
    // The nested case calls Each from within the callback of another Each, so one error has to
    // unwind two Tracker frames.
    Run(R"(
        ok, err = pcall(native.Test.Runner.Each, function(n) error("inner " .. n) end)
        nested_ok, nested = pcall(native.Test.Runner.Each, function(n)
            native.Test.Runner.Each(function() error("deep") end)
        end))");
    EXPECT_EQ(Tracker::alive, 0);
    EXPECT_EQ(Eval("ok"), "false");
    EXPECT_NE(Eval("err").find("Test.Runner.Each: "), std::string::npos) << Eval("err");
    EXPECT_NE(Eval("err").find("inner 1"), std::string::npos) << Eval("err");
    EXPECT_NE(Eval("nested").find("deep"), std::string::npos) << Eval("nested");
}

}  // namespace
