// The staged commit of an update and its recovery on the next start, on real files: whatever
// moment a run ended at, Recover leaves either the old set or the whole new set.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "update/UpdateJournal.h"

namespace fs = std::filesystem;

namespace updateflow {
namespace {

// Runs UpdateJournal on real folders against a small installed set and compares the result file by
// file. SetUp lays down the old set, StageNewSet puts its replacement under .staging, and a test
// then calls Commit, or fakes what a killed run leaves and calls Recover. ExpectOldSet and
// ExpectNewSet tell which set is there and also demand that no staging folder or journal remains.
// Commit is given the AssetBundles folder itself, Recover the folder above it.
class UpdateJournalTest : public ::testing::Test {
protected:
    // The recovery table also calls this by hand. It overwrites the old set's files but deletes
    // nothing, so that loop has to clear what an earlier case added.
    void SetUp() override {
        Write("AssetBundles", "old manifest");
        Write("res_version.bytes", "1.0.0");
        Write("ui/main.assetbundle", "old ui");
    }
    fs::path Bundles() const { return dir.path() / "AssetBundles"; }
    // Names are relative to the bundle folder, so "AssetBundles" is the manifest file inside the
    // folder of the same name. Parent folders are made first because ofstream does not make them.
    void Write(const std::string& name, const std::string& text) const {
        fs::create_directories((Bundles() / name).parent_path());
        std::ofstream(Bundles() / name, std::ios::binary) << text;
    }
    // A missing file reads as an empty text, so a comparison with the expected content fails for
    // it too.
    std::string Read(const std::string& name) const {
        std::ifstream in(Bundles() / name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Stages the new set: a changed bundle, a new one in a subfolder, the version, the manifest.
    void StageNewSet() const {
        Write(".staging/ui/main.assetbundle", "new ui");
        Write(".staging/lua/extra.assetbundle", "new lua");
        Write(".staging/res_version.bytes", "1.0.1");
        Write(".staging/AssetBundles", "new manifest");
    }
    // With `whole` false the closing "end" line is left out, as if the write had been cut short.
    // That line is what tells a complete journal from a torn one.
    static std::string Journal(const std::vector<std::string>& names, bool whole = true) {
        std::string text = "gameshell update journal 1\n";
        for (const auto& n : names) text += n + "\n";
        return whole ? text + "end\n" : text;
    }
    // The manifest stands last, after the bundles and the version, so the old one stays until the
    // rest is in place. The recovery table counts moves along this list: after 3, "AssetBundles"
    // is the one name still staged.
    const std::vector<std::string> order{"ui/main.assetbundle", "lua/extra.assetbundle", "res_version.bytes",
                                         "AssetBundles"};
    void ExpectOldSet() const {
        EXPECT_EQ(Read("AssetBundles"), "old manifest");
        EXPECT_EQ(Read("res_version.bytes"), "1.0.0");
        EXPECT_EQ(Read("ui/main.assetbundle"), "old ui");
        // This bundle belongs to the new set alone, so finding it here would mean a mixture of the
        // two.
        EXPECT_FALSE(fs::exists(Bundles() / "lua/extra.assetbundle"));
        EXPECT_FALSE(fs::exists(Bundles() / ".staging"));
        EXPECT_FALSE(fs::exists(Bundles() / ".update_journal"));
    }
    void ExpectNewSet() const {
        EXPECT_EQ(Read("AssetBundles"), "new manifest");
        EXPECT_EQ(Read("res_version.bytes"), "1.0.1");
        EXPECT_EQ(Read("ui/main.assetbundle"), "new ui");
        EXPECT_EQ(Read("lua/extra.assetbundle"), "new lua");
        EXPECT_FALSE(fs::exists(Bundles() / ".staging"));
        EXPECT_FALSE(fs::exists(Bundles() / ".update_journal"));
    }

    testsupport::TempDir dir;
    testsupport::LogCapture log;
};

TEST_F(UpdateJournalTest, CommitMovesTheStagedSetIntoPlace) {
    StageNewSet();
    ASSERT_TRUE(UpdateJournal::Commit(Bundles().string(), order));
    ExpectNewSet();
}

TEST_F(UpdateJournalTest, StagedWritesLandInTheStagingFolderAndNeverFollowALink) {
    const auto stage = [&](const std::string& name, const std::string& text) {
        return UpdateJournal::Stage(Bundles().string(), name,
                                    std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    };
    // A link left in the staging folder that points outside it: the staged file replaces the
    // link and the file it pointed at keeps its content.
    const fs::path outside = dir.path() / "outside.txt";
    std::ofstream(outside) << "keep";
    fs::create_directories(Bundles() / ".staging/ui");
    fs::create_symlink(outside, Bundles() / ".staging/ui/main.assetbundle");
    ASSERT_TRUE(stage("ui/main.assetbundle", "first"));
    ASSERT_TRUE(stage("ui/main.assetbundle", "new ui"));  // a second copy replaces the first
    ASSERT_TRUE(stage("lua/extra.assetbundle", "new lua"));
    ASSERT_TRUE(stage("res_version.bytes", "1.0.1"));
    ASSERT_TRUE(stage("AssetBundles", "new manifest"));
    EXPECT_FALSE(fs::is_symlink(Bundles() / ".staging/ui/main.assetbundle"));
    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
    EXPECT_FALSE(stage("../escaped.assetbundle", "x"));
    EXPECT_FALSE(fs::exists(dir.path() / "escaped.assetbundle"));

    ASSERT_TRUE(UpdateJournal::Commit(Bundles().string(), order));
    ExpectNewSet();
}

TEST_F(UpdateJournalTest, RecoverEndsEveryInterruptedRunInAWholeSet) {
    // The journal decides the outcome, not how much was staged: a whole one carries the run
    // forward to the new set, a torn or absent one sends it back to the old.
    const struct {
        const char* moment;
        bool staged;
        const char* journal;  // nullptr: none
        int moved;            // names of `order` already moved before the kill
        bool expectNew;
    } cases[] = {
        {"while downloading", true, nullptr, 0, false},
        {"journal written, nothing moved", true, "whole", 0, true},
        {"two bundles moved", true, "whole", 2, true},
        {"all but the manifest moved", true, "whole", 3, true},
        {"a journal that is not whole", true, "torn", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moment);
        SetUp();
        fs::remove_all(Bundles() / ".staging");
        // A case that ends in the new set leaves lua/extra.assetbundle installed, which would make
        // ExpectOldSet fail in a later case.
        fs::remove_all(Bundles() / "lua");
        if (c.staged) StageNewSet();
        if (c.journal) Write(".update_journal", Journal(order, std::string(c.journal) == "whole"));
        // The temporary file holds a complete journal but was not yet renamed, so its content must
        // not count as a commit.
        if (!c.journal) Write(".update_journal.0123456789abcdef.tmp", Journal(order));  // killed mid-write
        // Repeats by hand the moves made before the kill. With `moved` at 2 both bundles are in
        // place and the version and manifest still staged, so Recover has to accept journal names
        // whose staged file is already gone.
        for (int i = 0; i < c.moved; ++i) {
            fs::create_directories((Bundles() / order[i]).parent_path());
            fs::rename(Bundles() / ".staging" / order[i], Bundles() / order[i]);
        }

        UpdateJournal::Recover(dir.str());
        EXPECT_FALSE(fs::exists(Bundles() / ".update_journal.0123456789abcdef.tmp"));
        if (c.expectNew) {
            ExpectNewSet();
        } else {
            ExpectOldSet();
        }
    }
}

TEST_F(UpdateJournalTest, RecoverRemovesTheTemporaryFilesOfWritesAKillCutShort) {
    // What a kill between a whole-file write and its rename leaves, beside files that only look
    // alike and must stay.
    const std::vector<std::string> leftovers = {
        ".res_version.bytes.89abcdef01234567.tmp", ".app_version.bytes.0123456789ABCDEF.tmp",
        ".AssetBundles.fedcba9876543210.tmp", "ui/.main.assetbundle.0000000000000000.tmp"};
    // "x.tmp" has no leading dot and no hex digits, and "123" is shorter than the 16 digits of the
    // leftovers, so neither may be taken for a temporary file.
    const std::vector<std::string> kept = {"res_version.bytes", "x.tmp", ".res_version.bytes.123.tmp",
                                           "ui/main.assetbundle"};
    for (const auto& name : leftovers) Write(name, "half");
    for (const auto& name : kept) Write(name, "whole");
    UpdateJournal::Recover(dir.str());
    for (const auto& name : leftovers) EXPECT_FALSE(fs::exists(Bundles() / name)) << name;
    for (const auto& name : kept) EXPECT_EQ(Read(name), "whole") << name;
}

TEST_F(UpdateJournalTest, NamesThatWouldLeaveTheFolderAreRefused) {
    for (const char* name :
         {"../outside.assetbundle", "/etc/passwd", "a/../../b", ".staging/x", ".update_journal", ""}) {
        SCOPED_TRACE(name);
        // "a/../../b" starts inside the folder but climbs out: `a/..` cancels itself and the
        // second `..` leaves.
        EXPECT_FALSE(UpdateJournal::IsAcceptedName(name));
        EXPECT_EQ(UpdateJournal::StagingPath(Bundles().string(), name), "");
    }
    EXPECT_EQ(UpdateJournal::StagingPath(Bundles().string(), "ui/main.assetbundle"),
              (Bundles() / ".staging/ui/main.assetbundle").string());
    // A journal naming such a file moves nothing outside.
    Write(".staging/x.assetbundle", "x");
    // Seen from AssetBundles, "../../escaped" lies beside the temporary folder. The refused name
    // does not stop the recovery: x.assetbundle after it is still moved into place.
    Write(".update_journal", Journal({"../../escaped", "x.assetbundle"}));
    UpdateJournal::Recover(dir.str());
    EXPECT_FALSE(fs::exists(dir.path().parent_path() / "escaped"));
    EXPECT_EQ(Read("x.assetbundle"), "x");
    EXPECT_TRUE(log.Contains("Update journal names a file outside its folder : ../../escaped"));
}

TEST_F(UpdateJournalTest, AMoveThatFailsKeepsTheJournalAndTheManifestBack) {
    StageNewSet();
    // A folder where the bundle file must go: the move fails.
    fs::remove(Bundles() / "ui/main.assetbundle");
    fs::create_directories(Bundles() / "ui/main.assetbundle/blocker");
    EXPECT_FALSE(UpdateJournal::Commit(Bundles().string(), order));
    // The failed bundle comes before the manifest in `order`, so the old manifest must still be
    // there; the journal that stays is what lets Recover finish below.
    EXPECT_EQ(Read("AssetBundles"), "old manifest");
    EXPECT_TRUE(fs::exists(Bundles() / ".update_journal"));

    // Once the obstacle is gone the next start finishes the update.
    fs::remove_all(Bundles() / "ui/main.assetbundle");
    UpdateJournal::Recover(dir.str());
    ExpectNewSet();
}

}  // namespace
}  // namespace updateflow
