// ChannelManager: channel creation from the packaged text, the no-channel defaults, the gated
// SDK operations, the addresses with their cache-breaking query and the hook slots.
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

#include <gtest/gtest.h>

#include "binding/LuaEnv.h"
#include "channel/ChannelType.h"
#include "channel/Channels.h"
#include "tests/channel/ChannelFixture.h"
#include "tests/support/LogCapture.h"

namespace {

using namespace GameChannel;
using channel_test::CallTexts;

// Drives the channel manager through its public operations and reads the effects from a scripted
// activity's recorded calls, from captured log lines and from the returned values. The fixture's
// Manager replaces the singleton and initialises it with a channel text, so a reference from an
// earlier call must not be used afterwards. That text serves twice: it is parsed to create the
// channel, and it is kept unchanged for operations that compare it with member names. The tests
// therefore separate operations sent through the channel object from those gated by the name, and
// cover the defaults used when no channel exists.
class ChannelManagerTest : public channel_test::ChannelFixture {};

// Surrounding whitespace is ignored, then the text must be an exact member name or a signed
// decimal number of 32 bits. A number that fits but names no member, such as 15 or -1, makes the
// Test channel, whereas text that is neither makes no channel.
TEST_F(ChannelManagerTest, CreateChannelReadsMemberNamesAndDecimalValues) {
    struct Case {
        std::string text;
        std::optional<std::type_index> type;  // none: no channel
    };
    const std::type_index test = typeid(TestChannel);
    const std::type_index dranik = typeid(AndroidDranikChannel);
    // The number is the ChannelType value, not the channel's id: "7" makes Android_Dranik, whose
    // id is 9, while id 7 belongs to iOS_TAMSEL. Signs and leading zeros are accepted, so " +7\n"
    // and "007" mean the same. The limit shows in 2147483647, which makes Test, and 2147483648,
    // which makes nothing. The case with an embedded zero byte passes its length of 5, because a
    // plain literal would be cut at that byte.
    const Case cases[] = {
        {"Android_Dranik", dranik},
        {"Android_Dranik\n", dranik},
        {"\r\n Android_Dranik \t\r\n", dranik},
        {"iOS_Dranik", std::type_index(typeid(IOSDranikChannel))},
        {"Test", test},
        {"7", dranik},
        {" +7\n", dranik},
        {"007", dranik},
        {"14", std::type_index(typeid(AndroidTarskChannel))},
        {"0", test},
        {"15", test},
        {"20", test},
        {"-1", test},
        {"2147483647", test},
        {"-2147483648", test},
        // Case-sensitive names; numbers must fit 32 bits; nothing else is a channel.
        {"android_dranik", std::nullopt},
        {"ANDROID_DRANIK", std::nullopt},
        {"ios_dranik", std::nullopt},
        {"Android Dranik", std::nullopt},
        {"Android_Dranik,Test", std::nullopt},
        {std::string("Test\0", 5), std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"7x", std::nullopt},
        {"0x7", std::nullopt},
        {"7.0", std::nullopt},
        {"+", std::nullopt},
        {"- 1", std::nullopt},
        {"", std::nullopt},
        {" \n", std::nullopt},
        {"dranik_android", std::nullopt},
    };
    ChannelManager* manager = ChannelManager::instance();
    for (const Case& c : cases) {
        // The quotes make leading and trailing whitespace visible in a failure message.
        SCOPED_TRACE("\"" + c.text + "\"");
        std::shared_ptr<BaseChannel> channel = manager->CreateChannel(c.text);
        if (!c.type) {
            EXPECT_EQ(channel, nullptr);
            // Moves on before the dereference below, which needs a channel.
            continue;
        }
        ASSERT_NE(channel, nullptr);
        BaseChannel& made = *channel;
        EXPECT_EQ(std::type_index(typeid(made)), *c.type);
    }
}

TEST_F(ChannelManagerTest, ChannelTypeNamesAndValues) {
    // Converts value to name and back, so a name that is misspelt or out of order in either
    // direction fails. The bound has to grow together with the enum, whose last value of 14 is
    // pinned below.
    for (std::int32_t v = 0; v < 15; ++v) {
        const std::string_view name = ChannelTypeName(static_cast<ChannelType>(v));
        EXPECT_EQ(ParseChannelType(name), v) << name;
    }
    EXPECT_EQ(static_cast<int>(ChannelType::Android_Tarsk), 14);
    EXPECT_EQ(ChannelTypeName(ChannelType::IOS_Corvane), "IOS_Corvane");
    EXPECT_EQ(ChannelTypeName(ChannelType::iOS_Velmora_Cn), "iOS_Velmora_Cn");
    // A value past the last member answers an empty name instead of reading beyond the names.
    EXPECT_EQ(ChannelTypeName(static_cast<ChannelType>(15)), "");
}

TEST_F(ChannelManagerTest, WithoutAChannelQueriesAnswerTheirDefaults) {
    // Installed once for the three rounds and offering every scripted method, so an empty record
    // shows that the manager held the calls back, not that the SDK lacked them.
    auto activity = InstallActivity();
    // The cast gives the list a single element type; the null entry stands for a manager on which
    // Init has not been called.
    for (const char* text : {static_cast<const char*>(nullptr), "junk", "android_dranik"}) {
        SCOPED_TRACE(text ? text : "before Init");
        GameChannel::ChannelManager::Release();
        ChannelManager& m = *ChannelManager::instance();
        testsupport::LogCapture log;
        if (text) m.Init(text);
        // The given text is kept even when it names no channel, unlike GetChannelName, which then
        // answers an empty string.
        EXPECT_EQ(m.get_channelName(), text ? text : "");
        EXPECT_EQ(m.GetProductName(), "amberLoft");
        EXPECT_TRUE(m.IsInternalVersion());
        EXPECT_FALSE(m.IsGooglePlay());
        // Zero is also the id of the Test channel, so the id alone does not tell whether a channel
        // exists.
        EXPECT_EQ(m.GetChannelId(), 0);
        EXPECT_EQ(m.GetChannelName(), "");
        EXPECT_EQ(m.GetSdkChannelId(), "");
        EXPECT_EQ(m.GetSdkDeviceId(), "");
        EXPECT_EQ(m.GetSdkUDId(), "");
        EXPECT_EQ(m.GetMetaData("k"), "");
        m.InitSDK();
        m.SDKLogin();
        m.SDKLogout();
        m.SDKPay("p");
        m.SDKData("d");
        m.SDKReport("t", "d");
        m.SDKExit();
        m.SDKCallCustom("js");
        EXPECT_TRUE(activity->calls().empty());
        // The addresses need a channel: a defined answer and an error line instead of a crash.
        EXPECT_EQ(m.GetAnnounceURL(), "");
        EXPECT_EQ(m.GetStartUpURL("1"), "");
        EXPECT_EQ(m.GetIosStatusURL(), "");
        // One line for each of the three address calls above; the error that Init logs for "junk"
        // has a different text and is not counted.
        EXPECT_EQ(log.Count("needs a channel and there is none"), 3u);
        EXPECT_FALSE(AndroidSDKListener::HasInstance()) << "no channel, no listener";
    }
}

// The line break would be trimmed, but the control character before it is not whitespace, so the
// name does not match. The log shows both characters as escapes, which keeps the message on one
// line.
TEST_F(ChannelManagerTest, ATextThatNamesNoChannelIsLoggedAsAnError) {
    testsupport::LogCapture log;
    Manager("Android_Dranik\x01\n");
    const auto errors = log.Errors();
    // Stops here when there is no error, since the next line reads the first element.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "channel_name.bytes names no channel: \"Android_Dranik\\x01\\n\"; running without a channel");
}

// Creating the channel trims the text, but the stored name keeps its line break. Comparisons with
// "Android_Dranik" then fail, so gated commands are dropped and gated queries answer their
// defaults, while login still reaches the SDK through the channel object.
TEST_F(ChannelManagerTest, ATrailingLineBreakMakesTheChannelButNoNameGatedCall) {
    auto activity = InstallActivity();
    testsupport::LogCapture log;
    ChannelManager& m = Manager("Android_Dranik\n");
    EXPECT_EQ(m.get_channelName(), "Android_Dranik\n");
    EXPECT_EQ(m.GetChannelName(), "dranik_android");
    EXPECT_EQ(m.GetChannelId(), 9);
    m.InitSDK();
    m.SDKReport("t", "d");
    m.SDKCallCustom("js");
    EXPECT_EQ(m.GetSdkDeviceId(), "");
    EXPECT_EQ(m.GetSdkUDId(), "");
    // This is the general answer for names without a rule of their own, not a value from the SDK.
    EXPECT_EQ(m.GetSdkChannelId(), "corvane");
    EXPECT_TRUE(activity->calls().empty()) << ::testing::PrintToString(CallTexts(*activity));
    EXPECT_FALSE(log.Contains("Android_Dranik SDK_Init"));
    // Operations through the channel do not look at the name.
    m.SDKLogin();
    EXPECT_EQ(CallTexts(*activity), (std::vector<std::string>{"DoLogin()"}));
}

// The manager gates this operation by name, so Android_Velmora sends nothing here even though its
// channel class forwards DoInit when its own Init is called.
TEST_F(ChannelManagerTest, InitSdkSendsDoInitForTheDranikAndroidChannelOnly) {
    for (const std::string_view member : CHANNEL_TYPE_NAMES) {
        SCOPED_TRACE(std::string(member));
        // Installed before the manager is initialised, so a call sent during Init would show up in
        // the comparison too.
        auto activity = InstallActivity();
        ChannelManager& m = Manager(std::string(member));
        testsupport::LogCapture log;
        m.InitSDK();
        const bool dranik = member == "Android_Dranik";
        EXPECT_EQ(CallTexts(*activity), dranik ? std::vector<std::string>{"DoInit()"} : std::vector<std::string>{});
        EXPECT_EQ(log.Contains("Android_Dranik SDK_Init"), dranik);
    }
}

// Runs every operation under every member name, so a channel wrongly added to a gate is noticed as
// well as one left out.
TEST_F(ChannelManagerTest, NameGatedOperationsReachTheSdkOnlyForTheirChannels) {
    struct Op {
        const char* label;
        // One signature serves commands and queries; commands return no value, and their empty
        // expected answer below turns the answer check off.
        std::function<std::optional<std::string>(ChannelManager&)> run;  // queries return their answer
        std::vector<std::string> sent;
        std::optional<std::string> answer;  // what a gated query answers
        // The member names that let the operation through, compared with the text given to Init.
        std::set<std::string> channels;
    };
    const std::set<std::string> ids = {"Android_Corvane", "Android_Dranik", "Android_Velmora", "Android_Tarsk"};
    const Op ops[] = {
        {"SDKData",
         [](ChannelManager& m) {
             m.SDKData("user \"data\"");
             return std::nullopt;
         },
         {"DoSendData(user \"data\")"},
         std::nullopt,
         {"Android_Corvane"}},
        {"SDKReport",
         [](ChannelManager& m) {
             m.SDKReport("level", "{\"lv\":3}");
             return std::nullopt;
         },
         {"DoReportData(level, {\"lv\":3})"},
         std::nullopt,
         {"Android_Corvane", "Android_Quenby", "Android_Dranik", "Android_Velmora", "Android_Tarsk"}},
        {"SDKExit",
         [](ChannelManager& m) {
             m.SDKExit();
             return std::nullopt;
         },
         {"DoExitGame()"},
         std::nullopt,
         {"Android_Corvane", "Android_Tarsk"}},
        {"SDKCallCustom",
         [](ChannelManager& m) {
             m.SDKCallCustom("js();");
             return std::nullopt;
         },
         {"DoCustom(js();)"},
         std::nullopt,
         {"Android_Dranik", "Android_Velmora", "Android_Tarsk"}},
        {"GetSdkDeviceId",
         [](ChannelManager& m) { return m.GetSdkDeviceId(); },
         {"GetSdkDeviceId()"},
         "GetSdkDeviceId-answer",
         ids},
        {"GetSdkUDId", [](ChannelManager& m) { return m.GetSdkUDId(); }, {"GetSdkUDId()"}, "GetSdkUDId-answer", ids},
        {"GetMetaData",
         [](ChannelManager& m) { return m.GetMetaData("APP_KEY"); },
         {"GetMetaData(APP_KEY)"},
         "GetMetaData-answer",
         {"Android_Corvane"}},
    };
    for (const Op& op : ops) {
        for (const std::string_view member : CHANNEL_TYPE_NAMES) {
            const std::string name(member);
            SCOPED_TRACE(std::string(op.label) + " on " + name);
            ChannelManager& m = Manager(name);
            // Installed after Init, so the record holds only what the operation itself sends.
            auto activity = InstallActivity();
            const std::optional<std::string> answer = op.run(m);
            const bool gated = op.channels.count(name) > 0;
            EXPECT_EQ(CallTexts(*activity), gated ? op.sent : std::vector<std::string>{});
            if (op.answer) {
                // A query stopped by its gate answers an empty string, which is different from the
                // missing value that a failed SDK call gives.
                EXPECT_EQ(answer, gated ? op.answer : std::optional<std::string>(""));
            }
        }
    }
}

// Android_Tarsk passes the gate of both queries, so the missing value comes from the SDK side. A
// failed call and a null answer look the same to the caller; the log line is checked for the
// failed one.
TEST_F(ChannelManagerTest, GatedQueriesAnswerNoneWhenTheSdkHasNoAnswer) {
    engine::ActivityScript script = EveryMethod();
    script.methods.erase("GetSdkDeviceId");       // the call fails
    script.methods["GetSdkUDId"].answer.reset();  // a null answer
    auto activity = InstallActivity(script);
    testsupport::LogCapture log;
    ChannelManager& m = Manager("Android_Tarsk");
    EXPECT_EQ(m.GetSdkDeviceId(), std::nullopt);
    EXPECT_EQ(m.GetSdkUDId(), std::nullopt);
    EXPECT_TRUE(log.Contains("call sdk get exception methodName:GetSdkDeviceId message: "));
}

TEST_F(ChannelManagerTest, GetMetaDataLogsTheAnswer) {
    engine::ActivityScript script = EveryMethod();
    // The scripted activity puts the first argument in place of {0}, so asking for CHANNEL answers
    // "meta for CHANNEL" and proves that the key was passed on.
    script.methods["GetMetaData"].answer = "meta for {0}";
    InstallActivity(script);
    ChannelManager& m = Manager("Android_Corvane");
    testsupport::LogCapture log;
    EXPECT_EQ(m.GetMetaData("CHANNEL"), "meta for CHANNEL");
    EXPECT_TRUE(log.Contains(" -- meta for CHANNEL"));
}

// These three operations have no name gate in the manager; what reaches the SDK depends on the
// channel class. Android_Corvane therefore sends login and pay but no logout.
TEST_F(ChannelManagerTest, SdkOperationsThroughTheChannel) {
    struct Case {
        const char* member;
        std::vector<std::string> sent;  // after SDKLogin, SDKLogout, SDKPay
    };
    const Case cases[] = {
        {"iOS_Dranik", {}},
        {"Test", {}},
        {"Android_Corvane", {"DoLogin()", "DoPay(pay data)"}},
        {"Android_Dranik", {"DoLogin()", "DoLogout()", "DoPay(pay data)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        ChannelManager& m = Manager(c.member);
        auto activity = InstallActivity();
        m.SDKLogin();
        m.SDKLogout();
        m.SDKPay("pay data");
        EXPECT_EQ(CallTexts(*activity), c.sent);
    }
    EXPECT_EQ(Manager("iOS_Dranik").GetSdkDeviceId(), "");
}

// Even "junk", which makes no channel, must let this call through, unlike SDKExit, which is gated
// by name.
TEST_F(ChannelManagerTest, AppExitReachesTheSdkWhateverTheChannel) {
    for (const char* text : {"Test", "iOS_Pellow", "junk"}) {
        SCOPED_TRACE(text);
        ChannelManager& m = Manager(text);
        auto activity = InstallActivity();
        m.APPExit();
        EXPECT_EQ(CallTexts(*activity), (std::vector<std::string>{"ExitSelfGame()"}));
    }
}

TEST_F(ChannelManagerTest, GetSdkChannelIdFirstMatchWins) {
    struct Case {
        const char* member;
        std::optional<std::string> id;
    };
    // There are three kinds of answer: the SDK's own for four Android names, a fixed text for
    // IOS_Corvane and iOS_OMBRATH, and "corvane" for the rest.
    const Case cases[] = {
        {"Android_Corvane", "GetSdkChannelId-answer"},
        {"IOS_Corvane", "corvane_ios"},
        {"iOS_OMBRATH", "ombrath"},
        {"Android_Dranik", "GetSdkChannelId-answer"},
        {"Android_Velmora", "GetSdkChannelId-answer"},
        {"Android_Tarsk", "GetSdkChannelId-answer"},
        {"Test", "corvane"},
        {"iOS_Velmora", "corvane"},
        {"Android_Quenby", "corvane"},
        {"7", "corvane"},  // the Dranik channel, but not by its name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        ChannelManager& m = Manager(c.member);
        InstallActivity();
        EXPECT_EQ(m.GetSdkChannelId(), c.id);
    }
    // The gate still passes for Android_Dranik, so without an activity the answer is missing
    // rather than replaced by "corvane".
    engine::AndroidInterop::SetCurrentActivity(nullptr);
    EXPECT_EQ(Manager("Android_Dranik").GetSdkChannelId(), std::nullopt) << "no activity, no answer";
}

// The status selects the experimental list only when it reads as the integer 1, so " 1\n", "+1"
// and "01" qualify but "1.0" does not. 4294967297 is 2^32 + 1 and would become 1 if cut to 32
// bits, so it must be refused.
TEST_F(ChannelManagerTest, StartUpUrlPicksTheListByStatusAndAddsANumber) {
    struct Case {
        std::string status;
        bool experimental;
    };
    const Case cases[] = {
        {"1", true},   {" 1\n", true}, {"+1", true},   {"01", true},   {"0", false},          {"2", false},
        {"-1", false}, {"", false},    {"1.0", false}, {"one", false}, {"4294967297", false},
    };
    ChannelManager& m = Manager("Android_Tarsk");
    // Accepts zero or up to ten digits without a leading zero, so a sign or padding fails.
    const std::regex number("(0|[1-9][0-9]{0,9})");
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.status + "\"");
        const std::string prefix =
            std::string("https://res.tarsk.test/apk/tarsk_android") + (c.experimental ? "_exp?" : "?");
        const std::string url = m.GetStartUpURL(c.status);
        // Finding the prefix at position 0 means the address starts with it, which the substr
        // below relies on.
        ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
        const std::string digits = url.substr(prefix.size());
        ASSERT_TRUE(std::regex_match(digits, number)) << url;
        // Ten digits can exceed 32 bits, for example 9999999999, so the number is parsed as a
        // wider type before the limit is checked.
        EXPECT_LT(std::stoll(digits), 2147483647LL);
    }
    // The whole address is compared because, unlike the start-up address, this one carries no
    // number.
    EXPECT_EQ(m.GetAnnounceURL(), "https://res.tarsk.test/announce/tarsk_android");
}

TEST_F(ChannelManagerTest, StatusUrlOnlyForChannelsThatHaveOne) {
    // Without a status address the answer stays empty; no question mark or number is added to it.
    EXPECT_EQ(Manager("Test").GetIosStatusURL(), "");
    EXPECT_EQ(Manager("iOS_OMBRATH").GetIosStatusURL(), "");
    const std::string url = Manager("Android_Dranik").GetIosStatusURL();
    const std::string prefix = "http://dranik.test:8080/apk/dranik_android_verify?";
    ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
    EXPECT_TRUE(std::regex_match(url.substr(prefix.size()), std::regex("[0-9]{1,10}"))) << url;
}

TEST_F(ChannelManagerTest, VersionsAreKeptAsGiven) {
    ChannelManager& m = Manager("Test");
    // The line break must survive, since versions are stored without the trimming that channel
    // texts get when parsed.
    m.set_appVersion("1.2.3\n");
    m.set_resVersion("1.2.3.44");
    EXPECT_EQ(m.get_appVersion(), "1.2.3\n");
    EXPECT_EQ(m.get_resVersion(), "1.2.3.44");
}

TEST_F(ChannelManagerTest, PushStatesAndTheCorvaneListenerStart) {
    struct Case {
        const char* member;
        bool initialises;
    };
    // "1" makes the Android_Corvane channel but is not its name, so push stays uninitialised: this
    // start is gated by the text, not by the channel class.
    for (const Case& c :
         {Case{"Android_Corvane", true}, Case{"Android_Dranik", false}, Case{"IOS_Corvane", false}, Case{"1", false}}) {
        SCOPED_TRACE(c.member);
        engine::SceneManager::Reset();
        // Push state outlives the manager, so without the reset the first case would leave it
        // initialised for the cases that expect it not to be.
        engine::PushNotifications::Reset();
        ChannelManager& m = Manager(c.member);
        ASSERT_TRUE(AndroidSDKListener::HasInstance());
        EXPECT_EQ(engine::PushNotifications::isInitialised(), c.initialises);
        EXPECT_EQ(engine::PushNotifications::isDebugMode(), c.initialises);
        if (c.initialises) {
            EXPECT_EQ(engine::PushNotifications::receiverObjectName(), "AndroidSDKListener");
        }
        // The stop flag starts out false and follows both calls, even for channels where push was
        // not initialised.
        EXPECT_FALSE(m.IsStoppedPush());
        m.StopPush();
        EXPECT_TRUE(m.IsStoppedPush());
        m.ResumePush();
        EXPECT_FALSE(m.IsStoppedPush());
    }
}

// Slot names are a contract with scripts: a method's slot is its name after __Hotfix0_, while the
// constructor uses _c__Hotfix0_ctor. Only presence is checked, so further slots do no harm.
TEST_F(ChannelManagerTest, EveryOperationHasItsHookSlot) {
    const auto names = binding::HookRegistry::SlotNames("GameChannel.ChannelManager");
    for (const char* slot :
         {"_c__Hotfix0_ctor", "__Hotfix0_get_channelName", "__Hotfix0_set_channelName", "__Hotfix0_get_resVersion",
          "__Hotfix0_set_appVersion", "__Hotfix0_Init", "__Hotfix0_CreateChannel", "__Hotfix0_GetStartUpURL",
          "__Hotfix0_IsStoppedPush", "__Hotfix0_APPExit", "__Hotfix0_Dispose"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), slot), names.end()) << slot;
    }
}

// Hooks belong to the class name rather than to an object: they are set before this manager exists
// and still apply to it.
TEST_F(ChannelManagerTest, LuaCanReplaceAnOperation) {
    binding::LuaEnv env;
    std::string err;
    ASSERT_TRUE(env.DoString(R"(
        native.hotfix("GameChannel.ChannelManager", {
            GetProductName = function(self) return "hooked" end,
            IsInternalVersion = function(self) return false end,
        }))",
                             "hotfix", &err))
        << err;
    ChannelManager& m = Manager("Test");
    EXPECT_FALSE(m.IsInternalVersion());
    EXPECT_EQ(m.GetProductName(), "hooked");
    binding::HookRegistry::ClearAll();
    // Once the slots are cleared, the same manager answers from its channel again, here with the
    // product name of Test.
    EXPECT_EQ(m.GetProductName(), "Idle Veshari");
    // Without a channel the built-in answer is true, the opposite of what the hook returned.
    EXPECT_TRUE(Manager("junk").IsInternalVersion());
}

}  // namespace
