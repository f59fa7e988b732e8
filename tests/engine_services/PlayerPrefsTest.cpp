/*
 * Checks that preferences reach the disk, come back with their types, and survive damaged files
 * and awkward neighbours in the folder. The fixture points the application's persistent path at a
 * folder inside a temporary one, where the preferences live in prefs.json. Tests either set values
 * and call Reload to read them back as a new run would, or write prefs.json by hand first and then
 * call Reload.
 */
#include "engine/runtime/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/runtime/Application.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

using engine::Application;
using engine::PlayerPrefs;
using testsupport::TempDir;

class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override { Application::Configure({dir.path(), dir / "persist", dir / "cache", {}}); }

    std::vector<std::string> PersistentFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir / "persist")) {
            names.push_back(entry.path().filename().string());
        }
        // Directory iteration has no fixed order, so the names are sorted to compare with a
        // literal list.
        std::sort(names.begin(), names.end());
        return names;
    }

    testsupport::TempDir dir;
};

TEST_F(PlayerPrefsTest, ValuesSurviveTheNextRun) {
    PlayerPrefs::SetInt("qelvo_screenshot_index", 41);
    PlayerPrefs::SetFloat("volume", 0.25f);
    PlayerPrefs::SetFloat("nan", NAN);
    PlayerPrefs::SetString("language", "ChineseSimplified");
    PlayerPrefs::SetString("quoted", "a \"b\"\n\tc\\");
    PlayerPrefs::SetInt("gone", 1);
    PlayerPrefs::DeleteKey("gone");

    // No Save comes before this, so the values have to survive without the caller asking for a
    // write.
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("qelvo_screenshot_index"), 41);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("volume"), 0.25f);
    // NaN is unequal to itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(PlayerPrefs::GetFloat("nan")));
    EXPECT_EQ(PlayerPrefs::GetString("language"), "ChineseSimplified");
    EXPECT_EQ(PlayerPrefs::GetString("quoted"), "a \"b\"\n\tc\\");
    EXPECT_FALSE(PlayerPrefs::HasKey("gone"));
    EXPECT_EQ(PersistentFiles(), std::vector<std::string>{"prefs.json"});
}

TEST_F(PlayerPrefsTest, MissingKeyOrOtherTypeGivesTheDefault) {
    PlayerPrefs::SetString("text", "12");
    // The stored text is not parsed as a number: asking for an int gives the default 5, not 12,
    // while HasKey still finds the key.
    EXPECT_EQ(PlayerPrefs::GetInt("text", 5), 5);
    EXPECT_EQ(PlayerPrefs::GetInt("absent", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("absent", "dflt"), "dflt");
    EXPECT_TRUE(PlayerPrefs::HasKey("text"));
    // Setting another type replaces the value.
    PlayerPrefs::SetInt("text", 12);
    EXPECT_EQ(PlayerPrefs::GetInt("text"), 12);
    EXPECT_EQ(PlayerPrefs::GetString("text", "none"), "none");
}

TEST_F(PlayerPrefsTest, DamagedFileGivesEmptyPrefsAndIsKeptAside) {
    // In turn: an object cut off before its last two closing braces, binary bytes, an array where
    // an object is expected, and a number in place of the prefs object. The binary text needs its
    // length of 9, since a plain literal would end at its leading zero byte.
    const std::string damaged[] = {"{\"format\":1,\"prefs\":{\"a\":{\"int\":1}", std::string("\0\x01garbage", 9), "[]",
                                   "{\"prefs\": 3}"};
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text);
        dir.Write("persist/prefs.json", text);
        // Created on each pass and before Reload, so the error it finds belongs to this text and
        // not to an earlier one.
        testsupport::LogCapture log;
        PlayerPrefs::Reload();
        EXPECT_TRUE(log.HasError("prefs.json: not a preferences file; starting with empty preferences"));
        // The first text holds a complete entry for this key, yet nothing is taken from a file
        // that fails as a whole.
        EXPECT_FALSE(PlayerPrefs::HasKey("a"));
        EXPECT_TRUE(std::filesystem::exists(dir / "persist/prefs.json.bad"));
        PlayerPrefs::SetInt("after", 2);
        PlayerPrefs::Reload();
        EXPECT_EQ(PlayerPrefs::GetInt("after"), 2);
    }
}

TEST_F(PlayerPrefsTest, BadEntriesAreSkippedGoodOnesKept) {
    // The bad entries are a number beyond 32 bits, two types in one entry, an unknown type, and a
    // number where text is expected. Infinity has no JSON number, so it is written as text and is
    // a good entry.
    dir.Write("persist/prefs.json", R"({"format": 1, "prefs": {
        "ok": {"int": 3}, "big": {"int": 99999999999}, "two": {"int": 1, "float": 2},
        "kind": {"bool": true}, "s": {"string": 5}, "f": {"float": "inf"}}})");
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("ok"), 3);
    for (const char* key : {"big", "two", "kind", "s"}) EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
    EXPECT_TRUE(std::isinf(PlayerPrefs::GetFloat("f")));
}

TEST_F(PlayerPrefsTest, FollowsThePersistentFolder) {
    PlayerPrefs::SetInt("where", 1);
    // Preferences belong to the folder: the new one starts without the key, and going back finds
    // the value 1 although Save was never called.
    Application::SetPersistentDataPath(dir / "other");
    EXPECT_FALSE(PlayerPrefs::HasKey("where"));
    PlayerPrefs::SetInt("where", 2);
    Application::SetPersistentDataPath(dir / "persist");
    EXPECT_EQ(PlayerPrefs::GetInt("where"), 1);
}

// The temporary file is a fresh name created exclusively: names planted beside the file (a folder,
// a link to someone else's file) neither block the write nor get written through, and nothing
// temporary is left behind.
TEST_F(PlayerPrefsTest, WritesNeverGoThroughPlantedNames) {
    PlayerPrefs::SetInt("kept", 7);
    // The inner folder keeps the planted one from being empty, so a plain remove or a rename over
    // it would fail.
    std::filesystem::create_directories(dir / "persist/prefs.json.tmp/x");
    dir.Write("victim", "keep me");
    std::filesystem::create_symlink(dir / "victim", dir / "persist/.prefs.json.tmp");
    PlayerPrefs::SetInt("kept", 8);
    PlayerPrefs::Save();
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("kept"), 8);
    EXPECT_EQ(dir.Read("victim"), "keep me");
    // Both planted names are still there and prefs.json is the one addition; a leftover temporary
    // file would show up as a fourth name.
    EXPECT_EQ(PersistentFiles(), (std::vector<std::string>{".prefs.json.tmp", "prefs.json", "prefs.json.tmp"}));
}

}  // namespace
