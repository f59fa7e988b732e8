// The channel classes: identity, addresses on the configured servers, and what each forwards to
// the SDK.
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include <gtest/gtest.h>

#include "channel/ChannelServers.h"
#include "channel/Channels.h"
#include "tests/channel/ChannelFixture.h"
#include "tests/support/LogCapture.h"

namespace {

using namespace GameChannel;
using channel_test::CallTexts;

// Compares the channel classes with tables of expected values. Channels come from the manager by
// member text or are built directly; their getters are read, or their operations run against a
// scripted activity whose recorded calls are then compared as text. The current activity is shared
// state: SetUp configures the application and so leaves none installed, and a test that needs one
// installs it before using the channel. Addresses start with a host taken from app.json, which the
// last test rewrites for every case.
class ChannelCatalogueTest : public channel_test::ChannelFixture {};

// One expected channel. The member is the text handed to CreateChannel, while the name is what the
// channel calls itself and what its addresses are built from; the base is scheme and host without
// a trailing slash.
struct Identity {
    const char* member;
    std::type_index type;
    const char* name;
    int id;
    const char* product;
    const char* bundle;
    const char* base;
    // False means the status address is expected to be empty, not that it goes unchecked.
    bool hasStatus;
};

// The id is not a key: both Dranik rows carry 9 and both Velmora rows 11. Nor is it the number
// CreateChannel accepts, since Android_Tarsk has id 15 here but is made from "14".
const Identity IDENTITIES[] = {
    {"Test", typeid(TestChannel), "dev", 0, "Idle Veshari", "com.corvane.qelvo", "https://list.corvane.test", false},
    {"Android_Corvane", typeid(AndroidCorvaneChannel), "corvane_android", 2, "Tovarin Saga", "com.corvane.qelvo",
     "https://list.corvane.test", true},
    {"IOS_Corvane", typeid(IOSCorvaneChannel), "corvane_ios", 4, "Idle Veshari", "com.corvane.qelvo",
     "https://list.corvane.test", false},
    {"Android_Quenby", typeid(AndroidQuenbyChannel), "quenby_android", 3, "Tovarin Saga", "com.corvane.qelvo",
     "https://list.corvane.test", false},
    {"iOS_KESWIN", typeid(IOSKeswinChannel), "keswin_ios", 6, "Idle Veshari", "com.corvane.qelvo",
     "https://list.corvane.test", false},
    {"iOS_TAMSEL", typeid(IOSTamselChannel), "tamsel_ios", 7, "Idle Veshari", "com.corvane.qelvo",
     "https://list.corvane.test", false},
    {"iOS_OMBRATH", typeid(IOSOmbrathChannel), "ombrath_ios", 8, "Ombrath Veshari", "com.ombrath.vesh1",
     "https://list.corvane.test", false},
    {"Android_Dranik", typeid(AndroidDranikChannel), "dranik_android", 9, "Tovarin Saga", "com.corvane.qelvo",
     "http://dranik.test:8080", true},
    {"iOS_Dranik", typeid(IOSDranikChannel), "dranik_ios", 9, "Tovarin Saga", "com.corvane.qelvo",
     "http://dranik.test:8080", true},
    {"Android_Velmora", typeid(AndroidVelmoraChannel), "velmora_android", 11, "Velmora", "com.corvane.qelvo",
     "http://config.velmora.test", true},
    {"iOS_Velmora", typeid(IOSVelmoraChannel), "velmora_ios", 11, "Velmora", "com.corvane.qelvo",
     "http://config.velmora.test", true},
    {"iOS_Velmora_Cn", typeid(IOSVelmoraCnChannel), "velmora_cn_ios", 13, "Kelmar Blade", "com.kelmarblade.ios",
     "http://cn.velmora.test", true},
    {"iOS_Morvik", typeid(IOSMorvikChannel), "morvik_ios", 14, "Orvenhall Chronicle", "com.orvenhall.night",
     "https://list.corvane.test", true},
    {"iOS_Pellow", typeid(IOSPellowChannel), "pellow_ios", 12, "Tovarin Saga", "com.corvane.qelvo",
     "https://list.corvane.test", true},
    {"Android_Tarsk", typeid(AndroidTarskChannel), "tarsk_android", 15, "Tarsk", "com.corvane.qelvo",
     "https://res.tarsk.test", true},
};

// No activity is installed here, so Android_Corvane, which asks the SDK for its name, is expected
// to fall back to corvane_android and the Corvane list host.
TEST_F(ChannelCatalogueTest, EachMemberMakesItsChannelWithItsIdentityAndAddresses) {
    ChannelManager* manager = ChannelManager::instance();
    for (const Identity& row : IDENTITIES) {
        SCOPED_TRACE(row.member);
        std::shared_ptr<BaseChannel> channel = manager->CreateChannel(row.member);
        // A null channel ends the whole test at this point, so later rows go unchecked; the
        // dereference below depends on that.
        ASSERT_NE(channel, nullptr);
        // typeid yields the class of the object made only when applied to the polymorphic object
        // itself; applied to the shared_ptr it would name the pointer type.
        BaseChannel& c = *channel;
        EXPECT_EQ(std::type_index(typeid(c)), row.type);
        EXPECT_EQ(c.get_CHANNEL_NAME(), row.name);
        EXPECT_EQ(c.get_APP_CHANNEL(), row.id);
        EXPECT_EQ(c.GetProductName(), row.product);
        EXPECT_EQ(c.GetBundleID(), row.bundle);
        EXPECT_EQ(c.GetCompanyName(), "corvane");
        EXPECT_FALSE(c.IsInternalChannel());
        EXPECT_FALSE(c.IsGooglePlay());
        const std::string base = row.base;
        EXPECT_EQ(c.get_ANNOUNCEMENT_URL(), base + "/announce/" + row.name);
        EXPECT_EQ(c.get_START_UP_URL(), base + "/apk/" + row.name);
        // For Android_Tarsk the host is followed by /apk/tarsk_android_verify; for Test the
        // expected text is empty, without even the host.
        EXPECT_EQ(c.get_GetiOSStatus_URL(), row.hasStatus ? base + "/apk/" + row.name + "_verify" : "");
    }
}

struct Forwarding {
    const char* member;
    std::vector<std::string> calls;  // after Init, Login, Logout, Pay, DownloadGame, InstallApk
};

TEST_F(ChannelCatalogueTest, EachChannelForwardsItsOwnSdkOperations) {
    const std::vector<std::string> all = {"DoInit()", "DoLogin()", "DoLogout()", "DoPay(order-1)"};
    // The platform in a member name does not decide its list: iOS_Velmora forwards all four
    // operations and iOS_Dranik none.
    const Forwarding rows[] = {
        {"Test", {}},           {"Android_Corvane", {"DoLogin()", "DoPay(order-1)"}},
        {"IOS_Corvane", {}},    {"Android_Quenby", {"DoLogin()", "DoLogout()", "DoPay(order-1)"}},
        {"iOS_KESWIN", {}},     {"iOS_TAMSEL", {}},
        {"iOS_OMBRATH", {}},    {"Android_Dranik", all},
        {"iOS_Dranik", {}},     {"Android_Velmora", all},
        {"iOS_Velmora", all},   {"iOS_Velmora_Cn", all},
        {"iOS_Morvik", all},    {"iOS_Pellow", {}},
        {"Android_Tarsk", all},
    };
    for (const Forwarding& row : rows) {
        SCOPED_TRACE(row.member);
        // A new activity per row starts with an empty record, so calls of the previous channel
        // cannot leak into the comparison.
        auto activity = InstallActivity();
        std::shared_ptr<BaseChannel> channel = ChannelManager::instance()->CreateChannel(row.member);
        ASSERT_NE(channel, nullptr);
        channel->Init();
        channel->Login();
        channel->Logout();
        channel->Pay({"order-1"});
        // No row lists a call for this operation or the two after it, so they must leave the
        // record untouched.
        channel->DownloadGame({"https://example.test/game.apk"});
        channel->InstallApk();
        channel->DataTrackInit();
        // Whole lists are compared, so a missing, extra or reordered call fails. Android_Quenby,
        // for example, must record login, logout and pay but no DoInit, although Init was called.
        EXPECT_EQ(CallTexts(*activity), row.calls);
    }
}

// The channel is built without the manager, since Pay needs only the current activity. The first
// argument is JSON, whose quotes must arrive without added escapes.
TEST_F(ChannelCatalogueTest, PayPassesTheCallersArgumentsUnchanged) {
    auto activity = InstallActivity();
    AndroidTarskChannel channel;
    channel.Pay({"{\"order\": 7, \"sum\": \"1.99\"}", "second"});
    EXPECT_EQ(CallTexts(*activity), (std::vector<std::string>{"DoPay({\"order\": 7, \"sum\": \"1.99\"}, second)"}));
}

// The name the SDK answers also selects the host: exactly velmora_android leads to the Velmora
// China server, the other names tried here to the Corvane list. When no name is obtained,
// corvane_android and the Corvane list are used.
TEST_F(ChannelCatalogueTest, CorvaneAndroidAsksTheSdkForItsNameAndServer) {
    struct Case {
        const char* label;
        bool activity;
        std::optional<std::string> answer;  // none: the method answers null
        bool methodMissing;
        std::string name;
        std::string base;
    };
    const Case cases[] = {
        {"Velmora publisher", true, "velmora_android", false, "velmora_android", "http://cn.velmora.test"},
        {"other publisher", true, "corvane_gp", false, "corvane_gp", "https://list.corvane.test"},
        {"name with different case", true, "Velmora_Android", false, "Velmora_Android", "https://list.corvane.test"},
        {"null answer", true, std::nullopt, false, "corvane_android", "https://list.corvane.test"},
        {"method missing", true, std::nullopt, true, "corvane_android", "https://list.corvane.test"},
        {"no activity", false, std::nullopt, false, "corvane_android", "https://list.corvane.test"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Without this the activity of the case before would still be current in the case that
        // wants none.
        engine::AndroidInterop::SetCurrentActivity(nullptr);
        std::shared_ptr<engine::ScriptedActivity> activity;
        if (c.activity) {
            engine::ActivityScript script = EveryMethod();
            // Erasing the method makes the call itself fail, while an empty answer is a call that
            // succeeds with null; both must lead to the fallback name.
            if (c.methodMissing) script.methods.erase("GetSdkChannelName");
            else script.methods["GetSdkChannelName"].answer = c.answer;
            activity = InstallActivity(script);
        }
        AndroidCorvaneChannel channel;
        EXPECT_EQ(channel.get_CHANNEL_NAME(), c.name);
        EXPECT_EQ(channel.get_ANNOUNCEMENT_URL(), c.base + "/announce/" + c.name);
        EXPECT_EQ(channel.get_START_UP_URL(), c.base + "/apk/" + c.name);
        EXPECT_EQ(channel.get_GetiOSStatus_URL(), c.base + "/apk/" + c.name + "_verify");
        if (activity) {
            // The name is asked afresh at every read: once for the name and twice per address.
            EXPECT_EQ(activity->calls().size(), 7u);
            // The count of seven holds for the missing method too: a failed call is recorded like
            // an answered one.
            for (const auto& call : activity->calls()) EXPECT_EQ(call.method, "GetSdkChannelName");
        }
    }
}

// A missing key and a refused value end in the same placeholder host, but only the refused value
// logs an error. The scheme belongs to the server kind, not to app.json: TarskResource gets https
// and Dranik http.
TEST_F(ChannelCatalogueTest, ServerHostsComeFromAppJsonWithPlaceholdersAndCheckedValues) {
    struct Case {
        const char* servers;
        ServerKind kind;
        std::string base;
        bool logsError;
    };
    const Case cases[] = {
        {R"({"dranik": "10.0.0.5:8000"})", ServerKind::Dranik, "http://10.0.0.5:8000", false},
        {R"({"tarskResource": "[::1]:8443"})", ServerKind::TarskResource, "https://[::1]:8443", false},
        {R"({})", ServerKind::Dranik, "http://dranik.placeholder.invalid", false},
        {R"({})", ServerKind::CorvaneServerList, "https://corvane-serverlist.placeholder.invalid", false},
        {R"({})", ServerKind::VelmoraConfig, "http://velmora-config.placeholder.invalid", false},
        {R"({})", ServerKind::VelmoraChina, "http://velmora-china.placeholder.invalid", false},
        {R"({})", ServerKind::TarskResource, "https://tarsk-resource.placeholder.invalid", false},
        // A value that would change the path or the scheme is not a host.
        {R"({"dranik": "evil.test/steal?x="})", ServerKind::Dranik, "http://dranik.placeholder.invalid", true},
        {R"({"dranik": "https://dranik.test"})", ServerKind::Dranik, "http://dranik.placeholder.invalid", true},
        {R"({"dranik": "user@dranik.test"})", ServerKind::Dranik, "http://dranik.placeholder.invalid", true},
        {R"({"dranik": ""})", ServerKind::Dranik, "http://dranik.placeholder.invalid", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.servers);
        Configure(std::string(R"({"servers": )") + c.servers + "}");
        // Capturing starts after Configure, so the error line has to come from the Base call
        // below.
        testsupport::LogCapture log;
        EXPECT_EQ(ChannelServers::Base(c.kind), c.base);
        // Checked in both directions: an accepted host or a missing key must not log the line.
        EXPECT_EQ(log.Contains("is not a host name"), c.logsError);
    }
}

}  // namespace
