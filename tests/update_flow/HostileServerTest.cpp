// The update against servers that are broken or hostile on purpose, and against a device that
// cannot take the update: a URL list built to exhaust the stack, addresses that lead off the
// network or carry a password, a transfer that trickles, a local-server file with an editor's
// line break, a persistent folder that cannot take a bundle, and one with too little free space.
// The rule each case checks: the update commits only when every bundle of the new manifest is on
// the device with its hash; anything less keeps the old set and shows a notice.
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "launch/UINoticeTip.h"
#include "tests/update_flow/UpdateFlowFixture.h"
#include "update/AssetbundleUpdater.h"
#include "update/DiskSpace.h"
#include "util/URLSetting.h"

namespace fs = std::filesystem;

namespace updateflow {
namespace {

class HostileServerTest : public UpdateFlowFixture {
protected:
    void PrepareUpdate(int bundles, const std::vector<int>& changed) {
        PackPackaged(MakeContent("1.0.0", bundles));
        PackServer(MakeContent("1.0.1", bundles, changed));
        Publish(UrlList("1.0.1"));
        Launch();
    }
    // The old set is what the game reads: no stored manifest, the old version, no new bundle.
    void ExpectOldSet(int bundles) const {
        EXPECT_FALSE(fs::exists(Persistent("AssetBundles")));
        EXPECT_EQ(PersistentText("res_version.bytes"), "1.0.0");
        for (int i = 0; i < bundles; ++i)
            EXPECT_FALSE(fs::exists(Persistent("data" + std::to_string(i) + ".assetbundle"))) << i;
        EXPECT_TRUE(Trace().empty());
    }
    bool NoticeShowing() const { return UINoticeTip::HasInstance() && UINoticeTip::Instance()->get_IsShowing(); }
    long Count(const std::string& notice) const {
        const auto notices = Notices();
        return std::count(notices.begin(), notices.end(), notice);
    }
    const std::string urlListNotice = "|text21|text4";
    const std::string retryNotice = "text13|text19|text12";
};

TEST_F(HostileServerTest, AUrlListRefusedForItsShapeShowsTheNoticeAndIsAskedForAgain) {
    const std::string deep = std::string(50000, '[') + std::string(50000, ']');
    const struct {
        const char* what;
        std::string list;
        const char* reason;
    } cases[] = {
        {"res_url nested 50 000 deep", R"({"res_ver": "1.0.1", "res_url": )" + deep + "}", "nested deeper"},
        {"maintaince nested 50 000 deep", R"({"maintaince": )" + deep + "}", "nested deeper"},
        {"res_url an object", R"({"res_url": {"a": "http://x/"}})", "member \"res_url\" is not a text"},
        {"login an array", R"({"login": ["a"]})", "member \"login\" is not a text"},
        {"an application's address an object", R"({"url": {"com.example.flow": {"a": 1}}})",
         "member \"url\" is not a text"},
        {"res_url on the local disk", R"({"res_url": "file:///tmp/res/"})",
         "member \"res_url\" does not start with an allowed scheme"},
        {"res_url a plain path", R"({"res_url": "/tmp/res/"})",
         "member \"res_url\" does not start with an allowed scheme"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetForNextRun();
        PrepareUpdate(1, {0});
        server->ReplyOnce("/apk/dranik_android", c.list);
        ASSERT_TRUE(RunChain());

        EXPECT_TRUE(log.Contains(std::string("URL list refused: ") + c.reason)) << c.reason;
        EXPECT_EQ(Count(urlListNotice), 1);
        EXPECT_EQ(server->CountOf("/apk/dranik_android"), 2u);
        // Nothing of the refused list was applied; the next one was.
        EXPECT_EQ(URLSetting::get_SERVER_RESOURCE_URL(), server->Base() + "res/");
        EXPECT_FALSE(URLSetting::get_SERVER_MAINTAINCE().has_value());
        EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.1"});
    }
}

TEST_F(HostileServerTest, APasswordInTheResourceAddressIsNeverLogged) {
    PackPackaged(MakeContent("1.0.0", 2));
    PackServer(MakeContent("1.0.1", 2, {1}));
    const std::string base = "http://player:s3cret-pass@" + server->Host() + "/res/";
    Publish(R"({"res_url": ")" + base + R"(", "res_ver": "1.0.1"})");
    Launch();
    ASSERT_TRUE(RunChain());

    EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.1"});
    EXPECT_TRUE(log.Contains("Resource download url : http://" + server->Host() + "/res/"));
    for (const std::string& line : log.Texts()) EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
}

TEST_F(HostileServerTest, ATransferBelowTheFloorRateFailsAndIsRetried) {
    AssetbundleUpdater::Limits.floorBytesPerSecond = 4096;
    AssetbundleUpdater::Limits.floorGraceSeconds = 1;
    PrepareUpdate(2, {1});
    testsupport::HostileServer::Behaviour trickle;
    trickle.fault = testsupport::HostileServer::Fault::Trickle;
    trickle.bytesPerSecond = 80;
    server->Set("/res/data1.assetbundle", trickle);
    ASSERT_TRUE(RunChain());

    EXPECT_TRUE(log.Contains("Transfer slower than 4096 bytes/s"));
    EXPECT_EQ(Count(retryNotice), 1);
    EXPECT_EQ(server->CountOf("/res/data1.assetbundle"), 2u);
    EXPECT_EQ(PersistentText("data1.assetbundle"), ReadServer("res/data1.assetbundle"));
    EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.1"});
}

TEST_F(HostileServerTest, ABodyCutShortIsAFailedDownload) {
    PrepareUpdate(2, {1});
    testsupport::HostileServer::Behaviour cut;
    cut.fault = testsupport::HostileServer::Fault::Truncate;
    cut.keepBytes = 100;
    server->Set("/res/data1.assetbundle", cut);
    ASSERT_TRUE(RunChain());

    EXPECT_EQ(Count(retryNotice), 1);
    EXPECT_EQ(PersistentText("data1.assetbundle"), ReadServer("res/data1.assetbundle"));
    EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.1"});
}

TEST_F(HostileServerTest, TheLocalServerFileIsTrimmedAndGetsItsFinalSlash) {
    for (const char* form : {"%s\n", "%s\r\n", "  %s  ", "%s/"}) {
        SCOPED_TRACE(form);
        ResetForNextRun();
        PackPackaged(MakeContent("1.0.0", 1));
        PackServer(MakeContent("1.0.1", 1, {0}), "local/AssetBundles");
        // The base without its "/": the forms add a line break, spaces, or the slash itself.
        const std::string base = server->Base() + "local";
        char text[256];
        std::snprintf(text, sizeof text, form, base.c_str());
        WriteText(dir.path() / "packaged/AssetBundles/AssetBundleServerUrl.txt", text);
        Launch("");
        ASSERT_TRUE(RunChain());
        EXPECT_EQ(URLSetting::get_SERVER_RESOURCE_URL(), base + "/AssetBundles/");
        EXPECT_EQ(PersistentText("res_version.bytes"), "1.0.1");
        EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.1"});
    }
}

TEST_F(HostileServerTest, AnUnsetServerVersionNeverOverwritesTheStoredOne) {
    PackPackaged(MakeContent("1.0.0", 1));
    PackServer(MakeContent("1.0.1", 1, {0}), "local/AssetBundles");
    WriteText(dir.path() / "packaged/AssetBundles/AssetBundleServerUrl.txt", server->Base() + "local/");
    server->FaultOnce("/local/AssetBundles/res_version.bytes", ContentServer::Fault::Fail);
    Launch("");
    ASSERT_TRUE(RunChain());

    EXPECT_FALSE(URLSetting::get_SERVER_RES_VERSION().has_value());
    EXPECT_TRUE(log.Contains("The server's resource version is unset: the stored one stays"));
    EXPECT_EQ(PersistentText("res_version.bytes"), "1.0.0");
    EXPECT_EQ(updater->get_clientResVersion(), "1.0.0");
}

// A persistent folder that cannot take a bundle, made real by a file-size limit on this process
// (writes beyond it fail as they do on a full disk); space returns when the limit is lifted.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { Lift(); }
    void Lift() {
        if (lifted_) return;
        setrlimit(RLIMIT_FSIZE, &saved_);
        lifted_ = true;
    }

private:
    rlimit saved_{};
    bool lifted_ = false;
};

TEST_F(HostileServerTest, ADiskThatCannotTakeABundleKeepsTheOldSetAndRecoversWhenSpaceReturns) {
    PrepareUpdate(4, {0, 1, 2, 3});
    // The data bundles are over 3000 bytes; the version files, the journal and the Lua bundle
    // are smaller.
    ASSERT_GT(ReadServer("res/data0.assetbundle").size(), 3000u);
    ASSERT_LT(ReadServer("res/lua.assetbundle").size(), 2500u);
    FileSizeLimit full(2500);
    auto chain = StartChain();
    ASSERT_TRUE(StepUntil([&] { return log.Contains("File too large") && NoticeShowing() && !chain.IsDone(); }));
    // The pass failed: the old set stays, the game has not started, nothing was committed.
    ExpectOldSet(4);
    EXPECT_FALSE(updater->get_updateCommitted());
    full.Lift();
    ASSERT_TRUE(StepUntil([&] { return chain.IsDone(); }));

    EXPECT_GE(Count(retryNotice), 1);
    EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.1"});
    EXPECT_EQ(PersistentText("res_version.bytes"), "1.0.1");
    for (int i = 0; i < 4; ++i) {
        const std::string name = "data" + std::to_string(i) + ".assetbundle";
        EXPECT_EQ(PersistentText(name), ReadServer("res/" + name)) << name;
    }
}

TEST_F(HostileServerTest, AnUpdateThatDoesNotFitTheFreeSpaceWaitsForIt) {
    PrepareUpdate(2, {1});
    const auto free = DiskSpace::FreeBytes(Persistent(""));
    ASSERT_TRUE(free.has_value());
    // The margin stands for a disk this full: the real free space is read and found short.
    AssetbundleUpdater::Limits.diskMarginBytes = *free + (1ull << 30);
    auto chain = StartChain();
    ASSERT_TRUE(StepUntil([&] { return log.Contains("Not enough free space for the update") && NoticeShowing(); }));
    EXPECT_TRUE(BundleRequests().empty());
    ExpectOldSet(2);
    AssetbundleUpdater::Limits.diskMarginBytes = 0;
    ASSERT_TRUE(StepUntil([&] { return chain.IsDone(); }));

    const auto notices = Notices();
    ASSERT_FALSE(notices.empty());
    EXPECT_TRUE(std::any_of(notices.begin(), notices.end(), [](const std::string& n) {
        return n.rfind("text13|Not enough free storage: the update needs ", 0) == 0;
    }));
    EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.1"});
}

}  // namespace
}  // namespace updateflow
