// The channel manager driven from Lua scripts in the Lua host, with the scripted activity standing
// in for the Android side, and the activity's callbacks reaching the game's Lua through the SDK
// listener once the game has started.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "channel/AndroidSDKListener.h"
#include "channel/ChannelManager.h"
#include "engine/platform/AndroidInterop.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/PushNotifications.h"
#include "engine/platform/SceneMessages.h"
#include "engine/platform/ScriptedActivity.h"
#include "engine/runtime/Application.h"
#include "lua/XLuaManager.h"
#include "tests/channel/ChannelFixture.h"
#include "tests/lua/LuaHostFixture.h"

namespace {

using GameChannel::ChannelManager;

// Passes calls both ways between Lua and a scripted Android activity. Scripts call the channel
// manager, which calls the activity; the activity's answers return as scene messages to
// AndroidSDKListener, which logs them and hands them to the Lua host. Tests compare the calls the
// activity noted, globals left by a script, or the trace of a small game in the derived
// SdkCallbackTest. The activity, manager instance, listener sink and messages are shared by the
// whole process, so SetUp and TearDown reset them. The activity must be installed before a script
// calls the SDK, and frames must be stepped before its callbacks arrive.
class ChannelScriptTest : public luatest::LuaHostFixture {
protected:
    void SetUp() override {
        LuaHostFixture::SetUp();
        // SERVERS_JSON holds the members of an object without its braces, so they are added here.
        // The temporary stream closes at the end of the statement, so the file is complete before
        // Configure is given the folder.
        std::ofstream(dir / "app.json", std::ios::binary) << std::string("{") + channel_test::SERVERS_JSON + "}";
        engine::Application::Configure({dir.path(), dir.path() / "persistent", dir.path() / "cache", {}});
        engine::PlatformServices::Attach();
        // Drops an instance kept from an earlier test, so that each test begins with a manager
        // that has no channel.
        ChannelManager::Release();
    }
    void TearDown() override {
        // The sink goes first and the Lua host last: nothing shared by the process may still lead
        // into an environment that is being torn down.
        AndroidSDKListener::ClearLuaSink();
        engine::AndroidInterop::SetCurrentActivity(nullptr);
        engine::SceneMessages::Clear();
        engine::PushNotifications::Reset();
        ChannelManager::Release();
        LuaHostFixture::TearDown();
    }

    // Every SDK method the shell calls; string methods answer "<method>-answer".
    std::shared_ptr<engine::ScriptedActivity> InstallActivity(
        const std::map<std::string, std::vector<engine::ActivityCallback>>& callbacks = {}) {
        engine::ActivityScript script;
        for (const char* m : channel_test::STRING_METHODS) script.methods[m].answer = std::string(m) + "-answer";
        // The empty entry makes the method known, with no answer and no callbacks. It replaces the
        // whole entry, so the callbacks have to be filled in after this loop or they would be
        // lost.
        for (const char* m : channel_test::COMMAND_METHODS) script.methods[m] = {};
        for (const auto& [method, list] : callbacks) script.methods[method].callbacks = list;
        auto activity = std::make_shared<engine::ScriptedActivity>(std::move(script));
        engine::AndroidInterop::SetCurrentActivity(activity);
        return activity;
    }

    // Runs a chunk in the host's environment; a Lua error fails the test.
    void Run(const std::string& chunk) {
        // Clearing first ties the check below to this chunk alone. It also drops earlier entries,
        // so a test must check those before it calls Run.
        log.Clear();
        host()->SafeDoString(chunk);
        EXPECT_FALSE(log.Contains("xLua exception")) << chunk;
    }
};

TEST_F(ChannelScriptTest, WithoutAChannelTheQueriesAnswerTheirDefaults) {
    // table.concat takes only strings and numbers, hence tostring around the booleans and around a
    // channel id that might be nil. The brackets make an empty answer visible as "[]".
    Run(R"(
        local m = native.GameChannel.ChannelManager.instance
        defaults = table.concat({m:GetProductName(), tostring(m:IsInternalVersion()), m:GetChannelId(),
                                 '[' .. m:GetChannelName() .. ']', '[' .. tostring(m:GetSdkChannelId()) .. ']',
                                 tostring(m:IsGooglePlay())}, ',')
        same = tostring(native.GameChannel.ChannelManager.instance == m)
    )");
    EXPECT_EQ(Eval("defaults"), "amberLoft,true,0,[],[],false");
    EXPECT_EQ(Eval("same"), "true");
}

TEST_F(ChannelScriptTest, AScriptInitialisesTheManagerAndCallsTheSdk) {
    auto activity = InstallActivity();
    // Results are left in globals because the chunk's locals are gone when Eval looks at them, and
    // joined because Eval gives back a single string.
    Run(R"(
        local m = native.GameChannel.ChannelManager.instance
        m:Init('Android_Dranik')
        m:InitSDK()
        m:SDKLogin()
        m:SDKPay('order-1')
        m:SDKReport('level', 'u-9')
        m:SDKCallCustom('{"a":1}')
        m:SDKData('only for Corvane')
        m:SDKExit()
        m:SDKLogout()
        ids = table.concat({m:GetSdkDeviceId(), m:GetSdkUDId(), m:GetSdkChannelId(), '[' .. m:GetMetaData('k') .. ']'}, ',')
        m:APPExit()
        m:OnLogin('ignored')
        m.resVersion = '1.2.3'
        m.appVersion = '4.5'
        versions = table.concat({m.resVersion, m.appVersion, m.channelName}, ',')
        identity = table.concat({m:GetChannelName(), m:GetChannelId(), m:GetProductName(), tostring(m:IsGooglePlay()),
                                 tostring(m:IsInternalVersion())}, ',')
        announce = m:GetAnnounceURL()
        urls = {m:GetStartUpURL(1), m:GetStartUpURL('0'), m:GetStartUpURL(1.0), m:GetStartUpURL(1.5), m:GetStartUpURL('1')}
        status = m:GetIosStatusURL()
        created = tostring(m:CreateChannel(' Android_Tarsk ') ~= nil) .. ',' .. tostring(m:CreateChannel('android_tarsk') == nil) ..
                  ',' .. tostring(m:CreateChannel('20') ~= nil)
        m:StopPush()
        local stopped = m:IsStoppedPush()
        m:ResumePush()
        push = tostring(stopped) .. ',' .. tostring(m:IsStoppedPush())
        local ok, err = pcall(function() m.channelName = 'x' end)
        readOnly = tostring(ok) .. ' ' .. tostring(err)
    )");
    // The list is exact, so it also tells what does not reach the activity on this channel:
    // SDKData, SDKExit, GetMetaData and OnLogin leave no entry. APPExit appears as ExitSelfGame().
    EXPECT_EQ(channel_test::CallTexts(*activity),
              (std::vector<std::string>{"DoInit()", "DoLogin()", "DoPay(order-1)", "DoReportData(level, u-9)",
                                        "DoCustom({\"a\":1})", "DoLogout()", "GetSdkDeviceId()", "GetSdkUDId()",
                                        "GetSdkChannelId()", "ExitSelfGame()"}));
    EXPECT_EQ(Eval("ids"), "GetSdkDeviceId-answer,GetSdkUDId-answer,GetSdkChannelId-answer,[]");
    EXPECT_EQ(Eval("versions"), "1.2.3,4.5,Android_Dranik");

    // This is the same instance the script configured, so its own answers can serve as the
    // expected values.
    ChannelManager& m = *ChannelManager::instance();
    // With this channel IsInternalVersion is false, while without a channel it is true.
    EXPECT_EQ(Eval("identity"),
              m.GetChannelName() + "," + std::to_string(m.GetChannelId()) + "," + m.GetProductName() + ",false,false");
    EXPECT_EQ(Eval("announce"), m.GetAnnounceURL());
    // The '0' address supplies the common base: everything before the '?'. The digits after it are
    // not compared, since they may differ from one call to the next.
    const std::string plain = m.GetStartUpURL("0");
    const std::string base = plain.substr(0, plain.find('?'));
    ASSERT_FALSE(base.empty());
    struct Url {
        int index;
        std::string prefix;
    };
    // The indices follow the order of the script's calls, counted from 1 as in Lua. The arguments
    // 1, 1.0 and '1' pick the "_exp" address; '0' and 1.5 pick the plain one.
    for (const Url& u : std::vector<Url>{
             {1, base + "_exp?"}, {2, base + "?"}, {3, base + "_exp?"}, {4, base + "?"}, {5, base + "_exp?"}}) {
        const std::string url = Eval("urls[" + std::to_string(u.index) + "]");
        SCOPED_TRACE(url);
        // rfind with position 0 tests for a prefix. It is an ASSERT because substr below would
        // throw if the address were shorter than the prefix.
        ASSERT_EQ(url.rfind(u.prefix, 0), 0u);
        const std::string digits = url.substr(u.prefix.size());
        EXPECT_FALSE(digits.empty());
        EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos);
    }
    // Compared only up to and including the '?', for the same reason as the start-up addresses.
    EXPECT_EQ(Eval("status").rfind(m.GetIosStatusURL().substr(0, m.GetIosStatusURL().find('?') + 1), 0), 0u);
    // Blanks around the name are ignored, upper and lower case are told apart ('android_tarsk'
    // gives nil), and the text '20' is accepted as well.
    EXPECT_EQ(Eval("created"), "true,true,true");
    EXPECT_EQ(Eval("push"), "true,false");
    EXPECT_NE(Eval("readOnly").find("read-only"), std::string::npos) << Eval("readOnly");
}

// The activity answers login, custom calls and exit with callbacks to "AndroidSDKListener" on a
// later frame; the listener hands them to the Lua host, which passes them to the game only once
// StartGame has run (and not again after a restart until the game starts anew).
class SdkCallbackTest : public ChannelScriptTest {
protected:
    void SetUp() override {
        ChannelScriptTest::SetUp();
        // The game is written here but read only at StartGame, so a test can still replace
        // GameMain after SetUp.
        Script("GameMain", R"(
            GameMain = {}
            function GameMain.Start() record('start') end
            function GameMain.ChangeAccount() record('account') end
            function GameMain.OnApplicationQuit() record('quit') end
            function GameMain.GameSelfExit() record('selfexit') end
            function SaveAndroidSdkLoginData(msg) record('login:' .. msg) end
            function CustomCallBack(msg) record('custom:' .. msg) end
        )");
        // Restart calls HotfixMain.Stop. No hotfix module is loaded in these tests, so the common
        // entry supplies an empty one and the restart logs no error.
        Script("Util.Main", "HotfixMain = {Stop = function() end}");
        // The last number of a callback is the count of frames until it arrives. "{0}" stands for
        // the first argument of the call, so SDKCallCustom('c1') is answered with "echo c1".
        InstallActivity({
            {"DoLogin", {{"AndroidSDKListener", "LoginCallback", "{\"uid\":\"u-1\"}", 1}}},
            {"DoCustom", {{"AndroidSDKListener", "OnCustomCallBack", "echo {0}", 2}}},
            {"DoExitGame", {{"AndroidSDKListener", "ExitGameCallback", "bye", 1}}},
        });
        host()->OnInit();
        ChannelManager::instance()->Init("Android_Tarsk");
    }

    // The SDK calls a game script makes, then the frames the answers take.
    void CallSdkFromLua(const std::string& custom) {
        // The text is placed between single quotes in the chunk, so it must contain none itself.
        // Run checks for errors before any callback arrives, which keeps a failing receiver from
        // failing this call.
        Run("local m = native.GameChannel.ChannelManager.instance m:SDKLogin() m:SDKCallCustom('" + custom +
            "') m:SDKExit()");
        // These two messages have no SDK call behind them here, so they are sent straight to the
        // listener.
        engine::SceneMessages::Send("AndroidSDKListener", "ChangeAccountBack", "acc");
        engine::SceneMessages::Send("AndroidSDKListener", "DoGameExit", "self");
        // Two frames cover the longest delay above, that of DoCustom.
        Step(2);
    }
};

TEST_F(SdkCallbackTest, LoginAndNotificationsReachTheGameOnlyAfterItStarted) {
    CallSdkFromLua("c1");
    EXPECT_TRUE(log.Contains("Login with msg : {\"uid\":\"u-1\"}"));
    EXPECT_TRUE(log.Contains("OnCustomCallBack===echo c1"));
    EXPECT_TRUE(log.Contains("CustomCallBack 1echo c1"));
    EXPECT_TRUE(log.Contains("ExitGameCallback"));
    EXPECT_TRUE(Trace().empty()) << "before StartGame every callback is only logged";

    host()->StartGame();
    ClearTrace();
    CallSdkFromLua("c2");
    // Login and quit arrive one frame later, in the order of the calls; account and selfexit were
    // queued after them. The custom answer takes two frames and so comes last, although the script
    // asked for it before the exit.
    EXPECT_EQ(Trace(),
              (std::vector<std::string>{"login:{\"uid\":\"u-1\"}", "quit", "account", "selfexit", "custom:echo c2"}));
}

TEST_F(SdkCallbackTest, AfterARestartTheOldGamesReceiversAreNotCalled) {
    host()->StartGame();
    // The log is cleared so that the next check covers the restart alone.
    log.Clear();
    host()->Restart();
    EXPECT_FALSE(log.Contains("xLua exception"));
    ClearTrace();
    CallSdkFromLua("c3");
    EXPECT_TRUE(Trace().empty());
    EXPECT_TRUE(log.Contains("Login with msg : "));
    EXPECT_FALSE(log.Contains("xLua exception")) << "the receiver of the closed environment is not called";

    // Starting the game again binds the receivers of the new environment, and the same five lines
    // arrive as before the restart.
    host()->StartGame();
    ClearTrace();
    CallSdkFromLua("c4");
    EXPECT_EQ(Trace(),
              (std::vector<std::string>{"login:{\"uid\":\"u-1\"}", "quit", "account", "selfexit", "custom:echo c4"}));
}

TEST_F(SdkCallbackTest, AFailingReceiverIsLoggedAndLaterCallbacksArrive) {
    // Replaces the GameMain of SetUp. Start records nothing here, so the trace needs no clearing
    // before the callbacks.
    Script("GameMain", R"(
        GameMain = {}
        function GameMain.Start() end
        function SaveAndroidSdkLoginData(msg) error('cannot store ' .. msg) end
        function CustomCallBack(msg) record('custom:' .. msg) end
    )");
    host()->StartGame();
    CallSdkFromLua("c5");
    // The error is raised in the first frame and the custom answer comes in the second, so the
    // trace below shows that the failure did not stop later deliveries.
    EXPECT_TRUE(log.Contains("cannot store {\"uid\":\"u-1\"}"));
    EXPECT_EQ(Trace(), (std::vector<std::string>{"custom:echo c5"}));
}

TEST_F(SdkCallbackTest, OnceTheHostIsDisposedCallbacksAreOnlyLogged) {
    host()->StartGame();
    host()->Dispose();
    ClearTrace();
    log.Clear();
    // Sent directly, because a disposed host can no longer run the script that would call the SDK.
    engine::SceneMessages::Send("AndroidSDKListener", "LoginCallback", "late");
    engine::SceneMessages::Send("AndroidSDKListener", "OnCustomCallBack", "late");
    Step(1);
    EXPECT_TRUE(log.Contains("Login with msg : late"));
    // "CustomCallBack 1" is the host's own log line, while "Login with msg" comes from the
    // listener. Seeing only the latter shows where the path ends.
    EXPECT_FALSE(log.Contains("CustomCallBack 1")) << "the listener no longer reaches the host";
    EXPECT_TRUE(Trace().empty());
}

}  // namespace
