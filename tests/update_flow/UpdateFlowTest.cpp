// The update chain end to end against a loopback resource server: the roads of the chain (first
// launch with an update, nothing to update, an application upgrade, a fixed login server, a new
// package), and what the server publishes (URL list, status map, internal server).
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/runtime/Application.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "lua/XLuaManager.h"
#include "tests/support/LuaEval.h"
#include "tests/update_flow/UpdateFlowFixture.h"
#include "update/AssetbundleUpdater.h"
#include "update/UpdateJournal.h"
#include "util/URLSetting.h"

namespace fs = std::filesystem;

namespace updateflow {
namespace {

// Runs whole updates and judges them from outside: by the Lua trace, the files in the persistent
// folder, the paths the server was asked for and the notices answered on the way. A test first
// packs the client build and, where needed, server content, and publishes a URL list; then Launch
// creates the updater and RunChain steps frames to the end of the chain. Packing and publishing
// come before the chain runs because it reads both. Tables that run several cases call
// ResetForNextRun first in each pass, so one case's trace and requests do not count in the next.
class UpdateFlowTest : public UpdateFlowFixture {
protected:
    // Dereferences every lookup directly, so it may be called only while the UILaunch object
    // exists, after Launch, and with a name under ContentRoot that carries a component of type T.
    template <class T>
    T* Widget(const std::string& name) {
        return engine::GameObject::Find("UILaunch")->FindChild("ContentRoot/" + name)->GetComponent<T>();
    }
};

// Of three data bundles only number 1 differs between the versions. The Lua bundle differs as
// well, because GameMain's text carries the version, so two bundles are expected to travel, not
// one.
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
    // An unchanged bundle keeps being served from the packaged data; a copy here would mean it was
    // downloaded for nothing.
    EXPECT_FALSE(fs::exists(Persistent("data0.assetbundle")));
    // The staging folder and the journal exist only while an update is in flight, so their absence
    // shows that the commit ran to its end.
    EXPECT_FALSE(fs::exists(Persistent(UpdateJournal::StagingFolderName)));
    EXPECT_FALSE(fs::exists(Persistent(UpdateJournal::JournalFileName)));
    // Compared as a set because the order of the downloads is not part of the contract. A set also
    // hides repeats; the byte total below would show those.
    const auto fetched = BundleRequests();
    EXPECT_EQ(std::set<std::string>(fetched.begin(), fetched.end()),
              (std::set<std::string>{"data1.assetbundle", "lua.assetbundle"}));
    const auto state = updater->GetDownloadState();
    EXPECT_EQ(state.statusText, "text20");
    // The finished count is in bytes, while the label is in whole kilobytes rounded down: 3000
    // bytes give 3000 / 1024 = 2, shown as 2K. The total in the label is read back from the state,
    // so its own value is not checked here.
    const auto bytes = ReadServer("res/data1.assetbundle").size() + ReadServer("res/lua.assetbundle").size();
    EXPECT_EQ(state.bytefinish, static_cast<std::int64_t>(bytes));
    EXPECT_EQ(state.prograssText, AssetbundleUpdater::KBSizeToString(static_cast<int>(bytes / 1024)) + "/" +
                                      AssetbundleUpdater::KBSizeToString(state.downloadSize) + "(2/2)");
    EXPECT_EQ(state.progress, 1.0f);
    // The widgets show the same.
    EXPECT_EQ(Widget<engine::Text>("LoadingDesc")->text(), "text20");
    EXPECT_EQ(Widget<engine::Text>("BitPro")->text(), state.prograssText);
    EXPECT_EQ(Widget<engine::Slider>("SliderBar")->value(), 1.0f);
    EXPECT_TRUE(Widget<engine::Slider>("SliderBar")->gameObject()->activeSelf());
    // A publisher build always asks before it downloads.
    EXPECT_EQ(Notices(), std::vector<std::string>{"text15|download " +
                                                  AssetbundleUpdater::KBSizeToString(state.downloadSize) + "?|text4"});
}

// The chain is not started here, so these are the values the screen has straight after Launch.
TEST_F(UpdateFlowTest, TheScreenStartsWithTextOneAndTheBarHidden) {
    PackPackaged(MakeContent("1.0.0", 1));
    Launch();
    EXPECT_EQ(Widget<engine::Text>("LoadingDesc")->text(), "text1");
    EXPECT_EQ(Widget<engine::Text>("BitPro")->text(), "");
    EXPECT_FALSE(Widget<engine::Slider>("SliderBar")->gameObject()->activeSelf());
    EXPECT_EQ(updater->get_resVersionPath(), Persistent("res_version.bytes"));
}

// The server holds changed 1.0.1 bundles, but the list names 1.0.0, the version already packaged.
// The version alone must therefore end the check, before any manifest is compared.
TEST_F(UpdateFlowTest, TheSameResourceVersionStartsTheGameWithoutTouchingTheManifest) {
    PackPackaged(MakeContent("1.0.0", 2));
    PackServer(MakeContent("1.0.1", 2, {0}));
    Publish(UrlList("1.0.0"));
    Launch();
    ASSERT_TRUE(RunChain());

    EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.0"});
    EXPECT_EQ(server->CountOf("/res/AssetBundles"), 0u);
    EXPECT_TRUE(BundleRequests().empty());
    // Listing the folder itself, instead of probing for known names, also catches an unexpected
    // leftover. The iterator does not descend, but a subfolder would appear by its own name.
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(Persistent(""))) files.insert(entry.path().filename().string());
    EXPECT_EQ(files, (std::set<std::string>{"app_version.bytes", "res_version.bytes"}));
    EXPECT_TRUE(Notices().empty());
}

// The list announces 1.0.1 over bundles identical to the packaged ones. The version difference
// gets the manifest fetched, and the comparison then finds nothing to download, so the bundle size
// table is never requested.
TEST_F(UpdateFlowTest, ANewerVersionWithTheSameBundlesStoresTheVersionAndTheManifestOnly) {
    PackPackaged(MakeContent("1.0.0", 2));
    PackServer(MakeContent("1.0.0", 2));
    Publish(UrlList("1.0.1"));
    Launch();
    ASSERT_TRUE(RunChain());

    EXPECT_TRUE(log.Contains("No resources to update..."));
    EXPECT_EQ(server->CountOf("/res/assetbundls_size.bytes"), 0u);
    EXPECT_TRUE(Notices().empty());
    EXPECT_EQ(PersistentText("res_version.bytes"), "1.0.1");
    EXPECT_EQ(PersistentText("AssetBundles"), ReadServer("res/AssetBundles"));
    EXPECT_EQ(updater->get_clientResVersion(), "1.0.1");
    // GameMain reports the version baked into the Lua bundle, and that bundle did not change, so
    // the trace stays at 1.0.0 although the stored version is 1.0.1.
    EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.0"});
}

TEST_F(UpdateFlowTest, ANewerPackageDiscardsWhatTheOldOneDownloaded) {
    // A run of package 1.0.0 updated to resources 1.0.1.
    PackPackaged(MakeContent("1.0.0", 2));
    PackServer(MakeContent("1.0.1", 2, {0}));
    Publish(UrlList("1.0.1"));
    Launch();
    ASSERT_TRUE(RunChain());
    // Without this check the later test that the file is gone could pass on a file that was never
    // there.
    ASSERT_TRUE(fs::exists(Persistent("data0.assetbundle")));

    // Package 1.1.0 ships resources 1.0.0 again; the server has nothing newer.
    ResetForNextRun(true);
    PackPackaged(MakeContent("1.0.0", 2), "1.1.0");
    // The list matches the resource version of the new package, so no download can replace the old
    // files. Their removal has to come from the change of application version, 1.0.0 to 1.1.0.
    Publish(UrlList("1.0.0"));
    Launch();
    ASSERT_TRUE(RunChain());

    EXPECT_FALSE(fs::exists(Persistent("data0.assetbundle")));
    EXPECT_FALSE(fs::exists(Persistent("AssetBundles")));
    EXPECT_EQ(PersistentText("app_version.bytes"), "1.1.0");
    EXPECT_EQ(Trace().back(), "start 1.0.0");
}

TEST_F(UpdateFlowTest, AFixedLoginServerSkipsEveryCheck) {
    PackPackaged(MakeContent("1.0.0", 1));
    // Set before Launch, so the value is in place from the first step of the updater. No list is
    // published, since none may be asked for.
    AssetbundleUpdater::CONST_LOGIN_SERVER = "login.fixed.test:7000";
    Launch();
    updater->StartCheckUpdate();
    ASSERT_TRUE(StepUntil([&] { return updater->get_gameStarted(); }));

    EXPECT_TRUE(log.Contains("StartCheckUpdate"));
    EXPECT_TRUE(server->Requests().empty());
    EXPECT_EQ(URLSetting::get_LOGIN_URL(), "login.fixed.test:7000");
    EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.0"});
}

// The list leaves "ver" at the installed 1.0.0; the 1.1.0 entry for com.example.flow is what makes
// the package new. On a carrier network a second notice, text6, follows the first.
TEST_F(UpdateFlowTest, ANewPackageOpensItsAddressAndNeverStartsTheGame) {
    const struct {
        const char* reachability;
        std::vector<std::string> notices;
    } cases[] = {
        {"ReachableViaLocalAreaNetwork", {"text2|text3|text4"}},
        {"ReachableViaCarrierDataNetwork", {"text2|text3|text4", "text2|text6|text4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reachability);
        ResetForNextRun();
        Configure(c.reachability);
        PackPackaged(MakeContent("1.0.0", 1));
        PackServer(MakeContent("1.0.1", 1, {0}));
        // Both a new package and new resources: only the package road runs.
        Publish(UrlList("1.0.1", R"(, "ver": "1.0.0", "ver_ex": {"com.example.flow": "1.1.0"},
                                   "url": {"com.example.flow": "http://store.test/flow.apk"})"));
        Launch();
        // The end of the chain is not the same as a started game: here it ends after opening the
        // address, with gameStarted still false.
        ASSERT_TRUE(RunChain());

        EXPECT_EQ(engine::Application::openedURLs(), std::vector<std::string>{"http://store.test/flow.apk"});
        EXPECT_EQ(Notices(), c.notices);
        EXPECT_TRUE(Trace().empty());
        EXPECT_FALSE(updater->get_gameStarted());
        EXPECT_EQ(server->CountOf("/res/AssetBundles"), 0u);
    }
}

// Only a value of 1, as number or as text, under the running version selects the _exp list. In the
// third row the 1 belongs to 1.0.1 while 1.0.0 has 0, so the plain list is used; a map that is not
// an object has the same result.
TEST_F(UpdateFlowTest, TheStatusMapChoosesTheList) {
    const struct {
        const char* statusMap;
        const char* listPath;
    } cases[] = {
        {R"({"1.0.0": 1})", "/apk/dranik_android_exp"},
        {R"({"1.0.0": "1"})", "/apk/dranik_android_exp"},
        {R"({"1.0.0": 0, "1.0.1": 1})", "/apk/dranik_android"},
        {R"({"1.0.0": 2})", "/apk/dranik_android"},
        {R"([1])", "/apk/dranik_android"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statusMap);
        ResetForNextRun();
        PackPackaged(MakeContent("1.0.0", 1));
        Publish(UrlList("1.0.0"), c.statusMap);
        // Both lists carry the same text, so the outcome of the run is identical and only the
        // requested path tells which one was chosen.
        ServerFile("apk/dranik_android_exp", UrlList("1.0.0"));
        Launch();
        ASSERT_TRUE(RunChain());

        const auto requests = server->Requests();
        // Stops the case before the indexing below if a request is absent, and also rules out any
        // extra one.
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0], "/apk/dranik_android_verify");
        EXPECT_EQ(requests[1], c.listPath);
        EXPECT_TRUE(Notices().empty());
    }
}

TEST_F(UpdateFlowTest, AnUnreadableListWaitsForTheNoticeBeforeTheNextAttempt) {
    PackPackaged(MakeContent("1.0.0", 1));
    Publish(UrlList("1.0.0"));
    // Both disturbances act once. The status request fails and costs the first notice, the list
    // then arrives as an array and costs the second, and the next attempt reads the real list.
    server->ReplyOnce("/apk/dranik_android", "[\"not\", \"an object\"]");
    server->FaultOnce("/apk/dranik_android_verify", ContentServer::Fault::Fail);
    Launch();
    ASSERT_TRUE(RunChain());

    EXPECT_EQ(log.Count("Get url list for args  with err : Deserialize url list null!"), 1u);
    // One notice for the failed status request, one for the list that did not read.
    EXPECT_EQ(Notices(), (std::vector<std::string>{"|text21|text4", "|text21|text4"}));
    // One request got the array and one the real list; a third would mean an attempt that no
    // notice accounts for.
    EXPECT_EQ(server->CountOf("/apk/dranik_android"), 2u);
    EXPECT_EQ(URLSetting::get_LOGIN_URL(), "login.test");
    EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.0"});
}

TEST_F(UpdateFlowTest, AnInternalBuildReadsItsServerFromThePackagedFileAndAlwaysCompares) {
    PackPackaged(MakeContent("1.0.0", 2));
    Content changed = MakeContent("1.0.0", 2);
    // Changes the bundle's content while the version stays 1.0.0, so only a comparison of the
    // manifests can discover it.
    changed.files["Data1/item.bytes"] += " changed on the local server";
    PackServer(changed, "local/AssetBundles");
    // Written after packing, into the packaged folder, and before Launch. The updater appends to
    // this base: "local/" becomes "local/AssetBundles/" for resources and "local/amberLoft.apk"
    // for the package.
    WriteText(dir.path() / "packaged/AssetBundles/AssetBundleServerUrl.txt", server->Base() + "local/");
    Launch("");
    ASSERT_TRUE(RunChain());

    EXPECT_EQ(URLSetting::get_SERVER_RESOURCE_URL(), server->Base() + "local/AssetBundles/");
    EXPECT_EQ(URLSetting::get_APP_DOWNLOAD_URL(), server->Base() + "local/amberLoft.apk");
    EXPECT_EQ(URLSetting::get_SERVER_RES_VERSION(), "1.0.0");
    EXPECT_FALSE(updater->get_needDownloadGame());
    // The same resource version is still compared; the changed bundle comes without a prompt
    // (an internal build asks only from UPDATE_SIZE_LIMIT on).
    EXPECT_TRUE(updater->get_needUpdateGame());
    EXPECT_EQ(server->CountOf("/local/AssetBundles/data1.assetbundle"), 1u);
    EXPECT_TRUE(Notices().empty());
    EXPECT_EQ(PersistentText("data1.assetbundle"), ReadServer("local/AssetBundles/data1.assetbundle"));
}

TEST_F(UpdateFlowTest, TheSizePromptOfAnInternalBuildFollowsTheLimitAndTheNetwork) {
    // A limit above the download size suppresses the prompt even on a carrier network, and a limit
    // of 1 brings it up on a local one. Zero does not mean "from zero on": it leaves the choice to
    // the network, so the last two rows differ only in reachability.
    const struct {
        int limit;
        const char* reachability;
        bool prompt;
    } cases[] = {
        {5242880, "ReachableViaCarrierDataNetwork", false},
        {1, "ReachableViaLocalAreaNetwork", true},
        {0, "ReachableViaLocalAreaNetwork", false},
        {0, "ReachableViaCarrierDataNetwork", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.limit) + " " + c.reachability);
        ResetForNextRun();
        Configure(c.reachability);
        AssetbundleUpdater::UPDATE_SIZE_LIMIT = c.limit;
        PackPackaged(MakeContent("1.0.0", 1));
        PackServer(MakeContent("1.0.1", 1, {0}), "local/AssetBundles");
        WriteText(dir.path() / "packaged/AssetBundles/AssetBundleServerUrl.txt", server->Base() + "local/");
        Launch("");
        ASSERT_TRUE(RunChain());

        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test; the size after the prefix varies. The emptiness check must come first, as
        // it guards the index.
        const bool prompted = !Notices().empty() && Notices()[0].rfind("text15|download ", 0) == 0;
        EXPECT_EQ(prompted, c.prompt);
        EXPECT_EQ(Trace().back(), "start 1.0.1");
    }
}

TEST_F(UpdateFlowTest, LuaReachesTheUpdaterAndItsHookSlots) {
    PackPackaged(MakeContent("1.0.0", 1));
    Launch();
    XLuaManager* lua = XLuaManager::Instance();
    // Fills the property that the Lua code below reads as
    // XLuaManager.Instance.GetAssetbundleUpdater.
    lua->set_GetAssetbundleUpdater(engine::Ref<engine::Component>(updater));
    // Evaluates an expression and returns its value as text. That is why statements are wrapped in
    // a function called on the spot, and why results are compared with "true".
    auto eval = [&](const std::string& e) { return testsupport::EvalLua(lua->GetLuaEnv(), e); };

    // A hook stands in for an operation of the updater.
    EXPECT_EQ(eval(R"((function()
        native.hotfix(native.AssetbundleUpdater, 'KBSizeToString', function(kb) return 'hooked ' .. kb end)
        return true end)())"),
              "true");
    // The call comes from C++, so the hook replaces the operation for native callers too, not just
    // for Lua. Passing nil afterwards restores the native result.
    EXPECT_EQ(AssetbundleUpdater::KBSizeToString(3), "hooked 3");
    EXPECT_EQ(eval("(function() native.hotfix(native.AssetbundleUpdater, 'KBSizeToString', nil) return true end)()"),
              "true");
    EXPECT_EQ(AssetbundleUpdater::KBSizeToString(3), "3K");

    // DestroySelf removes the launch screen half a second of game time later.
    ASSERT_EQ(eval("(function() native.XLuaManager.Instance.GetAssetbundleUpdater:DestroySelf() return true end)()"),
              "true");
    // The object must outlive 450 frames and be gone by 550, so half a second has to fall between
    // them: at 1 ms a frame that is 0.45 s and 0.55 s. A change of the frame step needs new
    // counts.
    for (int i = 0; i < 450; ++i) Step();
    EXPECT_NE(engine::GameObject::Find("UILaunch"), nullptr);
    for (int i = 0; i < 100; ++i) Step();
    EXPECT_EQ(engine::GameObject::Find("UILaunch"), nullptr);
}

}  // namespace
}  // namespace updateflow
