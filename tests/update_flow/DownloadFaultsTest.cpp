// Downloads that go wrong: a failure in the middle of a pass, a body that does not match the
// manifest's hash, a transfer that stalls, a body larger than the size list allows, and texts
// missing from the text table. Each must end in a defined state: retried after the notice, never
// a bad file in the persistent folder.
#include <algorithm>
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "engine/assets/AssetBundleBuilder.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/Hash128.h"
#include "tests/update_flow/UpdateFlowFixture.h"
#include "update/AssetbundleUpdater.h"
#include "util/URLSetting.h"

namespace fs = std::filesystem;

namespace updateflow {
namespace {

class DownloadFaultsTest : public UpdateFlowFixture {
protected:
    // Packaged 1.0.0 and server 1.0.1 with `changed` of `bundles` data bundles changed.
    void PrepareUpdate(int bundles, const std::vector<int>& changed) {
        PackPackaged(MakeContent("1.0.0", bundles));
        PackServer(MakeContent("1.0.1", bundles, changed));
        Publish(UrlList("1.0.1"));
        Launch();
    }
    // The pending list in the order the comparison gives it: server manifest order.
    std::vector<std::string> Pending(const std::set<std::string>& changed) const {
        std::vector<std::string> out;
        for (const auto& name : serverBundles)
            if (changed.contains(name)) out.push_back(name);
        return out;
    }
    static std::size_t Count(const std::vector<std::string>& list, const std::string& name) {
        return static_cast<std::size_t>(std::count(list.begin(), list.end(), name));
    }
    long RetryNotices() const {
        const auto notices = Notices();
        return std::count(notices.begin(), notices.end(), retryNotice);
    }
    const std::string retryNotice = "text13|text19|text12";
};

TEST_F(DownloadFaultsTest, AFailureEndsThePassAndTheRetryFetchesOnlyWhatIsMissing) {
    std::vector<int> all;
    for (int i = 0; i < 12; ++i) all.push_back(i);
    PrepareUpdate(12, all);
    std::set<std::string> changed{"lua.assetbundle"};
    for (int i = 0; i < 12; ++i) changed.insert("data" + std::to_string(i) + ".assetbundle");
    const std::vector<std::string> pending = Pending(changed);
    ASSERT_EQ(pending.size(), 13u);
    // The first pass takes the last five names; the second of them fails.
    const std::string failing = pending[pending.size() - 2];
    server->FaultOnce("/res/" + failing, ContentServer::Fault::Fail);
    ASSERT_TRUE(RunChain());

    const std::vector<std::string> fetched = BundleRequests();
    ASSERT_EQ(fetched.size(), 14u);
    // The first batch, as the pump's first progress lines list its downloads (the server may see
    // a refill before a slow connection of the first batch, so its arrival order cannot tell).
    std::set<std::string> firstBatch;
    for (const std::string& line : log.Texts()) {
        const std::string mark = "downloadingRequest[i].url :";
        const std::size_t at = line.find(mark);
        if (at == std::string::npos) continue;
        const std::string url = line.substr(at + mark.size(), line.find(' ', at + mark.size()) - at - mark.size());
        firstBatch.insert(url.substr(url.rfind('/') + 1));
        if (firstBatch.size() == 5) break;
    }
    EXPECT_EQ(firstBatch, std::set<std::string>(pending.end() - 5, pending.end()));
    for (const auto& name : pending) EXPECT_EQ(Count(fetched, name), name == failing ? 2u : 1u) << name;
    // Nothing new started after the failure: between it and the retry notice only the downloads
    // already running (at most four) finish.
    const auto notices = Notices();
    const auto retry = std::find(notices.begin(), notices.end(), retryNotice);
    ASSERT_NE(retry, notices.end());
    const auto lines = log.Texts();
    const std::size_t retryAt = noticeLogPositions[static_cast<std::size_t>(retry - notices.begin())];
    int finishedAfterError = -1;
    for (std::size_t i = 0; i < retryAt && i < lines.size(); ++i) {
        if (lines[i].find("Error when downloading file : ") != std::string::npos) finishedAfterError = 0;
        if (finishedAfterError >= 0 && lines[i].find("Finish downloading file : ") != std::string::npos)
            ++finishedAfterError;
    }
    EXPECT_GE(finishedAfterError, 0);
    EXPECT_LE(finishedAfterError, AssetbundleUpdater::MAX_DOWNLOAD_NUM - 1);
    EXPECT_EQ(RetryNotices(), 1);
    EXPECT_TRUE(log.Contains("Error when downloading file : " + failing));
    const auto state = updater->GetDownloadState();
    EXPECT_EQ(state.finishedDownloadCount, 13);
    EXPECT_EQ(state.totalDownloadCount, 13);
    for (const auto& name : pending) EXPECT_EQ(PersistentText(name), ReadServer("res/" + name)) << name;
    EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.1"});
}

TEST_F(DownloadFaultsTest, ABodyThatDoesNotMatchTheManifestIsNeverWritten) {
    PrepareUpdate(2, {1});
    server->FaultOnce("/res/data1.assetbundle", ContentServer::Fault::Corrupt);
    bool sawCorruptFile = false;
    const std::string good = ReadServer("res/data1.assetbundle");
    auto chain = StartChain();
    ASSERT_TRUE(StepUntil([&] {
        // Whatever lands anywhere in the persistent folder must be the good bytes.
        for (const auto& e : fs::recursive_directory_iterator(dir.path() / "persistent")) {
            if (e.path().filename() == "data1.assetbundle" && PersistentFileText(e.path()) != good)
                sawCorruptFile = true;
        }
        return chain.IsDone();
    }));

    EXPECT_FALSE(sawCorruptFile);
    EXPECT_TRUE(log.Contains("does not match the manifest's"));
    EXPECT_EQ(RetryNotices(), 1);
    EXPECT_EQ(server->CountOf("/res/data1.assetbundle"), 2u);
    EXPECT_EQ(PersistentText("data1.assetbundle"), good);
}

TEST_F(DownloadFaultsTest, AStalledTransferFailsAndIsRetried) {
    AssetbundleUpdater::Limits.stallSeconds = 1;
    PrepareUpdate(2, {1});
    server->FaultOnce("/res/data1.assetbundle", ContentServer::Fault::Stall);
    ASSERT_TRUE(RunChain());

    EXPECT_TRUE(log.Contains("Error when downloading file : data1.assetbundle"));
    EXPECT_EQ(RetryNotices(), 1);
    EXPECT_EQ(PersistentText("data1.assetbundle"), ReadServer("res/data1.assetbundle"));
    EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.1"});
}

TEST_F(DownloadFaultsTest, ABodyLargerThanTheSizeListAllowsFails) {
    AssetbundleUpdater::Limits.marginBytes = 0;
    PrepareUpdate(2, {1});
    // The list claims 1 KB for a bundle of more than that.
    ASSERT_GT(ReadServer("res/data1.assetbundle").size(), 1024u);
    ServerFile("res/assetbundls_size.bytes", "data1.assetbundle,1\nlua.assetbundle,64\n");
    auto chain = StartChain();
    ASSERT_TRUE(StepUntil([&] { return !Notices().empty() && Notices().back() == retryNotice; }));

    EXPECT_TRUE(log.Contains("Response body larger than 1024 bytes"));
    EXPECT_FALSE(fs::exists(Persistent("data1.assetbundle")));
    EXPECT_FALSE(fs::exists(Persistent(".staging/data1.assetbundle")));
}

TEST_F(DownloadFaultsTest, AMissingTextLogsItsIdAndTheUpdateGoesOn) {
    PrepareUpdate(2, {1});
    URLSetting::UpdateTextConfig.erase(17);
    URLSetting::UpdateTextConfig.erase(15);
    std::string statusWhileDownloading = "unset";
    auto chain = StartChain();
    ASSERT_TRUE(StepUntil([&] {
        if (updater->GetDownloadState().isDownloading) statusWhileDownloading = updater->GetDownloadState().statusText;
        return chain.IsDone();
    }));

    EXPECT_EQ(statusWhileDownloading, "");
    EXPECT_EQ(log.Count("UpdateTextConfig has no text for id 17"), 1u);
    EXPECT_EQ(log.Count("UpdateTextConfig has no text for id 15"), 1u);
    EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.1"});
}

TEST_F(DownloadFaultsTest, IndexFilesThatFailAreRetriedOrLeftUnsetAsEachPathSays) {
    const std::string fail = "text13|text14|text12";
    {
        SCOPED_TRACE("publisher build: the manifest and the size list are fetched again");
        PrepareUpdate(1, {0});
        server->FaultOnce("/res/AssetBundles", ContentServer::Fault::Fail);
        server->FaultOnce("/res/assetbundls_size.bytes", ContentServer::Fault::Fail);
        ASSERT_TRUE(RunChain());
        EXPECT_EQ(server->CountOf("/res/AssetBundles"), 2u);
        EXPECT_EQ(server->CountOf("/res/assetbundls_size.bytes"), 2u);
        EXPECT_TRUE(
            log.Contains("Download host manifest :  AssetBundles\n from url : " + server->Base() + "res/AssetBundles"));
        EXPECT_TRUE(log.Contains("Download assetbundls_size :  assetbundls_size.bytes"));
        const auto notices = Notices();
        EXPECT_EQ(std::count(notices.begin(), notices.end(), fail), 2);
        EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.1"});
    }
    {
        SCOPED_TRACE("internal build: a version file stays unset, a manifest is not retried");
        ResetForNextRun();
        PackPackaged(MakeContent("1.0.0", 1));
        PackServer(MakeContent("1.0.1", 1, {0}), "local/AssetBundles");
        WriteText(dir.path() / "packaged/AssetBundles/AssetBundleServerUrl.txt", server->Base() + "local/");
        server->FaultOnce("/local/AssetBundles/app_version.bytes", ContentServer::Fault::Fail);
        server->FaultOnce("/local/AssetBundles/AssetBundles", ContentServer::Fault::Fail);
        Launch("");
        ASSERT_TRUE(RunChain());
        EXPECT_FALSE(URLSetting::get_SERVER_APP_VERSION().has_value());
        EXPECT_EQ(URLSetting::get_SERVER_RES_VERSION(), "1.0.1");
        EXPECT_TRUE(log.Contains("Download :  app_version.bytes"));
        EXPECT_EQ(server->CountOf("/local/AssetBundles/AssetBundles"), 1u);
        EXPECT_TRUE(log.Contains("No resources to update..."));
        EXPECT_EQ(Notices(), (std::vector<std::string>{fail, fail}));
        // The version is stored, the failed manifest is not: the old set stays in use.
        EXPECT_EQ(PersistentText("res_version.bytes"), "1.0.1");
        EXPECT_FALSE(fs::exists(Persistent("AssetBundles")));
        EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.0"});
    }
}

TEST_F(DownloadFaultsTest, ARunEndedMidDownloadRestartsOnTheOldSetAndFinishesTheUpdate) {
    PrepareUpdate(6, {0, 1, 2, 3, 4, 5});
    // One bundle never answers, so the run is still downloading when it ends.
    server->FaultOnce(
        "/res/" + Pending({"data0.assetbundle", "data1.assetbundle", "data2.assetbundle", "data3.assetbundle",
                           "data4.assetbundle", "data5.assetbundle", "lua.assetbundle"})
                      .back(),
        ContentServer::Fault::Stall);
    auto chain = StartChain();
    ASSERT_TRUE(StepUntil([&] { return updater->GetDownloadState().finishedDownloadCount >= 3; }));
    ASSERT_FALSE(chain.IsDone());
    EXPECT_TRUE(fs::exists(Persistent(".staging")));

    // The process ends here. Nothing the game reads has changed.
    ResetForNextRun(true);
    EXPECT_FALSE(fs::exists(Persistent("AssetBundles")));
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(fs::exists(Persistent("data" + std::to_string(i) + ".assetbundle"))) << i;
    EXPECT_EQ(PersistentText("res_version.bytes"), "1.0.0");

    PackPackaged(MakeContent("1.0.0", 6));
    Launch();
    // The staged bundles wait for the same server manifest: only the rest is fetched.
    ASSERT_TRUE(fs::exists(Persistent(".staging")));
    std::size_t staged = 0;
    for (const auto& entry : fs::directory_iterator(Persistent(".staging"))) staged += entry.is_regular_file();
    ASSERT_GE(staged, 3u);
    ASSERT_TRUE(RunChain());
    EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.1"});
    EXPECT_TRUE(log.Contains("Update resumed: " + std::to_string(staged) + " bundles already staged are kept"));
    EXPECT_EQ(BundleRequests().size(), 7 - staged);
    EXPECT_EQ(updater->GetDownloadState().totalDownloadCount, static_cast<int>(7 - staged));
    EXPECT_EQ(PersistentText("AssetBundles"), ReadServer("res/AssetBundles"));
    for (int i = 0; i < 6; ++i) {
        const std::string name = "data" + std::to_string(i) + ".assetbundle";
        EXPECT_EQ(PersistentText(name), ReadServer("res/" + name)) << name;
    }
}

TEST_F(DownloadFaultsTest, ManifestNamesOutsideThePersistentFolderAreNeverFetchedOrWritten) {
    PrepareUpdate(1, {0});
    // The server's manifest also lists names that would climb out of the folder or into the
    // update's own staging folder.
    std::vector<engine::AssetBundleManifest::BundleInfo> infos;
    for (const std::string& name : serverBundles) {
        const std::string bytes = ReadServer("res/" + name);
        infos.push_back(
            {name, engine::Hash128::Compute({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}), {}});
    }
    for (const char* evil : {"../../escape.assetbundle", ".staging/x.assetbundle"}) {
        infos.push_back({evil, engine::Hash128::Compute(std::vector<std::uint8_t>{1, 2, 3}), {}});
    }
    engine::AssetBundleBuilder builder("AssetBundles");
    const std::string manifest = engine::AssetBundleManifest::Serialize(infos);
    builder.Add(engine::AssetBundleManifest::ASSET_NAME, engine::AssetBundleManifest::StaticTypeName(),
                std::vector<std::uint8_t>(manifest.begin(), manifest.end()), false);
    const auto bundle = builder.Build();
    ServerFile("res/AssetBundles", std::string(bundle.begin(), bundle.end()));
    ASSERT_TRUE(RunChain());

    EXPECT_TRUE(log.Contains("Refused bundle name outside its folder : ../../escape.assetbundle"));
    EXPECT_TRUE(log.Contains("Refused bundle name outside its folder : .staging/x.assetbundle"));
    for (const auto& path : server->Requests()) {
        EXPECT_EQ(path.find("escape"), std::string::npos) << path;
        EXPECT_EQ(path.find(".staging"), std::string::npos) << path;
    }
    // Where "persistent/AssetBundles/../../escape.assetbundle" would have landed.
    EXPECT_FALSE(fs::exists(dir.path() / "escape.assetbundle"));
    EXPECT_EQ(server->CountOf("/res/data0.assetbundle"), 1u);
    EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.1"});
}

}  // namespace
}  // namespace updateflow
