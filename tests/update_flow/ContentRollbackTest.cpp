// Updated content that cannot start, against the loopback server: a Lua entry that raises, a
// game that never starts (its hotfix empties XLuaManager.StartGame), and two runs in a row that
// die before the start. Each must bring back the content the update replaced, mark the version
// bad until the server publishes another, report it, and start the old content; content that
// starts drops the kept files.
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/runtime/Application.h"
#include "launch/Logger.h"
#include "tests/update_flow/UpdateFlowFixture.h"
#include "update/AssetbundleUpdater.h"
#include "update/ContentRollback.h"
#include "update/UpdateOutcome.h"

namespace fs = std::filesystem;

namespace updateflow {
namespace {

class ContentRollbackTest : public UpdateFlowFixture {
protected:
    void SetUp() override {
        UpdateFlowFixture::SetUp();
        Configure();
        Logger::m_errorList.clear();
    }
    // app.json with a short start limit (0.05 s of frames: 50 stepped frames).
    void Configure() {
        WriteText(dir.path() / "app" / "app.json", R"({"identifier": "com.example.flow", "servers": {"dranik": ")" +
                                                       server->Host() +
                                                       R"("}, "update": {"startTimeoutSeconds": 0.05}})");
        engine::Application::Configure(
            {dir.path() / "app", dir.path() / "persistent", dir.path() / "cache", dir.path() / "packaged"});
    }
    void NextRun() {
        ResetForNextRun(true);
        Configure();
        PackPackaged(MakeContent("1.0.0", 2));
    }
    fs::path Kept() const { return dir.path() / "persistent" / ContentRollback::KeptFolderName; }
    std::string BadVersion() const { return ContentRollback::BadVersion((dir.path() / "persistent").string()); }
    bool WaitForTrace(const std::string& line) {
        return StepUntil([&] {
            const auto t = Trace();
            return std::find(t.begin(), t.end(), line) != t.end();
        });
    }
    static Content Broken(const std::string& version, const std::string& gameMain, const std::string& hotfix = "") {
        Content c = MakeContent(version, 2, {1});
        if (!gameMain.empty()) c.files["Lua/GameMain.lua.bytes"] = gameMain;
        if (!hotfix.empty()) c.files["Lua/XLua/HotfixMain.lua.bytes"] = hotfix;
        return c;
    }
};

TEST_F(ContentRollbackTest, ContentThatCannotStartIsReplacedByThePreviousSetAndNotAppliedAgain) {
    const struct Case {
        const char* what;
        Content content;
        const char* reason;
    } cases[] = {
        {"the Lua entry raises at load", Broken("1.0.1", "error('broken content')"), "its Lua entry raised"},
        {"the game never starts",
         Broken("1.0.1", "",
                "HotfixMain = {Start = function() native.hotfix('XLuaManager', 'StartGame', function() end) end, "
                "Stop = function() end}"),
         "the game did not start within 0.05 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetForNextRun();
        Configure();
        Logger::m_errorList.clear();
        PackPackaged(MakeContent("1.0.0", 2));
        const std::string oldData1 = ReadServer("../packaged/AssetBundles/data1.assetbundle");
        PackServer(c.content);
        Publish(UrlList("1.0.1"));
        Launch();
        ASSERT_TRUE(RunChain());
        // The restore runs within the same run and the old content starts.
        ASSERT_TRUE(WaitForTrace("start 1.0.0"));
        EXPECT_EQ(UpdateOutcome::Get(), UpdateResult::RolledBack);
        EXPECT_TRUE(log.HasError("Content rollback: resource version 1.0.1 could not start (" + std::string(c.reason)));
        ASSERT_FALSE(Logger::m_errorList.empty());
        EXPECT_NE(Logger::m_errorList.back().find("could not start"), std::string::npos);
        EXPECT_EQ(PersistentText("res_version.bytes"), "1.0.0");
        EXPECT_FALSE(fs::exists(Persistent("AssetBundles")));       // the packaged manifest is in use again
        EXPECT_FALSE(fs::exists(Persistent("data1.assetbundle")));  // read from the packaged data again
        EXPECT_FALSE(fs::exists(Kept()));
        EXPECT_EQ(BadVersion(), "1.0.1");

        // The next start does not fetch the bad version again.
        NextRun();
        Launch();
        ASSERT_TRUE(RunChain());
        EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.0"});
        EXPECT_EQ(server->CountOf("/res/AssetBundles"), 0u);
        EXPECT_TRUE(log.HasError("Resource version 1.0.1 could not start before"));
        EXPECT_EQ(UpdateOutcome::Get(), UpdateResult::KeptOld);

        // Another version is applied; once it has started the kept files go.
        NextRun();
        PackServer(MakeContent("1.0.2", 2, {0}));
        Publish(UrlList("1.0.2"));
        Launch();
        ASSERT_TRUE(RunChain());
        EXPECT_TRUE(fs::exists(Kept() / "record"));
        Step();
        EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.2"});
        EXPECT_FALSE(fs::exists(Kept()));
        EXPECT_EQ(UpdateOutcome::Get(), UpdateResult::Updated);
    }
}

TEST_F(ContentRollbackTest, TwoRunsThatDieBeforeTheStartRestoreThePreviousSetAtTheNextStart) {
    PackPackaged(MakeContent("1.0.0", 2));
    PackServer(MakeContent("1.0.1", 2, {1}));
    Publish(UrlList("1.0.1"));
    Launch();
    // Run 1 dies right after its commit, before the game starts.
    auto chain = StartChain();
    ASSERT_TRUE(
        StepUntil([&] { return fs::exists(Kept() / "record") && PersistentText("res_version.bytes") == "1.0.1"; }));
    // Run 2 starts the new content again and dies before the start as well.
    NextRun();
    Launch();
    EXPECT_TRUE(ContentRollback::TrialPending((dir.path() / "persistent").string()));
    EXPECT_EQ(PersistentText("res_version.bytes"), "1.0.1");
    // Run 3 restores, and the version is not fetched again.
    NextRun();
    Launch();
    EXPECT_EQ(UpdateOutcome::Get(), UpdateResult::RolledBack);
    EXPECT_TRUE(log.HasError("the process ended 2 times before it started"));
    ASSERT_TRUE(RunChain());
    EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.0"});
    EXPECT_EQ(BadVersion(), "1.0.1");
    EXPECT_EQ(UpdateOutcome::Get(), UpdateResult::RolledBack);
}

TEST_F(ContentRollbackTest, ARestoreInterruptedAtAnyStepIsFinishedByTheNextStart) {
    // A record as Keep writes it, a restore that had moved some files back when the run died.
    const fs::path persistent = dir.path() / "persistent";
    const fs::path bundles = persistent / "AssetBundles";
    WriteText(bundles / "AssetBundles.old", "unrelated");
    const std::string newManifest = "new manifest";
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(newManifest.data()), newManifest.size());
    WriteText(bundles / "AssetBundles", "old manifest");
    WriteText(bundles / "res_version.bytes", "1.0.0");
    WriteText(bundles / "a.assetbundle", "old a");
    ASSERT_TRUE(ContentRollback::Keep(persistent.string(),
                                      {"a.assetbundle", "b.assetbundle", "res_version.bytes", "AssetBundles"}, "1.0.1",
                                      "1.0.0", bytes));
    // The commit, by renames as the journal does (the kept names hold the old bytes).
    const auto commit = [](const fs::path& file, const std::string& text) {
        WriteText(file.string() + ".staged", text);
        fs::rename(file.string() + ".staged", file);
    };
    commit(bundles / "a.assetbundle", "new a");
    commit(bundles / "b.assetbundle", "new b");
    commit(bundles / "res_version.bytes", "1.0.1");
    commit(bundles / "AssetBundles", "new manifest");
    const fs::path kept = persistent / ContentRollback::KeptFolderName;
    const fs::path snapshot = dir.path() / "snapshot";
    fs::copy(persistent, snapshot, fs::copy_options::recursive);

    // Each prefix of the restore's steps, then the next start.
    const std::vector<std::function<void()>> steps = {
        [&] { WriteText(kept / "restoring", "its Lua entry raised"); },
        [&] { fs::rename(kept / "files/a.assetbundle", bundles / "a.assetbundle"); },
        [&] { fs::rename(kept / "files/res_version.bytes", bundles / "res_version.bytes"); },
        [&] { fs::remove(bundles / "b.assetbundle"); },
        [&] { fs::rename(kept / "files/AssetBundles", bundles / "AssetBundles"); },
        [&] { WriteText(persistent / ContentRollback::BadVersionFileName, "1.0.1"); },
    };
    for (std::size_t done = 1; done <= steps.size(); ++done) {
        SCOPED_TRACE(done);
        fs::remove_all(persistent);
        fs::copy(snapshot, persistent, fs::copy_options::recursive);
        for (std::size_t i = 0; i < done; ++i) steps[i]();
        EXPECT_EQ(ContentRollback::Recover(persistent.string()), ContentRollback::StartState::RolledBack);
        EXPECT_EQ(PersistentFileText(bundles / "AssetBundles"), "old manifest");
        EXPECT_EQ(PersistentFileText(bundles / "a.assetbundle"), "old a");
        EXPECT_EQ(PersistentFileText(bundles / "res_version.bytes"), "1.0.0");
        EXPECT_FALSE(fs::exists(bundles / "b.assetbundle"));
        EXPECT_EQ(PersistentFileText(bundles / "AssetBundles.old"), "unrelated");
        EXPECT_FALSE(fs::exists(kept));
        EXPECT_EQ(ContentRollback::BadVersion(persistent.string()), "1.0.1");
    }
    // A kept set whose commit never happened is dropped, nothing restored.
    fs::remove_all(persistent);
    fs::copy(snapshot, persistent, fs::copy_options::recursive);
    WriteText(bundles / "AssetBundles", "old manifest");
    EXPECT_EQ(ContentRollback::Recover(persistent.string()), ContentRollback::StartState::None);
    EXPECT_FALSE(fs::exists(kept));
    EXPECT_EQ(PersistentFileText(bundles / "a.assetbundle"), "new a");
}

}  // namespace
}  // namespace updateflow
