// An interrupted download resumed by the next run: staged bundles that match the same server
// manifest are kept and only the rest is fetched (and sized in the prompt); a staged file that
// does not match is fetched again; a different server manifest discards them all.
#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "tests/update_flow/UpdateFlowFixture.h"
#include "update/AssetbundleUpdater.h"
#include "update/SizeList.h"
#include "update/UpdateResume.h"

namespace fs = std::filesystem;

namespace updateflow {
namespace {

class UpdateResumeTest : public UpdateFlowFixture {
protected:
    // A run of the update to 1.0.1 that ends with at least three bundles staged and one stalled.
    std::vector<std::string> Interrupt() {
        PackPackaged(MakeContent("1.0.0", 6));
        PackServer(MakeContent("1.0.1", 6, {0, 1, 2, 3, 4, 5}));
        Publish(UrlList("1.0.1"));
        server->FaultOnce("/res/data0.assetbundle", ContentServer::Fault::Stall);
        Launch();
        auto chain = StartChain();
        // The stalled one must have been asked for, or its fault would meet the next run.
        EXPECT_TRUE(StepUntil([&] {
            return updater->GetDownloadState().finishedDownloadCount >= 3 &&
                   server->CountOf("/res/data0.assetbundle") >= 1;
        }));
        ResetForNextRun(true);
        PackPackaged(MakeContent("1.0.0", 6));
        std::vector<std::string> staged;
        for (const auto& entry : fs::directory_iterator(Persistent(".staging")))
            staged.push_back(entry.path().filename().string());
        return staged;
    }
    std::set<std::string> Fetched() const {
        const auto list = BundleRequests();
        return {list.begin(), list.end()};
    }
};

TEST_F(UpdateResumeTest, TheSameManifestKeepsTheStagedBundlesAndPromptsForTheRestOnly) {
    const std::vector<std::string> staged = Interrupt();
    ASSERT_GE(staged.size(), 3u);
    // One staged file was cut short by the interruption: it does not match and is fetched again.
    const std::string& cut = staged.front();
    fs::resize_file(Persistent(".staging/" + cut), 10);
    Launch();
    ASSERT_TRUE(RunChain());
    EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.1"});

    const auto fetched = Fetched();
    EXPECT_TRUE(fetched.contains(cut));
    for (const auto& name : staged) {
        if (name != cut) {
            EXPECT_FALSE(fetched.contains(name)) << name;
        }
    }
    // The prompt sizes only what is fetched.
    const auto sizes = SizeList::Parse(ReadServer("res/assetbundls_size.bytes"));
    int remaining = 0;
    for (const auto& name : fetched) remaining += sizes.at(name);
    const auto state = updater->GetDownloadState();
    EXPECT_EQ(state.downloadSize, remaining);
    EXPECT_EQ(state.totalDownloadCount, static_cast<int>(fetched.size()));
    EXPECT_EQ(Notices(),
              std::vector<std::string>{"text15|download " + AssetbundleUpdater::KBSizeToString(remaining) + "?|text4"});
    // Every bundle of the new set is in place and nothing waits any more.
    for (const auto& name : staged) EXPECT_EQ(PersistentText(name), ReadServer("res/" + name)) << name;
    EXPECT_FALSE(fs::exists(Persistent(".staging")));
    EXPECT_FALSE(fs::exists(dir.path() / "persistent" / UpdateResume::MarkerFileName));
}

TEST_F(UpdateResumeTest, ADifferentServerManifestDiscardsTheStagedBundles) {
    const std::vector<std::string> staged = Interrupt();
    ASSERT_GE(staged.size(), 3u);
    PackServer(MakeContent("1.0.2", 6, {0, 1, 2, 3, 4, 5}));
    Publish(UrlList("1.0.2"));
    Launch();
    ASSERT_TRUE(RunChain());
    EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.2"});
    EXPECT_FALSE(log.Contains("Update resumed"));
    for (const auto& name : staged) EXPECT_TRUE(Fetched().contains(name)) << name;
    for (const auto& name : staged) EXPECT_EQ(PersistentText(name), ReadServer("res/" + name)) << name;
}

}  // namespace
}  // namespace updateflow
