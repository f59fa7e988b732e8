// The messaging hub from C++ and from Lua: listener type rules, removal, broadcast conversions,
// cleanup on the first scene load; and the coroutine runner over stepped frames.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <mutex>
#include "binding/LuaEnv.h"
#include "binding/LuaRoutine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "lua/CoroutineRunner.h"
#include "lua/Messenger.h"
#include "lua/MessengerHelper.h"
#include "lua/XLuaManager.h"
#include "lua/XLuaMessenger.h"
#include "tests/lua/LuaHostFixture.h"

namespace {

using Lines = std::vector<std::string>;
using binding::Callback;

class MessengerTest : public luatest::LuaHostFixture {};

TEST_F(MessengerTest, AddBroadcastRemove) {
    std::vector<int> got;
    // The returned value is needed later, because RemoveListener finds the listener by it.
    auto a = Messenger::AddListener<int>("score", Callback<int>([&](int v) { got.push_back(v); }));
    auto b = Messenger::AddListener<int>("score", Callback<int>([&](int v) { got.push_back(v * 10); }));
    Messenger::Broadcast("score", 2);
    // Listeners run in the order they were added: 2 from the first, then 2 * 10 = 20 from the
    // second.
    EXPECT_EQ(got, (std::vector<int>{2, 20}));
    Messenger::RemoveListener("score", a);
    Messenger::Broadcast("score", 3);
    // With the first listener removed, broadcasting 3 adds only 30.
    EXPECT_EQ(got, (std::vector<int>{2, 20, 30}));
    Messenger::RemoveListener("score", b);
    EXPECT_EQ(Messenger::eventTable.count("score"), 0u) << "the last removal removes the entry";
    Messenger::Broadcast("score", 4);  // no entry: nothing happens
    EXPECT_EQ(got.size(), 3u);
}

TEST_F(MessengerTest, InconsistentTypesRaiseTheHubsExceptions) {
    // The first listener settles the signature for this event name; later listeners and broadcasts
    // have to match it.
    Messenger::AddListener<int>("e", Callback<int>([](int) {}));
    try {
        Messenger::AddListener<std::string>("e", Callback<std::string>([](std::string) {}));
        FAIL() << "no listener exception";
    } catch (const Messenger::ListenerException& e) {
        // The message spells the types with their .NET names, so int appears as System.Int32 and
        // std::string as System.String.
        EXPECT_STREQ(e.what(),
                     "Attempting to add listener with inconsistent signature for event type e. Current listeners have "
                     "type Callback<System.Int32> and listener being added has type Callback<System.String>");
    }
    try {
        // Built as a std::string on purpose: the signature comes from the argument's C++ type, and
        // a bare literal would have another one.
        Messenger::Broadcast("e", std::string("x"));
        FAIL() << "no broadcast exception";
    } catch (const Messenger::BroadcastException& e) {
        EXPECT_STREQ(e.what(),
                     "Broadcasting message \"e\" but listeners have a different signature than the broadcaster.");
    }
    // A broadcast without arguments has its own signature and does not match a listener that takes
    // an int.
    EXPECT_THROW(Messenger::Broadcast("e"), Messenger::BroadcastException) << "wrong arity";
}

TEST_F(MessengerTest, FirstSceneLoadClearsAllButPermanentEvents) {
    int hits = 0;
    Messenger::AddListener<>("gone", Callback<>([&] { ++hits; }));
    Messenger::AddListener<>("kept", Callback<>([&] { ++hits; }));
    Messenger::MarkAsPermanent("kept");
    // By this point the hub has its helper object in the scene, and that object has to outlive the
    // scene it was created in.
    ASSERT_FALSE(Messenger::messengerHelper.IsNull());
    EXPECT_EQ(Messenger::messengerHelper->gameObject()->GetName(), "MessengerHelper");
    // The first load removes "gone" and keeps "kept", which was marked as permanent before the
    // load.
    engine::SceneManager::LoadSceneFromJson(R"({"name":"A","objects":[]})");
    EXPECT_EQ(Messenger::eventTable.count("gone"), 0u);
    EXPECT_EQ(Messenger::eventTable.count("kept"), 1u);
    EXPECT_FALSE(Messenger::messengerHelper.IsNull()) << "the helper survives the scene change";
    // Added after the first load and not marked permanent, so finding it after the second load
    // proves that the clearing does not repeat.
    Messenger::AddListener<>("later", Callback<>([&] { ++hits; }));
    engine::SceneManager::LoadSceneFromJson(R"({"name":"B","objects":[]})");
    EXPECT_EQ(Messenger::eventTable.count("later"), 1u) << "only the first scene load clears";
}

TEST_F(MessengerTest, LuaBroadcastConvertsArgumentsToTheListenersTypes) {
    std::vector<int> ints;
    // A broadcast from Lua needs the signature registered under the event name, even though the
    // listener itself is added from C++ on the next line.
    XLuaMessenger::MessageNameTypeMap["int"] = lua_host::ListenerType::OfCallback<int>().AsTypeRef();
    Messenger::AddListener<int>("int", Callback<int>([&](int v) { ints.push_back(v); }));
    // The changed map is assigned back before it is used. For event 'lua' the signature is Int32
    // and String, so 3.0 arrives as the integer 3 and 7 as the text "7". Removing a delegate made
    // from another function leaves d in place, so (4, 'x') still arrives; after d itself is
    // removed, (5, 'y') does not.
    host()->SafeDoString(
        "local M = native.XLuaMessenger\n"
        "local H = native.XLuaHelper\n"
        "local map = M.MessageNameTypeMap\n"
        "map.lua = H.MakeGenericCallbackType({'System.Int32', 'System.String'})\n"
        "M.MessageNameTypeMap = map\n"
        "got = ''\n"
        "local d = M.CreateDelegate('lua', function(a, b) got = got .. math.type(a) .. ':' .. a .. ':' .. b .. ' ' "
        "end)\n"
        "M.AddListener('lua', d)\n"
        "M.Broadcast('lua', 3.0, 7)\n"
        "M.Broadcast('int', 3.0)\n"
        "M.RemoveListener('lua', M.CreateDelegate('lua', function() end))\n"
        "M.Broadcast('lua', 4, 'x')\n"
        "M.RemoveListener('lua', d)\n"
        "M.Broadcast('lua', 5, 'y')\n"
        "missing = tostring(M.CreateDelegate('unregistered', print))\n"
        "ok, err = pcall(M.Broadcast, 'int', 'not a number')\n");
    // CreateDelegate needs a registered signature. Without one it logs this line and returns nil,
    // which the script stores in missing.
    EXPECT_TRUE(log.Contains("You should register eventType : unregistered first!"));
    EXPECT_EQ(Eval("got"), "integer:3:7 integer:4:x ") << "a different function is not removed; the same one is";
    // The 3.0 was converted to 3 for the C++ listener, and the later broadcast of a text added
    // nothing.
    EXPECT_EQ(ints, std::vector<int>{3});
    EXPECT_EQ(Eval("missing"), "nil");
    // The hub's exception reaches the script as an ordinary Lua error, so pcall can catch it and
    // err holds the message.
    EXPECT_EQ(Eval("ok"), "false");
    EXPECT_NE(
        Eval("err").find("Broadcasting message \"int\" but listeners have a different signature than the broadcaster."),
        std::string::npos)
        << Eval("err");
    EXPECT_TRUE(log.Contains("arg1 = not a number, typeof(arg1) = System.String"));
}

TEST_F(MessengerTest, AValueThatDoesNotConvertNeverReachesTheListeners) {
    // The listener here is a Lua function, which could take any value at all. The registered Int32
    // signature still has to stop the text before the call.
    host()->SafeDoString(
        "local M = native.XLuaMessenger\n"
        "local map = M.MessageNameTypeMap\n"
        "map.n = native.XLuaHelper.MakeGenericCallbackType({'System.Int32'})\n"
        "M.MessageNameTypeMap = map\n"
        "calls = 0\n"
        "M.AddListener('n', M.CreateDelegate('n', function(v) calls = calls + 1 end))\n"
        "ok, err = pcall(M.Broadcast, 'n', 'not a number')");
    EXPECT_EQ(Eval("calls"), "0");
    EXPECT_EQ(Eval("ok"), "false");
    // The failed conversion is logged with both the wanted type and the type that was passed.
    EXPECT_TRUE(log.Contains("Unknow cast type : System.Int32, valueObj type : System.String"));
}

// A listener registered by an environment that a restart replaced: its registry index names
// some other function in the new state, so it must be dropped, not pushed there.
TEST_F(MessengerTest, ListenersOfADisposedEnvironmentAreDroppedNotRunInTheNewOne) {
    // Run once in each state, so both take the same steps up to the registration of their
    // listener.
    const std::string setup =
        "local M = native.XLuaMessenger\n"
        "local map = M.MessageNameTypeMap\n"
        "map.e = native.XLuaHelper.MakeGenericCallbackType({'System.Int32'})\n"
        "M.MessageNameTypeMap = map\n";
    host()->SafeDoString(setup + "M.AddListener('e', M.CreateDelegate('e', function(v) oldRan = true end))");
    host()->Restart();
    // The same steps in the new state give its own listener the registry index the old one had.
    host()->SafeDoString(setup +
                         "M.AddListener('f', M.CreateDelegate('e', function(v) strays = (strays or 0) + 1 end))");
    // Called through pcall so that the checks below run whether or not the broadcast raises an
    // error.
    host()->SafeDoString("ok, err = pcall(native.XLuaMessenger.Broadcast, 'e', 1)");
    // Both globals are read in the new state: nil means that neither the new listener nor the old
    // function ran there.
    EXPECT_EQ(Eval("strays"), "nil");
    EXPECT_EQ(Eval("oldRan"), "nil");
    EXPECT_EQ(Messenger::eventTable.count("e"), 0u) << "the hub forgot the dead listener";
    EXPECT_TRUE(log.Contains("their Lua environment was disposed"));

    // A live listener of the new environment still runs.
    host()->SafeDoString("native.XLuaMessenger.Broadcast('f', 7)");
    // Exactly one call, since strays starts as nil and (nil or 0) + 1 is 1; the earlier broadcast
    // of 'e' did not add to it.
    EXPECT_EQ(Eval("strays"), "1");
}

TEST_F(MessengerTest, CastTypeFollowsTheStandardConversions) {
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"math.type(C('System.Int32', 3.0))", "integer"},
        {"C('System.Int32', 2.5)", "2"},
        {"C('System.Int32', 3.5)", "4"},
        {"C('System.Int32', '42')", "42"},
        {"C('System.String', 3)", "3"},
        {"C('System.Boolean', 'True')", "true"},
        {"C('System.Single', 2)", "2.0"},
        {"C('System.Int32', 'abc')", "abc"},
        {"C('System.Byte', 300)", "300"},
        {"type(C('SomeTable', {}))", "table"},
    };
    // Puts the function in a global with a short name that the expressions in the table can call.
    host()->SafeDoString("C = native.XLuaMessenger.CastType");
    for (const auto& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
    // One line for each failed conversion, so the rows that succeeded logged nothing of this kind.
    EXPECT_EQ(log.Count("Unknow cast type : System.Int32, valueObj type : System.String"), 1u);
    EXPECT_EQ(log.Count("Unknow cast type : System.Byte"), 1u);
}

TEST_F(MessengerTest, CoroutineRunnerWaitsForALuaCoroutineAcrossFrames) {
    auto* runner = engine::GameObject::Create("Runner")->AddComponent<CoroutineRunner>();
    bool called = false;
    // The coroutine yields three times, setting steps before each yield, so it takes a fourth
    // resume to leave the loop and finish.
    host()->SafeDoString(
        "steps = 0\n"
        "co = coroutine.create(function() for i = 1, 3 do steps = i coroutine.yield() end end)");
    engine::Routine routine = RoutineOf("co");
    // The routine is moved into the runner and must not be used here afterwards. The callback
    // writes to a local variable, so it has to run before the test ends.
    runner->YieldAndCallback(std::move(routine), [&] { called = true; });
    Step();
    EXPECT_FALSE(called);
    Step(3);
    // The callback comes after the whole coroutine has ended, not after its first yield: one frame
    // was too few, four are enough.
    EXPECT_EQ(Eval("steps"), "3");
    EXPECT_TRUE(called);

    called = false;
    // An empty routine does not make the callback run at once; it is still put off to the next
    // frame.
    runner->YieldAndCallback(engine::Routine(), [&] { called = true; });
    EXPECT_FALSE(called) << "nothing to wait on is one frame";
    Step();
    EXPECT_TRUE(called);
}

}  // namespace
