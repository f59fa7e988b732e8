// What the updater reads from servers and shows: the URL list's members, the status map, the size
// list, and the size text.
#include <gtest/gtest.h>

#include "tests/support/LogCapture.h"
#include "update/AssetbundleUpdater.h"
#include "update/ServerUrlList.h"
#include "update/SizeList.h"
#include "util/URLSetting.h"

namespace updateflow {
namespace {

TEST(SizeText, KilobytesBelowOneMegabyteAndMegabytesWithOneDecimal) {
    const struct {
        int kb;
        const char* text;
    } cases[] = {{0, "0K"},      {512, "512K"},    {1023, "1023K"},     {1024, "1.0M"},
                 {1536, "1.5M"}, {12288, "12.0M"}, {5242880, "5120.0M"}};
    for (const auto& c : cases) EXPECT_EQ(AssetbundleUpdater::KBSizeToString(c.kb), c.text) << c.kb;
}

class UrlListTest : public ::testing::Test {
protected:
    void SetUp() override { URLSetting::Reset(); }
    void TearDown() override { URLSetting::Reset(); }
    static constexpr const char* APP = "com.example.flow";
};

TEST_F(UrlListTest, MembersApplyInOrderAndAbsentOnesLeaveTheirSetting) {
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
        URLSetting::Reset();
        ASSERT_TRUE(ServerUrlList::Apply(c.json, APP));
        EXPECT_EQ(URLSetting::get_APP_DOWNLOAD_URL(), c.download);
        EXPECT_EQ(URLSetting::get_LOGIN_URL(), c.login);
        EXPECT_EQ(URLSetting::get_SERVER_APP_VERSION(), c.appVersion);
        EXPECT_EQ(URLSetting::get_SERVER_RESOURCE_URL(), c.resUrl);
        EXPECT_EQ(URLSetting::get_SERVER_RES_VERSION(), c.resVersion);
    }
}

TEST_F(UrlListTest, ATextThatIsNoObjectAppliesNothing) {
    for (const char* text : {"", "[1, 2]", "\"res_url\"", "{\"res_url\": ", "null"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ServerUrlList::Apply(text, APP));
        EXPECT_FALSE(URLSetting::get_SERVER_RESOURCE_URL().has_value());
    }
    EXPECT_TRUE(ServerUrlList::Apply("  {\"res_url\": \"http://r/\"}\r\n", APP));
}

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

TEST(SizeListTest, LinesParseIntoKilobytesAndMalformedOnesAreLogged) {
    testsupport::LogCapture log;
    SizeList::Table parsed = SizeList::Parse(
        "\r\n a.assetbundle,12\r\nb.assetbundle, +7 ,ignored\n\nno comma\nc.assetbundle,big\n"
        "a.assetbundle,3\nui/d.assetbundle,-2\n  ");
    // The names point into the table's own text, which must survive the table being moved.
    const SizeList::Table table = std::move(parsed);
    EXPECT_EQ(table.size(), 4u);
    // The name is taken exactly as written (the leading space of the first line was trimmed with
    // the whole text).
    EXPECT_EQ(table.at("a.assetbundle"), 12);
    EXPECT_EQ(table.at("b.assetbundle"), 7);
    EXPECT_EQ(table.at("c.assetbundle"), 0);
    EXPECT_EQ(table.at("ui/d.assetbundle"), -2);
    EXPECT_TRUE(log.Contains("line empty!"));
    EXPECT_TRUE(log.Contains("line split err : no comma"));
    EXPECT_TRUE(log.Contains("size TryParse err : c.assetbundle,big"));
    EXPECT_TRUE(log.Contains("size list names a bundle twice : a.assetbundle"));
}

}  // namespace
}  // namespace updateflow
