// A commit of many staged files, which flushes the file system once instead of every file: the
// whole set lands, in its folders, and nothing of the staging or the journal is left.
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "update/UpdateJournal.h"

namespace fs = std::filesystem;

namespace updateflow {
namespace {

TEST(UpdateJournalBulk, ACommitOfManyFilesMovesThemAll) {
    testsupport::TempDir dir;
    const fs::path bundles = dir.path() / "AssetBundles";
    std::vector<std::string> names;
    for (int i = 0; i < 600; ++i) {
        const std::string name = "part" + std::to_string(i % 7) + "/b" + std::to_string(i) + ".assetbundle";
        const std::string body = "bundle " + std::to_string(i);
        ASSERT_TRUE(UpdateJournal::Stage(bundles.string(), name,
                                         {reinterpret_cast<const std::uint8_t*>(body.data()), body.size()}));
        names.push_back(name);
    }
    ASSERT_TRUE(UpdateJournal::Commit(bundles.string(), names));
    for (int i = 0; i < 600; ++i) {
        std::ifstream in(bundles / names[static_cast<std::size_t>(i)], std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "bundle " + std::to_string(i)) << i;
    }
    EXPECT_FALSE(fs::exists(bundles / UpdateJournal::StagingFolderName));
    EXPECT_FALSE(fs::exists(bundles / UpdateJournal::JournalFileName));
}

}  // namespace
}  // namespace updateflow
