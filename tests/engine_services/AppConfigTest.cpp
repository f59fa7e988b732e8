/*
 * Checks how app.json text becomes an AppConfig, and how much of it survives when something is
 * wrong. Load reads the file from a folder, while Parse takes the text itself plus a name used in
 * log messages. Damage is contained at the smallest level: text that can't be read as an object
 * gives all defaults, a bad member gives only its own default, and a bad entry in servers or sdk
 * is left out. LogCapture shows that damage is also reported.
 */
#include "engine/runtime/AppConfig.h"

#include <gtest/gtest.h>

#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

using engine::AppConfig;
using engine::HttpSettings;
using engine::NetworkReachability;
using engine::RuntimePlatform;
using engine::SystemLanguage;
using testsupport::LogCapture;
using testsupport::TempDir;

// Shared by the tests in which nothing of the input may be used. A single value taken from a
// refused text makes it fail.
void ExpectDefaults(const AppConfig& config) {
    EXPECT_EQ(config.identifier, AppConfig::DEFAULT_IDENTIFIER);
    EXPECT_EQ(config.version, AppConfig::DEFAULT_VERSION);
    EXPECT_EQ(config.platform, RuntimePlatform::Android);
    EXPECT_EQ(config.systemLanguage, SystemLanguage::English);
    EXPECT_EQ(config.screenWidth, AppConfig::DEFAULT_SCREEN_WIDTH);
    EXPECT_EQ(config.screenHeight, AppConfig::DEFAULT_SCREEN_HEIGHT);
    EXPECT_EQ(config.reachability, NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_TRUE(config.packagedDir.empty());
    EXPECT_TRUE(config.servers.empty());
    // Covers host, port and path in one check, since the address is put together from the three.
    EXPECT_EQ(config.log.Url(), "http://127.0.0.1:12609/log");
    EXPECT_FALSE(config.sdk.has_value());
}

// The temporary folder is empty, so Load finds no app.json and must carry on without it.
TEST(AppConfig, MissingFileGivesDefaults) {
    testsupport::TempDir dir;
    ExpectDefaults(AppConfig::Load(dir.path()));
}

TEST(AppConfig, TextThatIsNoSettingsObjectGivesDefaults) {
    // Mixes broken JSON (empty text, an open brace, a trailing comma, bytes that aren't UTF-8)
    // with valid JSON of the wrong kind (an array, a string, null). Both must end in the same
    // defaults.
    for (const char* text : {"", "{", "{\"identifier\": \"a.b\",}", "[1, 2]", "\"text\"", "null", "\xff\xfe{}"}) {
        SCOPED_TRACE(text);
        LogCapture log;
        ExpectDefaults(AppConfig::Parse(text, "game/app.json"));
        // Which message appears depends on whether the text failed to parse or parsed to something
        // other than an object, so either is accepted.
        EXPECT_TRUE(log.HasError("game/app.json: not a JSON object; using the default settings") ||
                    log.HasError("game/app.json: not valid JSON; using the default settings"));
    }
}

// Sections are kept as text, which is written recursively: a hostile nesting must be refused
// whole instead of exhausting the stack, while an ordinary one is kept.
TEST(AppConfig, DeepNestingIsRefusedAndOrdinaryNestingKept) {
    // Builds nested arrays, for example "[[[]]]" for a depth of 3.
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    {
        LogCapture log;
        // The identifier is valid and comes before the deep part, so getting defaults proves that
        // the whole text is refused and not just the one member.
        const std::string text = "{\"identifier\": \"a.b\", \"extra\": " + nested(100000) + "}";
        ExpectDefaults(AppConfig::Parse(text, "game/app.json"));
        EXPECT_TRUE(log.HasError("game/app.json: nested too deeply; using the default settings"));
    }
    {
        // Brackets inside strings do not count.
        const std::string text =
            "{\"identifier\": \"a.b\", \"note\": \"" + nested(1000) + "\\\"[\", \"extra\": " + nested(100) + "}";
        // The note holds 1000 brackets in a string and then an escaped quote followed by one more.
        // A depth count that took the escaped quote for the end of the string would go wrong here.
        // The real nesting is 100 arrays inside the outer object, which is accepted.
        const AppConfig config = AppConfig::Parse(text, "game/app.json");
        EXPECT_EQ(config.identifier, "a.b");
        EXPECT_EQ(config.SectionText("extra"), nested(100));
    }
}

TEST(AppConfig, ReadsEveryKnownMember) {
    testsupport::TempDir dir;
    dir.Write("app.json", R"({
        "identifier": "com.example.demo",
        "version": "2.3.4",
        "platform": "IPhonePlayer",
        "systemLanguage": "ChineseTraditional",
        "screen": {"width": 2400, "height": 1080, "dpi": 420.5},
        "reachability": "ReachableViaCarrierDataNetwork",
        "packaged": "data/packaged",
        "servers": {"login": "login.example.test", "cdn": "cdn.example.test:8080"},
        "log": {"host": "logs.example.test", "port": 8125, "path": "/report"},
        "http": {"maxResponseBytes": 1024},
        "extra": {"kept": true}
    })");
    // The values above differ from the defaults checked in ExpectDefaults, so a member that isn't
    // read shows up.
    AppConfig config = AppConfig::Load(dir.path());
    EXPECT_EQ(config.identifier, "com.example.demo");
    EXPECT_EQ(config.version, "2.3.4");
    EXPECT_EQ(config.platform, RuntimePlatform::IPhonePlayer);
    EXPECT_EQ(config.systemLanguage, SystemLanguage::ChineseTraditional);
    EXPECT_EQ(config.screenWidth, 2400);
    EXPECT_EQ(config.screenHeight, 1080);
    EXPECT_FLOAT_EQ(config.screenDpi, 420.5f);
    EXPECT_EQ(config.reachability, NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(config.packagedDir, "data/packaged");
    EXPECT_EQ(config.servers.at("login"), "login.example.test");
    EXPECT_EQ(config.servers.at("cdn"), "cdn.example.test:8080");
    EXPECT_EQ(config.log.Url(), "http://logs.example.test:8125/report");
    EXPECT_EQ(config.http.maxResponseBytes, 1024u);
    // Unknown members are kept as text, but written anew: the space after the colon in the file is
    // gone. Callers can't expect the original spelling back.
    EXPECT_EQ(config.SectionText("extra").value_or(""), R"({"kept":true})");
    EXPECT_FALSE(config.SectionText("absent").has_value());
    EXPECT_FALSE(config.sdk.has_value());
}

// A member with a wrong type or value keeps its default; the rest of the file still counts.
TEST(AppConfig, BadMemberKeepsItsDefaultOnly) {
    // The member is pasted into a small object, and isDefault then looks only at the field it
    // should have left alone. Lambdas without captures convert to the plain function pointer.
    struct Case {
        const char* member;
        bool (*isDefault)(const AppConfig&);
    };
    // The values fail for different reasons: wrong type (7, "80"), wrong case ("android"), out of
    // range (width 0, port 70000), not whole (640.5), too large for an int (99999999999), or a
    // form that would bend a path or address, such as a slash in the host or a log path without a
    // leading one. The identifier must not contain path steps because it names a folder in the
    // per-user paths.
    const Case cases[] = {
        {R"("identifier": "../escape")",
         [](const AppConfig& c) { return c.identifier == AppConfig::DEFAULT_IDENTIFIER; }},
        {R"("identifier": "a/b")", [](const AppConfig& c) { return c.identifier == AppConfig::DEFAULT_IDENTIFIER; }},
        {R"("identifier": 7)", [](const AppConfig& c) { return c.identifier == AppConfig::DEFAULT_IDENTIFIER; }},
        {R"("version": "")", [](const AppConfig& c) { return c.version == AppConfig::DEFAULT_VERSION; }},
        {R"("platform": "android")", [](const AppConfig& c) { return c.platform == RuntimePlatform::Android; }},
        {R"("platform": 11)", [](const AppConfig& c) { return c.platform == RuntimePlatform::Android; }},
        {R"("systemLanguage": "Klingon")",
         [](const AppConfig& c) { return c.systemLanguage == SystemLanguage::English; }},
        {R"("screen": {"width": 0, "height": -5})",
         [](const AppConfig& c) {
             return c.screenWidth == AppConfig::DEFAULT_SCREEN_WIDTH &&
                    c.screenHeight == AppConfig::DEFAULT_SCREEN_HEIGHT;
         }},
        {R"("screen": {"width": 640.5})",
         [](const AppConfig& c) { return c.screenWidth == AppConfig::DEFAULT_SCREEN_WIDTH; }},
        {R"("screen": {"width": 99999999999})",
         [](const AppConfig& c) { return c.screenWidth == AppConfig::DEFAULT_SCREEN_WIDTH; }},
        {R"("screen": {"dpi": 0})", [](const AppConfig& c) { return c.screenDpi == 160; }},
        {R"("screen": [640, 480])",
         [](const AppConfig& c) { return c.screenWidth == AppConfig::DEFAULT_SCREEN_WIDTH; }},
        {R"("reachability": "Wifi")",
         [](const AppConfig& c) { return c.reachability == NetworkReachability::ReachableViaLocalAreaNetwork; }},
        {R"("servers": ["a"])", [](const AppConfig& c) { return c.servers.empty(); }},
        {R"("log": {"port": 70000})", [](const AppConfig& c) { return c.log.port == 12609; }},
        {R"("log": {"port": "80"})", [](const AppConfig& c) { return c.log.port == 12609; }},
        {R"("log": {"path": "log"})", [](const AppConfig& c) { return c.log.path == "/log"; }},
        {R"("log": {"host": "evil.test/path?x="})", [](const AppConfig& c) { return c.log.host == "127.0.0.1"; }},
        {R"("http": {"maxResponseBytes": 0})",
         [](const AppConfig& c) { return c.http.maxResponseBytes == HttpSettings::DEFAULT_MAX_RESPONSE_BYTES; }},
        {R"("http": {"maxResponseBytes": "1M"})",
         [](const AppConfig& c) { return c.http.maxResponseBytes == HttpSettings::DEFAULT_MAX_RESPONSE_BYTES; }},
        {R"("sdk": "yes")", [](const AppConfig& c) { return !c.sdk.has_value(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        LogCapture log;
        // The probe comes first: of a repeated member the last one counts.
        std::string text = std::string(R"({"version": "9.9.9", )") + c.member + "}";
        AppConfig config = AppConfig::Parse(text);
        EXPECT_TRUE(c.isDefault(config));
        // At least one, because a single case can hold two bad values, such as a width of 0 with a
        // height of -5.
        EXPECT_GE(log.ErrorCount(), 1u);
        // The version probe must survive every case except the one about version itself. There the
        // text has version twice, the empty one comes last and counts, and so the default replaces
        // 9.9.9.
        EXPECT_EQ(config.version == "9.9.9", std::string_view(c.member).find("version") == std::string_view::npos);
    }
}

TEST(AppConfig, ServersKeepTheGoodEntriesOfAMixedSection) {
    // The port entry is a number where a string is needed, so two of the three entries remain.
    AppConfig config = AppConfig::Parse(R"({"servers": {"login": "a.test", "port": 80, "cdn": "b.test"}})");
    EXPECT_EQ(config.servers.size(), 2u);
    EXPECT_EQ(config.servers.at("login"), "a.test");
    EXPECT_EQ(config.servers.at("cdn"), "b.test");
}

TEST(AppConfig, SdkSectionDescribesTheScriptedActivity) {
    // Covers both spellings of a method, text or object, and callbacks with fields left out or
    // unusable.
    AppConfig config = AppConfig::Parse(R"({"sdk": {"methods": {
        "GetSdkDeviceId": "device-7",
        "GetMetaData": {"answer": "meta:{0}"},
        "DoPay": {"error": "not logged in"},
        "DoLogin": {"callbacks": [
            {"object": "AndroidSDKListener", "method": "LoginCallback", "message": "{\"uid\":1}", "delayFrames": 3},
            {"object": "AndroidSDKListener", "method": "InitCallback"},
            {"object": "", "method": "Dropped"},
            {"method": "NoObject"},
            {"object": "X", "method": "Y", "delayFrames": -2}
        ]},
        "Broken": 12
    }}})");
    ASSERT_TRUE(config.sdk.has_value());
    const auto& methods = config.sdk->methods;
    // Five methods are listed, but Broken is a number, neither text nor object, and is left out
    // without harming the others.
    EXPECT_EQ(methods.size(), 4u);
    EXPECT_EQ(methods.at("GetSdkDeviceId").answer.value_or(""), "device-7");
    EXPECT_EQ(methods.at("GetMetaData").answer.value_or(""), "meta:{0}");
    EXPECT_EQ(methods.at("DoPay").error.value_or(""), "not logged in");
    EXPECT_FALSE(methods.at("DoPay").answer.has_value());
    const auto& callbacks = methods.at("DoLogin").callbacks;
    // Of five callbacks, the one with an empty object name and the one without any are dropped.
    // The one with a negative delay is kept, so it moves up to index 2.
    ASSERT_EQ(callbacks.size(), 3u);
    EXPECT_EQ(callbacks[0].objectName, "AndroidSDKListener");
    EXPECT_EQ(callbacks[0].method, "LoginCallback");
    EXPECT_EQ(callbacks[0].message, "{\"uid\":1}");
    EXPECT_EQ(callbacks[0].delayFrames, 3);
    EXPECT_EQ(callbacks[1].message, "");
    // A missing delay and the delay of -2 both become 1, so a callback waits for at least the next
    // drain.
    EXPECT_EQ(callbacks[1].delayFrames, 1);
    EXPECT_EQ(callbacks[2].delayFrames, 1);
    EXPECT_FALSE(methods.contains("Broken"));
}

TEST(AppConfig, EmptySdkSectionIsAnActivityWithoutMethods) {
    AppConfig config = AppConfig::Parse(R"({"sdk": {}})");
    // An empty section differs from an absent one: sdk is set, so there is an activity, but it
    // knows no methods. The check must stop the test here, as the next line reads the optional.
    ASSERT_TRUE(config.sdk.has_value());
    EXPECT_TRUE(config.sdk->methods.empty());
}

TEST(AppConfig, EnumNamesRoundTrip) {
    // Name and parse functions must stay in step; an enumerator known to only one of them fails
    // here.
    for (auto p : {RuntimePlatform::Android, RuntimePlatform::IPhonePlayer, RuntimePlatform::WindowsEditor,
                   RuntimePlatform::OSXEditor, RuntimePlatform::LinuxPlayer}) {
        EXPECT_EQ(engine::ParseRuntimePlatform(engine::RuntimePlatformName(p)), p);
    }
    for (auto l : {SystemLanguage::ChineseSimplified, SystemLanguage::Japanese, SystemLanguage::Korean,
                   SystemLanguage::Unknown}) {
        EXPECT_EQ(engine::ParseSystemLanguage(engine::SystemLanguageName(l)), l);
    }
    // Pins the number as well as the name, so reordering the enumerators is noticed.
    EXPECT_EQ(static_cast<int>(SystemLanguage::ChineseSimplified), 40);
    EXPECT_EQ(engine::NetworkReachabilityName(NetworkReachability::NotReachable), "NotReachable");
    // Names must match in case, otherwise the result is empty rather than a guess.
    EXPECT_FALSE(engine::ParseNetworkReachability("notreachable").has_value());
}

}  // namespace
