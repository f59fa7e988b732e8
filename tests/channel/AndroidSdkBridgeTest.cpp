// The SDK bridge against the engine's activity stand-in configured from app.json, and the
// listener's callbacks delivered as scene messages into a real Lua environment.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "binding/LuaEnv.h"
#include "binding/LuaFunction.h"
#include "channel/AndroidSDKHelper.h"
#include "engine/platform/PlatformServices.h"
#include "engine/runtime/Engine.h"
#include "tests/channel/ChannelFixture.h"
#include "tests/support/LogCapture.h"

namespace {

using namespace GameChannel;

// The engine's state is reached through static calls, so it is reset before and after each test to
// keep one test's activity and messages out of the next.
class AndroidSdkBridgeTest : public channel_test::ChannelFixture {
protected:
    void SetUp() override {
        ChannelFixture::SetUp();
        engine::Engine::Reset();
        // Attached after the reset, so that the services belong to the fresh engine.
        engine::PlatformServices::Attach();
    }
    void TearDown() override {
        ChannelFixture::TearDown();
        engine::Engine::Reset();
    }
    void ConfigureSdk(const std::string& sdkJson) {
        // The argument is spliced in as the value of "sdk", so it must be a complete JSON value;
        // the servers are needed in the same document.
        Configure(std::string("{") + channel_test::SERVERS_JSON + R"(, "sdk": )" + sdkJson + "}");
    }
    void StepFrames(int n) {
        // Time moves by whole frames of a sixtieth of a second, so callbacks delayed by a number
        // of frames arrive at a predictable step.
        for (int i = 0; i < n; ++i) engine::Engine::Step(1.0 / 60);
    }
};

// Having no activity differs from having one that lacks a method: the first is silent, while the
// second logs an exception, as the next test shows.
TEST_F(AndroidSdkBridgeTest, WithoutAnSdkSectionCallsDoNothing) {
    testsupport::LogCapture log;
    // This is the premise of the test, so it is fatal: with an activity present the checks below
    // would prove nothing.
    ASSERT_EQ(engine::AndroidInterop::CurrentActivity(), nullptr);
    AndroidSDKHelper::FuncCall("DoLogin", {});
    EXPECT_EQ(AndroidSDKHelper::FuncCallGetString("GetSdkDeviceId", {}), std::nullopt);
    ChannelManager& m = Manager("Android_Corvane");
    EXPECT_EQ(m.GetChannelName(), "corvane_android");
    m.SDKLogin();
    m.APPExit();
    EXPECT_FALSE(log.Contains("call sdk get exception"));
}

TEST_F(AndroidSdkBridgeTest, CallsReachTheScriptedActivityAndFailuresAreLogged) {
    // Four forms of a scripted method appear: a bare string is the answer, "answer" may use {0}
    // for the first argument, {} accepts the call and answers nothing, and "error" makes it throw.
    ConfigureSdk(R"({"methods": {
        "GetSdkDeviceId": "device-7",
        "GetMetaData": {"answer": "meta:{0}"},
        "DoLogin": {},
        "DoPay": {"error": "java.lang.IllegalStateException: pay refused"},
        "GetSdkUDId": {}
    }})");
    // A method that answers nothing and one that does not exist both give nullopt, so the log line
    // is what tells them apart. GetSdkChannelId and DoCustom are left out of the script for that
    // reason.
    struct Case {
        const char* method;
        std::vector<std::string> args;
        bool wantsString;
        std::optional<std::string> answer;
        std::string logged;  // empty: nothing logged
    };
    const Case cases[] = {
        {"GetSdkDeviceId", {}, true, "device-7", ""},
        {"GetMetaData", {"KEY"}, true, "meta:KEY", ""},
        {"GetSdkUDId", {}, true, std::nullopt, ""},
        {"DoLogin", {}, false, std::nullopt, ""},
        {"DoPay",
         {"order"},
         false,
         std::nullopt,
         "call sdk get exception methodName:DoPay message: java.lang.IllegalStateException: pay refused"},
        {"GetSdkChannelId", {}, true, std::nullopt, "call sdk get exception methodName:GetSdkChannelId message: "},
        {"DoCustom", {"x"}, false, std::nullopt, "call sdk get exception methodName:DoCustom message: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // A new capture for each case lets the count below start from zero.
        testsupport::LogCapture log;
        if (c.wantsString) {
            EXPECT_EQ(AndroidSDKHelper::FuncCallGetString(c.method, c.args), c.answer);
        } else {
            AndroidSDKHelper::FuncCall(c.method, c.args);
        }
        if (c.logged.empty()) {
            EXPECT_TRUE(log.Texts().empty()) << ::testing::PrintToString(log.Texts());
        } else {
            ASSERT_EQ(log.Texts().size(), 1u);
            // Searched for and not compared whole, because a prefix stands before " -- " and, for
            // unknown methods, further text follows "message: ".
            EXPECT_NE(log.Texts()[0].find(" -- " + c.logged), std::string::npos) << log.Texts()[0];
            EXPECT_TRUE(log.Errors().empty()) << "logged at the normal level";
        }
    }
}

TEST_F(AndroidSdkBridgeTest, EveryCallbackIsLoggedWithItsText) {
    ChannelManager::instance()->Init("Android_Dranik");
    struct Case {
        const char* callback;
        std::string line;
    };
    // The two exit callbacks log a fixed line without the text, although they are sent "m-1" like
    // the others.
    const Case cases[] = {
        {"InitCallback", "InitSDKComplete with msg : m-1"},
        {"DownloadGameCallback", "Download game with msg: m-1"},
        {"DownloadGameProgressValueChangeCallback", "Download game progress : m-1"},
        {"InstallApkCallback", "Install apk with msg: m-1"},
        {"LoginCallback", "Login with msg : m-1"},
        {"ChangeAccountBack", "ChangeAccountBack : m-1"},
        {"LogoutCallback", "Logout with msg : m-1"},
        {"PayCallback", "SDKPay complete with msg : m-1"},
        {"ExitGameCallback", "ExitGameCallback"},
        {"DoGameExit", "GameSelfExit"},
        {"OnCustomCallBack", "OnCustomCallBack===m-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.callback);
        testsupport::LogCapture log;
        engine::SceneMessages::Send("AndroidSDKListener", c.callback, "m-1");
        // A sent message is delivered while the engine steps, so without this frame the log would
        // still be empty.
        StepFrames(1);
        const auto texts = log.Texts();
        ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
        const std::string suffix = " -- " + c.line;
        // Compares the end of the logged text. For 40 characters and a suffix of 20 the cut starts
        // at 20; the min keeps the start from going below zero when the text is shorter than the
        // suffix, so the check fails instead of substr throwing.
        EXPECT_EQ(texts[0].substr(texts[0].size() - std::min(texts[0].size(), suffix.size())), suffix);
    }
}

// The Lua side as the game's scripts bind it: globals that record what reached them.
class ListenerLuaTest : public AndroidSdkBridgeTest {
protected:
    void SetUp() override {
        AndroidSdkBridgeTest::SetUp();
        std::string err;
        ASSERT_TRUE(env.DoString(R"(
            received = {}
            function SaveAndroidSdkLoginData(msg) received[#received + 1] = "login:" .. msg end
            function CustomCallBack(msg) received[#received + 1] = "custom:" .. msg end
            GameMain = {
                ChangeAccount = function() received[#received + 1] = "account" end,
                OnApplicationQuit = function() received[#received + 1] = "quit" end,
                GameSelfExit = function() received[#received + 1] = "selfexit" end,
            })",
                                 "game", &err))
            << err;
    }

    // What the Lua host installs once the game has started.
    void BindLuaHost() {
        // Turns a Lua expression into a callable object. Assigning it to one global first lets a
        // dotted name such as GameMain.ChangeAccount be fetched by a single lua_getglobal. The
        // function object is made from the stack top, so the pop has to come after it.
        auto global = [this](const char* text) {
            std::string err;
            EXPECT_TRUE(env.DoString(std::string("__f = ") + text, "bind", &err)) << err;
            lua_getglobal(env.L(), "__f");
            auto fn = std::make_shared<binding::LuaFunction>(env.Core(), env.L(), -1);
            lua_pop(env.L(), 1);
            return fn;
        };
        // The functions are looked up once, at binding time. Redefining a Lua global later does
        // not change what the listener calls, so a test that replaces one must do so before
        // BindLuaHost.
        auto login = global("SaveAndroidSdkLoginData");
        auto custom = global("CustomCallBack");
        auto account = global("GameMain.ChangeAccount");
        auto quit = global("GameMain.OnApplicationQuit");
        auto selfExit = global("GameMain.GameSelfExit");
        // The sink is filled by position: login, account, quit, self exit, custom. Several entries
        // have the same signature, so swapping two of them would compile and send callbacks to the
        // wrong function.
        AndroidSDKListener::SetLuaSink({
            [login](const std::string& msg) { login->Call<void>(msg); },
            [account] { account->Call<void>(); },
            [quit] { quit->Call<void>(); },
            [selfExit] { selfExit->Call<void>(); },
            [custom](const std::string& msg) { custom->Call<void>(msg); },
        });
    }

    std::string Received() {
        std::string err;
        EXPECT_TRUE(env.DoString("__r = table.concat(received, ',')", "read", &err)) << err;
        lua_getglobal(env.L(), "__r");
        // The text is copied before the pop, since Lua may free the string once it is off the
        // stack.
        std::string out = lua_tostring(env.L(), -1);
        lua_pop(env.L(), 1);
        return out;
    }

    binding::LuaEnv env;
};

TEST_F(ListenerLuaTest, ScriptedLoginReachesLuaOnlyOnceTheGameHasStarted) {
    // The login answer is delayed by two frames and carries JSON. The pay answer has no delay and
    // puts the order into its text through {0}.
    ConfigureSdk(R"({"methods": {
        "DoLogin": {"callbacks": [
            {"object": "AndroidSDKListener", "method": "LoginCallback", "message": "{\"uid\":\"u-1\"}", "delayFrames": 2}
        ]},
        "DoPay": {"callbacks": [{"object": "AndroidSDKListener", "method": "PayCallback", "message": "paid {0}"}]}
    }})");
    ChannelManager& m = Manager("Android_Dranik");

    testsupport::LogCapture log;
    m.SDKLogin();
    StepFrames(1);
    EXPECT_FALSE(log.Contains("Login with msg : ")) << "the activity answers two frames later";
    StepFrames(1);
    EXPECT_TRUE(log.Contains("Login with msg : {\"uid\":\"u-1\"}"));
    // Without a bound host the message ends in the log.
    EXPECT_EQ(Received(), "") << "before the game started the login data is only logged";

    BindLuaHost();
    m.SDKLogin();
    m.SDKPay("order-9");
    StepFrames(2);
    // One login is recorded although two were made, so the one from before the binding is not
    // replayed. The payment is missing too: it has no entry in the sink and is just logged.
    EXPECT_EQ(Received(), "login:{\"uid\":\"u-1\"}");
    EXPECT_TRUE(log.Contains("SDKPay complete with msg : paid order-9"));
}

TEST_F(ListenerLuaTest, NotificationsAndCustomCallbacksReachLua) {
    ChannelManager::instance()->Init("Android_Tarsk");
    BindLuaHost();
    // Six messages are sent but four entries come out, because logout and init have no Lua
    // function in the sink. The rest keep their sending order within a single frame, and only the
    // custom callback passes its payload on.
    for (const char* method : {"ChangeAccountBack", "ExitGameCallback", "DoGameExit", "OnCustomCallBack",
                               "LogoutCallback", "InitCallback"}) {
        engine::SceneMessages::Send("AndroidSDKListener", method, "payload");
    }
    StepFrames(1);
    EXPECT_EQ(Received(), "account,quit,selfexit,custom:payload");
}

TEST_F(ListenerLuaTest, ALuaErrorInTheHostIsLoggedAndTheNextCallbackStillArrives) {
    ChannelManager::instance()->Init("Android_Tarsk");
    std::string err;
    // Replaces the recording function before the host is bound, so the bound login callback is the
    // failing one.
    ASSERT_TRUE(env.DoString(R"(function SaveAndroidSdkLoginData(msg) error("bad login " .. msg) end)", "x", &err));
    BindLuaHost();
    testsupport::LogCapture log;
    engine::SceneMessages::Send("AndroidSDKListener", "LoginCallback", "m1");
    engine::SceneMessages::Send("AndroidSDKListener", "OnCustomCallBack", "m2");
    StepFrames(1);
    EXPECT_TRUE(log.Contains("bad login m1"));
    // Both messages were due in the same frame, so the error in the first must be caught at its
    // own callback and not end the delivery of the rest.
    EXPECT_EQ(Received(), "custom:m2");
}

}  // namespace
