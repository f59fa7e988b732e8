// The player's build list: the launch scene at index 0, the application's other scenes after it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "tools/run/PlayerScenes.h"

namespace {

// Each case writes its files under scenes/ and compares the whole list, so order counts as well as
// content. Byte order puts capitals before small letters: "Shop" (S is 83) comes before "battle2"
// (b is 98). The last case expects no entry for a name that does not end in .json, a name with two
// dots in a row, or a file in a subfolder.
TEST(PlayerScenesTest, TheLaunchSceneFirstThenTheOthersInByteOrder) {
    struct Case {
        const char* label;
        std::vector<std::string> files;
        std::string launch;
        std::vector<std::string> expected;
    } cases[] = {
        {"launch only", {"Launch.json"}, "Launch", {"Launch"}},
        {"others sorted",
         {"Shop.json", "Launch.json", "Battle.json", "battle2.json"},
         "Launch",
         {"Launch", "Battle", "Shop", "battle2"}},
        {"another launch scene", {"Launch.json", "Title.json"}, "Title", {"Title", "Launch"}},
        {"other files left out",
         {"Launch.json", "notes.txt", "Level.json.bak", "a..b.json", "Sub/Inner.json"},
         "Launch",
         {"Launch"}},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so no case sees the files of the one before.
        testsupport::TempDir dir;
        for (const auto& f : c.files) dir.Write("scenes/" + f, "{}");
        EXPECT_EQ(tools::ListPlayerScenes(dir.path(), c.launch), c.expected) << c.label;
    }
}

TEST(PlayerScenesTest, AFolderWithoutScenesListsTheLaunchSceneAlone) {
    // Nothing is written here, so the launch scene is expected even without a file of its own.
    testsupport::TempDir dir;
    EXPECT_EQ(tools::ListPlayerScenes(dir.path(), "Launch"), std::vector<std::string>{"Launch"});
}

}  // namespace
