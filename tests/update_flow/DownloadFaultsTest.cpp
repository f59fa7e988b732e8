// Downloads that go wrong: a failure in the middle of a pass, a body that does not match the
// manifest's hash, a transfer that stalls, a body larger than the size list allows, and texts
// missing from the text table. Each must end in a defined state: retried after the notice, never
// a bad file in the persistent folder.
#include <algorithm>
#include <filesystem>
#include <optional>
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

// Runs whole updates against a local test server that can be told to misbehave for a given path,
// and judges them by what they leave behind. A test usually packs an old packaged set and a newer
// server set, publishes the URL list, launches the updater, sets the faults, and then steps the
// update chain to its end or to a chosen moment. The evidence comes from the requests the server
// counted, the notices shown, the log lines, the download state, the files in the persistent
// folder and the trace of which version the game started with. Faults must be in place before the
// chain starts, and a test that runs several cases calls ResetForNextRun between them so that one
// case's requests and notices do not count in the next.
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
        // Walks serverBundles and not the set, because a std::set would give alphabetical order,
        // while tests pick entries by their distance from the end. A name the server manifest
        // lacks is dropped without a word, so callers that depend on the length check it.
        std::vector<std::string> out;
        for (const auto& name : serverBundles)
            if (changed.contains(name)) out.push_back(name);
        return out;
    }
    static std::size_t Count(const std::vector<std::string>& list, const std::string& name) {
        return static_cast<std::size_t>(std::count(list.begin(), list.end(), name));
    }
    // Counts exact matches of the whole notice, so the notice for a failed index file, which
    // differs only in its middle text (text14 in place of text19), is not included.
    long RetryNotices() const {
        const auto notices = Notices();
        return std::count(notices.begin(), notices.end(), retryNotice);
    }
    const std::string retryNotice = "text13|text19|text12";
};

// The changed set has 13 names, 12 data bundles plus the Lua bundle. One of them fails once, so a
// correct run makes 14 bundle requests: 13 first attempts and a single repeat.
TEST_F(DownloadFaultsTest, AFailureEndsThePassAndTheRetryFetchesOnlyWhatIsMissing) {
    std::vector<int> all;
    for (int i = 0; i < 12; ++i) all.push_back(i);
    PrepareUpdate(12, all);
    std::set<std::string> changed{"lua.assetbundle"};
    for (int i = 0; i < 12; ++i) changed.insert("data" + std::to_string(i) + ".assetbundle");
    const std::vector<std::string> pending = Pending(changed);
    ASSERT_EQ(pending.size(), 13u);
    // The first pass takes the last five names; the second of them fails. The other four come
    // slowly, so no slot of the first pass frees (and is refilled) before all five have asked:
    // the server's first five bundle requests are then the first pass, whatever their order.
    const std::string failing = pending[pending.size() - 2];
    // The fault applies to one request only, so the retry of the same name succeeds and the chain
    // can finish.
    server->FaultOnce("/res/" + failing, ContentServer::Fault::Fail);
    // With 13 pending names this covers indexes 8 to 12 and skips index 11, the failing one.
    for (std::size_t i = pending.size() - 5; i < pending.size(); ++i) {
        if (pending[i] == failing) continue;
        ContentServer::Behaviour slow;
        slow.fault = ContentServer::Fault::Trickle;
        slow.bytesPerSecond = 32768;
        server->Set("/res/" + pending[i], slow);
    }
    ASSERT_TRUE(RunChain());

    // Requests are listed in the order the server received them, across both passes.
    const std::vector<std::string> fetched = BundleRequests();
    // Must stop the test on a mismatch, since the next line takes the first five elements and
    // would run past the end of a shorter list.
    ASSERT_EQ(fetched.size(), 14u);
    const std::set<std::string> firstBatch(fetched.begin(), fetched.begin() + 5);
    EXPECT_EQ(firstBatch, std::set<std::string>(pending.end() - 5, pending.end()));
    // Exactly one request for each name that succeeded shows that the retry keeps finished bundles
    // and does not start over.
    for (const auto& name : pending) EXPECT_EQ(Count(fetched, name), name == failing ? 2u : 1u) << name;
    // Nothing new started after the failure: between it and the retry notice only the downloads
    // already running (at most four) finish.
    const auto notices = Notices();
    const auto retry = std::find(notices.begin(), notices.end(), retryNotice);
    ASSERT_NE(retry, notices.end());
    const auto lines = log.Texts();
    // The notice's index in the list also indexes noticeLogPositions, which gives the place in the
    // log where that notice appeared. Log lines from there on belong to the retry and must not be
    // counted.
    const std::size_t retryAt = noticeLogPositions[static_cast<std::size_t>(retry - notices.begin())];
    // -1 means no error line has been seen yet. The error line sets it to 0 and each later finish
    // adds one, so finish, error, finish, finish ends at 2: the finish before the error is
    // ignored.
    int finishedAfterError = -1;
    for (std::size_t i = 0; i < retryAt && i < lines.size(); ++i) {
        if (lines[i].find("Error when downloading file : ") != std::string::npos) finishedAfterError = 0;
        if (finishedAfterError >= 0 && lines[i].find("Finish downloading file : ") != std::string::npos)
            ++finishedAfterError;
    }
    // Without this check, a log with no error line before the notice would leave -1 and slip
    // through the upper bound below.
    EXPECT_GE(finishedAfterError, 0);
    EXPECT_LE(finishedAfterError, AssetbundleUpdater::MAX_DOWNLOAD_NUM - 1);
    EXPECT_EQ(RetryNotices(), 1);
    EXPECT_TRUE(log.Contains("Error when downloading file : " + failing));
    const auto state = updater->GetDownloadState();
    // 13 and not 14: the failed attempt does not count as a finished download, and the total still
    // covers the whole update after the retry.
    EXPECT_EQ(state.finishedDownloadCount, 13);
    EXPECT_EQ(state.totalDownloadCount, 13);
    for (const auto& name : pending) EXPECT_EQ(PersistentText(name), ReadServer("res/" + name)) << name;
    EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.1"});
}

TEST_F(DownloadFaultsTest, ABodyThatDoesNotMatchTheManifestIsNeverWritten) {
    PrepareUpdate(2, {1});
    server->FaultOnce("/res/data1.assetbundle", ContentServer::Fault::Corrupt);
    bool sawCorruptFile = false;
    // Read once before the run, so that each step can compare the file on disk with the bytes the
    // server holds.
    const std::string good = ReadServer("res/data1.assetbundle");
    auto chain = StartChain();
    // The file check sits inside the predicate so that it is repeated while the chain runs. A
    // check after the end would miss a bad file that was written and later replaced by the retry.
    ASSERT_TRUE(StepUntil([&] {
        // Whatever lands where the game reads must be the good bytes (a body streams into the
        // staging folder, which nothing reads, and is checked there).
        for (const auto& e : fs::recursive_directory_iterator(dir.path() / "persistent")) {
            if (e.path().string().find("/.staging/") != std::string::npos) continue;
            if (e.path().filename() == "data1.assetbundle" && PersistentFileText(e.path()) != good)
                sawCorruptFile = true;
        }
        return chain.IsDone();
    }));

    EXPECT_FALSE(sawCorruptFile);
    // Shows that the corrupt body really arrived and was refused by its hash. Without it, the test
    // could pass with the fault never having taken effect.
    EXPECT_TRUE(log.Contains("does not match the manifest's"));
    EXPECT_EQ(RetryNotices(), 1);
    EXPECT_EQ(server->CountOf("/res/data1.assetbundle"), 2u);
    EXPECT_EQ(PersistentText("data1.assetbundle"), good);
}

TEST_F(DownloadFaultsTest, AStalledTransferFailsAndIsRetried) {
    // A short limit keeps the wait for the stalled transfer to about a second. Limits is static,
    // so the value is set on the class and needs no updater instance.
    AssetbundleUpdater::Limits.stallSeconds = 1;
    PrepareUpdate(2, {1});
    server->FaultOnce("/res/data1.assetbundle", ContentServer::Fault::Stall);
    ASSERT_TRUE(RunChain());

    EXPECT_TRUE(log.Contains("Error when downloading file : data1.assetbundle"));
    EXPECT_EQ(RetryNotices(), 1);
    EXPECT_EQ(PersistentText("data1.assetbundle"), ReadServer("res/data1.assetbundle"));
    EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.1"});
}

TEST_F(DownloadFaultsTest, TheSizeListOnlySizesThePromptAndEveryBodyStopsAtTheCeiling) {
    {
        SCOPED_TRACE("a listed size below the body: accepted with a warning, the hash decides");
        PrepareUpdate(2, {1});
        ASSERT_GT(ReadServer("res/data1.assetbundle").size(), 1024u + UpdateSettings::LISTED_SIZE_SLACK_BYTES / 64);
        // Replaces the packed size list with "name,size" lines that are far too small: 0 for data1
        // and 1 for the Lua bundle. The absence of a retry notice below proves that these numbers
        // do not cut a download off.
        ServerFile("res/assetbundls_size.bytes", "data1.assetbundle,0\nlua.assetbundle,1\n");
        ASSERT_TRUE(RunChain());
        EXPECT_EQ(RetryNotices(), 0);
        EXPECT_EQ(PersistentText("data1.assetbundle"), ReadServer("res/data1.assetbundle"));
        EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.1"});
    }
    {
        SCOPED_TRACE("a body over the ceiling fails whatever the list says, and leaves no file");
        // The server folder outlives the reset: the size check below reads data1 without packing
        // it again, and only the packaged set is rebuilt before the launch.
        ResetForNextRun();
        AssetbundleUpdater::Limits.maxBodyBytes = 2048;
        ASSERT_GT(ReadServer("res/data1.assetbundle").size(), 2048u);
        // The listed size is the largest 32-bit signed value, far above the 2048-byte ceiling, so
        // the failure shows that the list cannot raise the ceiling.
        ServerFile("res/assetbundls_size.bytes", "data1.assetbundle,2147483647\nlua.assetbundle,1\n");
        PackPackaged(MakeContent("1.0.0", 2));
        Launch();
        auto chain = StartChain();
        // Waits for the first retry notice and not for the end of the chain. The body is over the
        // ceiling on each attempt, so this update could not finish.
        ASSERT_TRUE(StepUntil([&] { return !Notices().empty() && Notices().back() == retryNotice; }));
        EXPECT_TRUE(log.Contains("Response body larger than 2048 bytes"));
        EXPECT_FALSE(fs::exists(Persistent("data1.assetbundle")));
        EXPECT_FALSE(fs::exists(Persistent(".staging/data1.assetbundle")));
    }
}

TEST_F(DownloadFaultsTest, AMissingTextLogsItsIdAndTheUpdateGoesOn) {
    PrepareUpdate(2, {1});
    URLSetting::UpdateTextConfig.erase(17);
    URLSetting::UpdateTextConfig.erase(15);
    // A value the updater does not produce, so that "never seen downloading" can be told from the
    // empty text expected below.
    std::string statusWhileDownloading = "unset";
    auto chain = StartChain();
    ASSERT_TRUE(StepUntil([&] {
        // Keeps the latest status seen during the download. If no step catches the updater
        // downloading, "unset" remains and the comparison with the empty text fails.
        if (updater->GetDownloadState().isDownloading) statusWhileDownloading = updater->GetDownloadState().statusText;
        return chain.IsDone();
    }));

    EXPECT_EQ(statusWhileDownloading, "");
    // Once per id, although the predicate above asks for the download state again and again.
    EXPECT_EQ(log.Count("UpdateTextConfig has no text for id 17"), 1u);
    EXPECT_EQ(log.Count("UpdateTextConfig has no text for id 15"), 1u);
    EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.1"});
}

TEST_F(DownloadFaultsTest, IndexFilesThatFailAreRetriedOrLeftUnsetAsEachPathSays) {
    // The middle text, text14, marks a failed index file; a failed bundle shows text19 in its
    // place.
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
        // One notice for the manifest and one for the size list, since each of them fails once.
        EXPECT_EQ(std::count(notices.begin(), notices.end(), fail), 2);
        EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.1"});
    }
    {
        SCOPED_TRACE("internal build: a version file stays unset, a manifest is not retried");
        ResetForNextRun();
        PackPackaged(MakeContent("1.0.0", 1));
        PackServer(MakeContent("1.0.1", 1, {0}), "local/AssetBundles");
        // An internal build takes its server address from this packaged file, so nothing is
        // published here. The client adds "AssetBundles/" to the address, which is why the server
        // set is packed into local/AssetBundles.
        WriteText(dir.path() / "packaged/AssetBundles/AssetBundleServerUrl.txt", server->Base() + "local/");
        server->FaultOnce("/local/AssetBundles/app_version.bytes", ContentServer::Fault::Fail);
        server->FaultOnce("/local/AssetBundles/AssetBundles", ContentServer::Fault::Fail);
        Launch("");
        ASSERT_TRUE(RunChain());
        EXPECT_FALSE(URLSetting::get_SERVER_APP_VERSION().has_value());
        // The two version files are fetched independently: losing app_version.bytes does not keep
        // the resource version from being set.
        EXPECT_EQ(URLSetting::get_SERVER_RES_VERSION(), "1.0.1");
        EXPECT_TRUE(log.Contains("Download :  app_version.bytes"));
        // A single request: here a failed manifest ends the update attempt, and the chain goes on
        // as if there were nothing to download.
        EXPECT_EQ(server->CountOf("/local/AssetBundles/AssetBundles"), 1u);
        EXPECT_TRUE(log.Contains("No resources to update..."));
        // The version file and the manifest each show the same notice, so two equal entries are
        // expected.
        EXPECT_EQ(Notices(), (std::vector<std::string>{fail, fail}));
        // Neither the version nor the failed manifest is stored: the old set stays in use, and
        // the device does not claim a version it does not run.
        EXPECT_EQ(PersistentText("res_version.bytes"), "1.0.0");
        EXPECT_EQ(updater->get_clientResVersion(), "1.0.0");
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
    // Seven bundles are pending, six data bundles and the Lua bundle. With one of them stalled, up
    // to six can finish, so three is reached while the run is still busy.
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
    // Counted from the disk and not taken as three, because more downloads may finish between the
    // last poll and the end of the run. The expected numbers below are derived from this count.
    std::size_t staged = 0;
    for (const auto& entry : fs::directory_iterator(Persistent(".staging"))) staged += entry.is_regular_file();
    ASSERT_GE(staged, 3u);
    ASSERT_TRUE(RunChain());
    EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.1"});
    EXPECT_TRUE(log.Contains("Update resumed: " + std::to_string(staged) + " bundles already staged are kept"));
    // Seven pending less those already staged: with four staged, three requests are left. The same
    // number is the new total, so progress in the resumed run starts from what is still to be
    // fetched.
    EXPECT_EQ(BundleRequests().size(), 7 - staged);
    EXPECT_EQ(updater->GetDownloadState().totalDownloadCount, static_cast<int>(7 - staged));
    EXPECT_EQ(PersistentText("AssetBundles"), ReadServer("res/AssetBundles"));
    for (int i = 0; i < 6; ++i) {
        const std::string name = "data" + std::to_string(i) + ".assetbundle";
        EXPECT_EQ(PersistentText(name), ReadServer("res/" + name)) << name;
    }
}

// A manifest bundle holding `text` as its manifest asset (or no manifest asset at all).
std::string ManifestBundle(const std::optional<std::string>& text) {
    engine::AssetBundleBuilder builder("AssetBundles");
    if (text) {
        builder.Add(engine::AssetBundleManifest::ASSET_NAME, engine::AssetBundleManifest::StaticTypeName(),
                    std::vector<std::uint8_t>(text->begin(), text->end()), false);
    } else {
        // Still a well-formed bundle with one unrelated asset, so that a refusal comes from the
        // lack of a manifest and not from bytes that cannot be read as a bundle.
        builder.Add("other", "TextAsset", std::vector<std::uint8_t>{'x'}, false);
    }
    const auto bundle = builder.Build();
    return std::string(bundle.begin(), bundle.end());
}

// Each case serves a bad manifest once and then the real one, so a single run shows both the
// refusal and the recovery. The checks at the end cover what a partly accepted manifest would
// leave behind: requests for its names, an overwritten version file or a file outside the update's
// folder.
TEST_F(DownloadFaultsTest, AManifestTheClientRefusesFailsTheCheckAndNothingOfItIsStored) {
    using Info = engine::AssetBundleManifest::BundleInfo;
    // Any well-formed hash will do for the added entries: they have to be refused before a body is
    // fetched or compared.
    const auto someHash = engine::Hash128::Compute(std::vector<std::uint8_t>{1, 2, 3});
    // With ".assetbundle" added the component has 312 characters, beyond the 255 bytes that common
    // file systems allow for one name.
    const std::string longPart(300, 'n');
    // Extra entries for the server's real manifest, or a whole manifest text of its own.
    const struct {
        const char* what;
        std::vector<Info> extra;
        std::optional<std::string> text;  // replaces the manifest text when set
        // Takes precedence over the other members: when set, the served bundle holds no manifest
        // text at all, neither the case's own nor the serialized one.
        bool noManifestAsset = false;
    } cases[] = {
        {"a name that climbs out", {{"../../escape.assetbundle", someHash, {}}}, {}},
        {"the staging folder", {{".staging/x.assetbundle", someHash, {}}}, {}},
        {"the journal behind a dot component", {{"./.update_journal", someHash, {}}}, {}},
        {"staging behind a dot component", {{"./.staging/x", someHash, {}}}, {}},
        {"the application version file", {{"app_version.bytes", someHash, {}}}, {}},
        {"the resource version file, in another case", {{"RES_VERSION.bytes", someHash, {}}}, {}},
        {"the manifest's own name", {{"AssetBundles", someHash, {}}}, {}},
        {"a folder under the manifest's name", {{"AssetBundles/x.assetbundle", someHash, {}}}, {}},
        {"a temporary name", {{".res_version.bytes.0123456789abcdef.tmp", someHash, {}}}, {}},
        {"an empty component", {{"ui//x.assetbundle", someHash, {}}}, {}},
        {"an absolute name", {{"/tmp/x.assetbundle", someHash, {}}}, {}},
        {"a control byte", {{"a\x1b]0;owned\x07.assetbundle", someHash, {}}}, {}},
        {"a component longer than a file name", {{longPart + ".assetbundle", someHash, {}}}, {}},
        {"a file that is also a folder",
         {{"x.assetbundle", someHash, {}}, {"x.assetbundle/y.assetbundle", someHash, {}}},
         {}},
        {"a bundle that depends on itself", {{"self.assetbundle", someHash, {"self.assetbundle"}}}, {}},
        {"text that is no manifest", {}, std::string("not a manifest")},
        {"no manifest asset", {}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Runs before the first case as well, so that all cases start from the same state and the
        // count of two manifest requests belongs to one case.
        ResetForNextRun();
        PrepareUpdate(1, {0});
        std::vector<Info> infos;
        for (const std::string& name : serverBundles) {
            const std::string bytes = ReadServer("res/" + name);
            // Real names with hashes of the real bytes, and no dependencies. This part of the
            // manifest is valid, so the entry added below is the only ground for a refusal.
            infos.push_back(
                {name,
                 engine::Hash128::Compute({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}),
                 {}});
        }
        infos.insert(infos.end(), c.extra.begin(), c.extra.end());
        // The case's own text wins when there is one; otherwise the real entries and the extra
        // ones are serialized together.
        const std::string text = c.text.value_or(engine::AssetBundleManifest::Serialize(infos));
        // Only the first request gets this reply. The second reaches the real manifest in the
        // server folder, which lets the chain finish.
        server->ReplyOnce("/res/AssetBundles", ManifestBundle(c.noManifestAsset ? std::nullopt : std::optional(text)));
        // Read before the run for the comparison afterwards: one case names this very file as a
        // bundle, and its content must stay as it was.
        const std::string appVersion = PersistentText("app_version.bytes");
        ASSERT_TRUE(RunChain());

        // Refused once (notice 13/14/12), then the real manifest is fetched again and used.
        EXPECT_TRUE(log.Contains("manifest refused"));
        EXPECT_EQ(server->CountOf("/res/AssetBundles"), 2u);
        EXPECT_EQ(Notices().front(), "text13|text14|text12");
        for (const auto& path : server->Requests()) {
            // Requests outside /res/, such as the one for the URL list, are let through. Within
            // it, only the manifest, the size list and names ending in .assetbundle may be asked
            // for, so a request for a version file or the journal would fail here.
            EXPECT_TRUE(path == "/res/AssetBundles" || path.find("/res/") != 0 || path.ends_with(".assetbundle") ||
                        path.ends_with("assetbundls_size.bytes"))
                << path;
            EXPECT_EQ(path.find("escape"), std::string::npos) << path;
            EXPECT_EQ(path.find("self."), std::string::npos) << path;
        }
        EXPECT_FALSE(fs::exists(dir.path() / "escape.assetbundle"));
        EXPECT_EQ(PersistentText("app_version.bytes"), appVersion);
        EXPECT_EQ(PersistentText("AssetBundles"), ReadServer("res/AssetBundles"));
        EXPECT_EQ(PersistentText("res_version.bytes"), "1.0.1");
        EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.1"});
    }
}

// Unlike the published case above, a refused manifest is not fetched again here: the chain runs to
// its end and the game starts on the packaged 1.0.0, although the server's version file offers
// 1.0.1.
TEST_F(DownloadFaultsTest, AnInternalBuildKeepsItsSetWhenTheManifestIsRefused) {
    PackPackaged(MakeContent("1.0.0", 1));
    PackServer(MakeContent("1.0.1", 1, {0}), "local/AssetBundles");
    WriteText(dir.path() / "packaged/AssetBundles/AssetBundleServerUrl.txt", server->Base() + "local/");
    // The bundle itself is well formed and has an asset under the manifest's name; only the text
    // in it is wrong. The refusal therefore comes from reading the manifest, not from a failed
    // download.
    server->ReplyOnce("/local/AssetBundles/AssetBundles", ManifestBundle(std::string("not a manifest")));
    Launch("");
    ASSERT_TRUE(RunChain());
    EXPECT_TRUE(log.Contains("manifest refused"));
    EXPECT_EQ(PersistentText("res_version.bytes"), "1.0.0");
    EXPECT_FALSE(fs::exists(Persistent("AssetBundles")));
    EXPECT_EQ(updater->get_clientResVersion(), "1.0.0");
    EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.0"});
}

}  // namespace
}  // namespace updateflow
