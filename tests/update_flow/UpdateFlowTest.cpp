// The update chain end to end against a loopback resource server: the roads of the chain (first
// launch with an update, nothing to update, an application upgrade, a fixed login server, a new
// package), and what the server publishes (URL list, status map, internal server).
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "engine/runtime/Application.h"
#include "tests/update_flow/UpdateFlowFixture.h"
#include "update/AssetbundleUpdater.h"
#include "update/URLSetting.h"
#include "update/UpdateJournal.h"

namespace fs = std::filesystem;

namespace updateflow {
namespace {

class UpdateFlowTest : public UpdateFlowFixture {};

TEST_F(UpdateFlowTest, FirstLaunchDownloadsTheChangedBundlesAndStartsTheNewContent) {
    PackPackaged(MakeContent("1.0.0", 3));
    PackServer(MakeContent("1.0.1", 3, {1}));
    Publish(UrlList("1.0.1"));
    Launch();
    ASSERT_TRUE(RunChain());

    EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.1"});
    EXPECT_EQ(PersistentText("res_version.bytes"), "1.0.1");
    EXPECT_EQ(PersistentText("AssetBundles"), ReadServer("res/AssetBundles"));
    EXPECT_EQ(PersistentText("data1.assetbundle"), ReadServer("res/data1.assetbundle"));
    EXPECT_FALSE(fs::exists(Persistent("data0.assetbundle")));
    EXPECT_FALSE(fs::exists(Persistent(UpdateJournal::StagingFolderName)));
    EXPECT_FALSE(fs::exists(Persistent(UpdateJournal::JournalFileName)));
    const auto fetched = BundleRequests();
    EXPECT_EQ(std::set<std::string>(fetched.begin(), fetched.end()),
              (std::set<std::string>{"data1.assetbundle", "lua.assetbundle"}));
    const auto state = updater->GetDownloadState();
    EXPECT_EQ(state.statusText, "text20");
    const auto bytes = ReadServer("res/data1.assetbundle").size() + ReadServer("res/lua.assetbundle").size();
    EXPECT_EQ(state.bytefinish, static_cast<std::int64_t>(bytes));
    EXPECT_EQ(state.prograssText, AssetbundleUpdater::KBSizeToString(static_cast<int>(bytes / 1024)) + "/" +
                                      AssetbundleUpdater::KBSizeToString(state.downloadSize) + "(2/2)");
    EXPECT_EQ(state.progress, 1.0f);
    // A publisher build always asks before it downloads.
    EXPECT_EQ(Notices(), std::vector<std::string>{"text15|download " + AssetbundleUpdater::KBSizeToString(state.downloadSize) + "?|text4"});
}

}  // namespace
}  // namespace updateflow
