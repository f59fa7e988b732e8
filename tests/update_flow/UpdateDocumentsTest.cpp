// What the updater reads from servers and shows: the URL list's members, the status map, the size
// list, and the size text.
#include <gtest/gtest.h>

#include "tests/support/LogCapture.h"
#include "update/AssetbundleUpdater.h"
#include "update/ServerUrlList.h"
#include "update/SizeList.h"
#include "update/UpdateFileNames.h"
#include "update/UpdateSettings.h"
#include "util/URLSetting.h"

namespace updateflow {
namespace {

// The unit changes at 1024: 1023 stays "1023K" and 1024 becomes "1.0M". 1536 / 1024 gives "1.5M",
// and there is no larger unit, so 5242880 is shown as "5120.0M".
TEST(SizeText, KilobytesBelowOneMegabyteAndMegabytesWithOneDecimal) {
    const struct {
        int kb;
        const char* text;
    } cases[] = {{0, "0K"},      {512, "512K"},    {1023, "1023K"},     {1024, "1.0M"},
                 {1536, "1.5M"}, {12288, "12.0M"}, {5242880, "5120.0M"}};
    for (const auto& c : cases) EXPECT_EQ(AssetbundleUpdater::KBSizeToString(c.kb), c.text) << c.kb;
}

// URLSetting holds its values for the whole process, so they are cleared before and after each
// test; otherwise a value from one test could pass for a result of the next.
class UrlListTest : public ::testing::Test {
protected:
    void SetUp() override { URLSetting::Reset(); }
    void TearDown() override { URLSetting::Reset(); }
    static constexpr const char* APP = "com.example.flow";
};

TEST_F(UrlListTest, MembersApplyInOrderAndAbsentOnesLeaveTheirSetting) {
    // The columns after the text are the five expected settings. std::nullopt means that the
    // setting was not touched, which differs from "", a setting made with an empty value.
    const struct {
        const char* json;
        URLSetting::Text download, login, appVersion, resUrl, resVersion;
    } cases[] = {
        // Only the resource members: nothing else is set.
        {R"({"res_url": "http://r/", "res_ver": "1.0.3"})", std::nullopt, std::nullopt, std::nullopt, "http://r/",
         "1.0.3"},
        // "ver_ex" under this application wins over "ver"; other identifiers leave "ver".
        {R"({"ver": "1.0.0", "ver_ex": {"com.example.flow": "2.0.0"}})", std::nullopt, std::nullopt, "2.0.0",
         std::nullopt, std::nullopt},
        {R"({"ver": "1.0.0", "ver_ex": {"com.other": "2.0.0"}})", std::nullopt, std::nullopt, "1.0.0", std::nullopt,
         std::nullopt},
        // "url" as a plain string or without this application: the empty address.
        {R"({"url": "http://dl/app.apk"})", "", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {R"({"url": {"com.other": "x"}})", "", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {R"({"url": {"com.example.flow": "http://dl/app.apk"}, "login": "l:1"})", "http://dl/app.apk", "l:1",
         std::nullopt, std::nullopt, std::nullopt},
        // JSON null counts as absent; numbers are taken in their text form.
        {R"({"url": null, "login": null, "res_ver": 7})", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // Without this, a member set by the case before would still be there when the next case
        // expects it to be absent.
        URLSetting::Reset();
        ASSERT_TRUE(ServerUrlList::Apply(c.json, APP));
        EXPECT_EQ(URLSetting::get_APP_DOWNLOAD_URL(), c.download);
        EXPECT_EQ(URLSetting::get_LOGIN_URL(), c.login);
        EXPECT_EQ(URLSetting::get_SERVER_APP_VERSION(), c.appVersion);
        EXPECT_EQ(URLSetting::get_SERVER_RESOURCE_URL(), c.resUrl);
        EXPECT_EQ(URLSetting::get_SERVER_RES_VERSION(), c.resVersion);
    }
}

// Empty text, an array, a bare string, a cut-off object and null all have to return false and
// leave the settings unset.
TEST_F(UrlListTest, ATextThatIsNoObjectAppliesNothing) {
    for (const char* text : {"", "[1, 2]", "\"res_url\"", "{\"res_url\": ", "null"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ServerUrlList::Apply(text, APP));
        EXPECT_FALSE(URLSetting::get_SERVER_RESOURCE_URL().has_value());
    }
    // White space and a line end around the object do no harm.
    EXPECT_TRUE(ServerUrlList::Apply("  {\"res_url\": \"http://r/\"}\r\n", APP));
}

// The status is returned as the text "1" or "0". The value is compared as a number, so 1.0 and the
// string " 1 " count as one, while 1.5 and true do not. The key has to be the version asked for:
// an entry for 1.0.2 says nothing about 1.0.3, and unreadable text gives "0".
TEST_F(UrlListTest, TheStatusMapSelectsTheAlternateListOnlyForTheWholeNumberOne) {
    const struct {
        const char* json;
        const char* status;
    } cases[] = {
        {R"({"1.0.3": 1})", "1"},
        {R"({"1.0.3": 1.0})", "1"},
        {R"({"1.0.3": "1"})", "1"},
        {R"({"1.0.3": " 1 "})", "1"},
        {R"({"1.0.3": 1.5})", "0"},
        {R"({"1.0.3": "one"})", "0"},
        {R"({"1.0.3": true})", "0"},
        {R"({"1.0.2": 1})", "0"},
        {"[1]", "0"},
        {"not json", "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(ServerUrlList::StatusOf(c.json, "1.0.3"), c.status) << c.json;
}

// Each list carries a valid "res_ver", so whether that setting exists afterwards tells if anything
// of the list was applied. An array in a member that is used, or a scheme that is not allowed,
// refuses the whole list. The scheme's case does not matter, nor does the shape of a member such
// as "maintaince".
TEST_F(UrlListTest, AListIsAppliedWholeOrNotAtAll) {
    const struct {
        const char* json;
        bool applies;
    } cases[] = {
        {R"({"res_ver": "1.0.3", "res_url": ["http://r/"]})", false},
        {R"({"res_ver": "1.0.3", "ver_ex": {"com.example.flow": ["2"]}})", false},
        {R"({"res_ver": "1.0.3", "res_url": "file:///data/res/"})", false},
        {R"({"res_ver": "1.0.3", "res_url": "HTTPS://r/"})", true},
        {R"({"res_ver": "1.0.3", "maintaince": {"msg": [1, {"a": null}]}})", true},
        {R"({"res_ver": "1.0.3", "login": true})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        URLSetting::Reset();
        std::string error;
        // The empty braces stand for the default settings, which allow http and https. An error
        // text is expected exactly when the list is refused.
        EXPECT_EQ(ServerUrlList::Apply(c.json, APP, {}, &error), c.applies) << error;
        EXPECT_EQ(URLSetting::get_SERVER_RES_VERSION().has_value(), c.applies);
        EXPECT_EQ(error.empty(), c.applies);
    }
    // A development setting may allow more schemes.
    UpdateSettings dev;
    dev.allowedSchemes = {"http", "https", "file"};
    EXPECT_TRUE(ServerUrlList::Apply(R"({"res_url": "file:///data/res/"})", APP, dev));
    EXPECT_EQ(URLSetting::get_SERVER_RESOURCE_URL(), "file:///data/res/");
    // 100000 nested arrays have to come back as "0"; a parser that called itself for each level
    // without a limit could run out of stack here.
    EXPECT_EQ(ServerUrlList::StatusOf(std::string(100000, '[') + std::string(100000, ']'), "1.0.3"), "0");
}

// One log capture serves all three parts of the test, so the check that valid input logs nothing
// has to come before the bad settings are parsed.
TEST(UpdateSettingsTest, TheUpdateSectionOfAppJson) {
    testsupport::LogCapture log;
    const UpdateSettings defaults = UpdateSettings::Parse("{}");
    // 512 shifted left by 20 is 536870912 bytes, or 512 MB.
    EXPECT_EQ(defaults.maxBodyBytes, 512ull << 20);
    EXPECT_EQ(defaults.floorBytesPerSecond, 4096u);
    EXPECT_EQ(defaults.floorGraceSeconds, 30);
    EXPECT_EQ(defaults.stallSeconds, 30);
    EXPECT_EQ(defaults.allowedSchemes, (std::vector<std::string>{"http", "https"}));
    // Zero is a valid value for the speed floor and the disk margin, whereas the bad settings
    // below show that it is refused for maxBodyBytes.
    const UpdateSettings set = UpdateSettings::Parse(
        R"({"maxBodyBytes": 1048576, "floorBytesPerSecond": 0, "floorGraceSeconds": 5, "stallSeconds": 9,
            "diskMarginBytes": 0, "allowedSchemes": ["HTTPS", "file"]})");
    EXPECT_EQ(set.maxBodyBytes, 1048576u);
    EXPECT_EQ(set.floorBytesPerSecond, 0u);
    EXPECT_EQ(set.floorGraceSeconds, 5);
    EXPECT_EQ(set.stallSeconds, 9);
    EXPECT_EQ(set.diskMarginBytes, 0u);
    EXPECT_TRUE(set.IsAllowedUrl("file:///x"));
    // The configured schemes replace the default list and are not added to it, so http is no
    // longer allowed.
    EXPECT_FALSE(set.IsAllowedUrl("http://x/"));
    EXPECT_TRUE(log.Texts().empty());
    // Wrong types and values are logged and keep their defaults.
    const UpdateSettings bad = UpdateSettings::Parse(
        R"({"maxBodyBytes": 0, "floorGraceSeconds": "30", "stallSeconds": 1.5, "allowedSchemes": []})");
    EXPECT_EQ(bad.maxBodyBytes, defaults.maxBodyBytes);
    EXPECT_EQ(bad.floorGraceSeconds, 30);
    EXPECT_EQ(bad.stallSeconds, 30);
    EXPECT_EQ(bad.allowedSchemes, defaults.allowedSchemes);
    // One error for each of the four bad members; a bad member does not stop the others from being
    // checked.
    EXPECT_EQ(log.ErrorCount(), 4u);
}

// BundleNameError returns an empty optional for a usable name and a reason for a refused one.
TEST(UpdateFileNamesTest, NamesAreCheckedLexicallyThenAgainstTheShellsOwnFiles) {
    // The near misses matter here: a name that only begins like one of the shell's files, and a
    // .tmp name without the 16 hex digits of the refused temporary names, both stay usable.
    for (const char* good : {"lua.assetbundle", "ui/main.assetbundle", "a.b/c-d_e.assetbundle", ".hidden.assetbundle",
                             "res_version.bytes.assetbundle", "x.tmp"}) {
        EXPECT_FALSE(UpdateFileNames::BundleNameError(good).has_value()) << good;
    }
    // Exactly the maximum length is accepted; the list below tries the same name with one byte
    // more.
    const std::string longest(UpdateFileNames::MAX_COMPONENT_BYTES, 'n');
    EXPECT_FALSE(UpdateFileNames::BundleNameError(longest).has_value());
    // The loop stops at the first length above the maximum. Its parts are short, so the total
    // length is what is wrong, and the "x" added below keeps the name from ending in a slash.
    std::string deep;
    while (deep.size() <= UpdateFileNames::MAX_NAME_BYTES) deep += "dir/";
    // The names are std::string so that "nul\0x" keeps all its five bytes; as a plain C string it
    // would end at "nul" and hide the zero byte. Mixed-case entries such as "Res_Version.Bytes"
    // show that the shell's own names are matched without regard to case.
    for (const std::string& bad : {std::string(),
                                   std::string("./.update_journal"),
                                   std::string("./.staging/x"),
                                   std::string("a/./b"),
                                   std::string("a/../b"),
                                   std::string("../x"),
                                   std::string("/abs"),
                                   std::string("a//b"),
                                   std::string("a/"),
                                   std::string("a\\b"),
                                   std::string("C:x"),
                                   std::string("tab\there"),
                                   std::string("nul\0x", 5),
                                   std::string("app_version.bytes"),
                                   std::string("Res_Version.Bytes"),
                                   std::string("channel_name.bytes"),
                                   std::string("assetbundls_size.bytes"),
                                   std::string("AssetBundles"),
                                   std::string("assetbundles/x"),
                                   std::string(".staging"),
                                   std::string(".update_journal.0123456789abcdef.tmp"),
                                   std::string("ui/.main.assetbundle.0123456789abcdef.tmp"),
                                   longest + "n",
                                   deep + "x"}) {
        EXPECT_TRUE(UpdateFileNames::BundleNameError(bad).has_value()) << bad;
    }
    // The commit's own two files are staged, the other shell files never.
    EXPECT_TRUE(UpdateFileNames::IsStagedName("res_version.bytes"));
    // The manifest is staged although BundleNameError refuses the same name for a bundle; the two
    // checks answer different questions.
    EXPECT_TRUE(UpdateFileNames::IsStagedName("AssetBundles"));
    EXPECT_FALSE(UpdateFileNames::IsStagedName("app_version.bytes"));
    // A manifest must list names that can all be files at once.
    EXPECT_FALSE(UpdateFileNames::ManifestNamesError({"a.assetbundle", "ui/a.assetbundle"}).has_value());
    // "ui" would have to be a file and a folder at the same time.
    EXPECT_TRUE(UpdateFileNames::ManifestNamesError({"ui", "ui/a.assetbundle"}).has_value());
    // Names that differ only in case would be one file on a file system that ignores case.
    EXPECT_TRUE(UpdateFileNames::ManifestNamesError({"x.assetbundle", "X.assetbundle"}).has_value());
    // One bad name is enough to refuse the whole list.
    EXPECT_TRUE(UpdateFileNames::ManifestNamesError({"ok.assetbundle", "../x"}).has_value());
}

// A line is a name, a comma and a number; anything after a second comma is ignored. Bad lines are
// logged and parsing goes on.
TEST(SizeListTest, LinesParseIntoKilobytesAndMalformedOnesAreLogged) {
    testsupport::LogCapture log;
    SizeList::Table parsed = SizeList::Parse(
        "\r\n a.assetbundle,12\r\nb.assetbundle, +7 ,ignored\n\nno comma\nc.assetbundle,big\n"
        "a.assetbundle,3\nui/d.assetbundle,-2\n  ");
    // The names point into the table's own text, which must survive the table being moved.
    const SizeList::Table table = std::move(parsed);
    // Four entries from the lines for a, b, c and ui/d: "no comma" yields none, and the second
    // line for a.assetbundle adds none.
    EXPECT_EQ(table.size(), 4u);
    // The name is taken exactly as written (the leading space of the first line was trimmed with
    // the whole text).
    EXPECT_EQ(table.at("a.assetbundle"), 12);
    EXPECT_EQ(table.at("b.assetbundle"), 7);
    // A size that cannot be read keeps the bundle in the table with 0 kilobytes.
    EXPECT_EQ(table.at("c.assetbundle"), 0);
    // A negative number is taken as written and not raised to zero.
    EXPECT_EQ(table.at("ui/d.assetbundle"), -2);
    EXPECT_TRUE(log.Contains("line empty!"));
    EXPECT_TRUE(log.Contains("line split err : no comma"));
    EXPECT_TRUE(log.Contains("size TryParse err : c.assetbundle,big"));
    EXPECT_TRUE(log.Contains("size list names a bundle twice : a.assetbundle"));
}

}  // namespace
}  // namespace updateflow
