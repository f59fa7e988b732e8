// The road of a changed bundle, end to end over the pack tool's output: the packaged build is
// loaded, the server's manifest and a changed Lua bundle come from a resource server on
// 127.0.0.1, the bundle and manifest are stored in the persistent folder, and after Cleanup and
// Initialize the manager serves the new scripts. Also the hook slots of one class and a Lua hook.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "binding/HookSlot.h"
#include "binding/LuaEnv.h"
#include "bundles/AssetBundleAsyncLoader.h"
#include "bundles/AssetBundleUtility.h"
#include "bundles/Manifest.h"
#include "bundles/ResourceWebRequester.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/TextAsset.h"
#include "tests/bundles/BundleFixture.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tools/pack/PackTool.h"
#include "util/GameUtility.h"
#include "util/URLSetting.h"

namespace fs = std::filesystem;

namespace bundletest {
namespace {

using AssetBundles::AssetBundleUtility;
using AssetBundles::Manifest;

// Packs a small project twice, once as the installed build and once, after an edit, as the
// server's newer version, then drives the bundle manager from the first to the second. Download
// fetches one file over HTTP, the test compares manifests, stores what changed and restarts the
// manager, and MainScript reports which script text is being served before and after. The
// remaining tests cover a failed download, the hook slot names of the bundle classes, and Lua
// functions standing in for two of their operations.
void Pack(const std::string& project, const std::string& packaged, const std::string& server,
          const std::string& version) {
    tools::PackOptions o;
    o.projectDir = project;
    o.packagedDir = packaged;
    o.serverDir = server;
    o.version = version;
    tools::PackSummary summary;
    std::string error;
    ASSERT_TRUE(tools::PackTool::Pack(o, summary, error)) << error;
}

// Parent folders are made first because ofstream does not create them. An existing file is
// replaced, which is how SetUp turns v1 into v2. The temporary stream closes at the end of the
// statement, so the text is on disk before the next Pack reads it.
void WriteProjectFile(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class UpdateRoadTest : public BundleTest {
protected:
    // The order matters: the packaged build must be made while Main.lua still says v1, and the
    // server build after it says v2. Nothing else in the project changes between the two, so the
    // Lua bundle is the one expected to differ.
    void SetUp() override {
        BundleTest::SetUp();
        const std::string pkg = dir / "project/Assets/AssetsPackage/";
        WriteProjectFile(pkg + "Lua/Main.lua.bytes", "return 'v1'");
        WriteProjectFile(pkg + "Lua/Util/Helper.lua.bytes", "return {}");
        WriteProjectFile(pkg + "Config/Table.bytes", "table");
        Pack(dir / "project", dir / "packaged", "", "1.0.0");
        WriteProjectFile(pkg + "Lua/Main.lua.bytes", "return 'v2'");
        Pack(dir / "project", "", dir / "server", "1.0.1");

        ASSERT_TRUE(server_.Mount(dir / "server"));
        ASSERT_TRUE(server_.Start());
        // The base address ends in a slash because file names are appended to it directly, as the
        // get_url check in the first test shows.
        URLSetting::set_SERVER_RESOURCE_URL(server_.Url("/"));
    }
    void TearDown() override {
        server_.Stop();
        BundleTest::TearDown();
    }

    // Returns the text of Main.lua as the manager serves it now. The bundle is marked resident
    // before it is loaded, and the asset is read from the cache after the loader has been
    // disposed. The two bracketed results tell a path missing from the map apart from an asset
    // that is absent or not a TextAsset.
    std::string MainScript() {
        auto* m = Manager();
        m->SetAssetBundleResident("lua.assetbundle", true);
        auto loader = m->LoadAssetBundleAsync("lua.assetbundle");
        EXPECT_TRUE(StepUntil([&] { return loader->IsDone(); }));
        loader->Dispose();
        std::string bundle, asset;
        if (!m->MapAssetPath("Lua/Main.lua.bytes", bundle, asset)) return "<unmapped>";
        auto text = std::dynamic_pointer_cast<engine::TextAsset>(m->GetAssetCache(asset));
        return text ? text->text() : "<none>";
    }

    // Steps frames until the request is done, whether it succeeded or failed. The caller must
    // check get_error and dispose the request.
    AssetBundles::AssetBundleManager::Requester Download(const std::string& name) {
        auto request = Manager()->DownloadAssetBundleAsync(name);
        EXPECT_NE(request, nullptr);
        float last = 0;
        // The lambda runs at every poll, so it also checks that progress never falls from one poll
        // to the next.
        EXPECT_TRUE(StepUntil([&] {
            const float p = request->Progress();
            EXPECT_GE(p, last);
            last = p;
            return request->IsDone();
        }));
        // Progress must end at 1 for a failed request too, since the missing-file test comes
        // through here.
        EXPECT_EQ(request->Progress(), 1.0f);
        return request;
    }

    testsupport::LoopbackHttpServer server_;
};

TEST_F(UpdateRoadTest, ChangedLuaBundleIsDownloadedStoredAndServedAfterReinitialise) {
    InitializeManager();
    EXPECT_EQ(MainScript(), "return 'v1'");

    auto manifestRequest = Download("AssetBundles");
    ASSERT_EQ(manifestRequest->get_error(), std::nullopt);
    EXPECT_EQ(manifestRequest->get_url(), *URLSetting::get_SERVER_RESOURCE_URL() + "AssetBundles");
    // The manifest is read from the bundle and given the raw bytes while the request still holds
    // them; both are let go only afterwards.
    auto host = std::make_shared<Manifest>();
    auto bundle = manifestRequest->get_assetbundle();
    host->LoadFromAssetbundle(bundle);
    host->SaveBytes(manifestRequest->get_bytes());
    bundle->Unload(false);
    manifestRequest->Dispose();

    // Called on the running manifest with the server's as argument, this lists the bundles to
    // fetch. The untouched Config bundle must not appear.
    const auto changed = Manager()->get_curManifest()->CompareTo(host);
    ASSERT_EQ(changed, std::vector<std::string>{"lua.assetbundle"});
    auto lua = Download("lua.assetbundle");
    ASSERT_EQ(lua->get_error(), std::nullopt);
    // The downloaded bytes must hash to the value the server's manifest lists for the bundle, and
    // this is checked before they are stored.
    EXPECT_EQ(engine::Hash128::Compute(lua->get_bytes()), host->GetAssetBundleHash("lua.assetbundle"));
    ASSERT_TRUE(
        GameUtility::SafeWriteAllBytes(AssetBundleUtility::GetPersistentDataPath("lua.assetbundle"), lua->get_bytes()));
    lua->Dispose();
    // The manifest is saved after the bundle, so the stored manifest does not announce a Lua
    // bundle that has yet to be written.
    host->SaveToDiskCahce();

    auto* m = Manager();
    // Cleanup is a coroutine and advances only as frames are stepped, so it has to finish before
    // the manager is initialised again.
    auto cleanup = m->StartCoroutine(m->Cleanup());
    ASSERT_TRUE(StepUntil([&] { return cleanup.IsDone(); }));
    InitializeManager();
    // No differences means the manager now runs on the server's manifest and not the packaged one.
    EXPECT_TRUE(m->get_curManifest()->CompareTo(host).empty());
    EXPECT_EQ(MainScript(), "return 'v2'");
}

TEST_F(UpdateRoadTest, MissingServerFileFinishesWithItsError) {
    auto request = Download("nothing.assetbundle");
    ASSERT_TRUE(request->get_error().has_value());
    EXPECT_TRUE(log.Contains(*request->get_error()));
    request->Dispose();
}

TEST(BundleHooks, SlotNamesOfTheRequesterFollowItsOperations) {
    // The vectors are compared element by element, so order counts as well as spelling. Adding,
    // renaming or moving an operation in the class's hook table means changing this list.
    const std::vector<std::string> expected = {
        "_c__Hotfix0_ctor",
        "__Hotfix0_Get",
        "__Hotfix0_Recycle",
        "__Hotfix0_Init",
        "__Hotfix0_Start",
        "__Hotfix0_Update",
        "__Hotfix0_IsDone",
        "__Hotfix0_Progress",
        "__Hotfix0_get_Sequence",
        "__Hotfix0_get_noCache",
        "__Hotfix0_set_noCache",
        "__Hotfix0_get_assetbundleName",
        "__Hotfix0_set_assetbundleName",
        "__Hotfix0_get_url",
        "__Hotfix0_set_url",
        "__Hotfix0_get_assetbundle",
        "__Hotfix0_get_bytes",
        "__Hotfix0_get_text",
        "__Hotfix0_get_error",
        "__Hotfix0_Dispose",
        "__Hotfix0_ResetPool",
        "__Hotfix0_SetTransferLimits",
        "__Hotfix0_SetFloorRate",
        "__Hotfix0_SetBodyFile",
        "__Hotfix0_get_bodySize",
        "__Hotfix0_get_bodyHash",
    };
    EXPECT_EQ(binding::HookRegistry::SlotNames("AssetBundles.ResourceWebRequester"), expected);
    for (const char* cls :
         {"AssetBundles.AssetBundleManager", "AssetBundles.AssetAsyncLoader", "AssetBundles.AssetBundleAsyncLoader",
          "AssetBundles.AssetsPathMapping", "AssetBundles.Manifest", "AssetBundles.AssetBundleUtility"}) {
        EXPECT_TRUE(binding::HookRegistry::HasClass(cls)) << cls;
    }
    const auto loader = binding::HookRegistry::SlotNames("AssetBundles.AssetAsyncLoader");
    // The digit is the overload's index, counted from 0, so this name stands for the second Init.
    EXPECT_EQ(std::count(loader.begin(), loader.end(), "__Hotfix1_Init"), 1);
}

// Derives from BundleTest directly, so the hook test does without the packing and the server.
class HookedManagerTest : public BundleTest {};

TEST_F(HookedManagerTest, LuaReplacesAMappingAndAPathRule) {
    binding::LuaEnv env;
    std::string err;
    ASSERT_TRUE(env.DoString(R"(
        native.hotfix("AssetBundles.AssetBundleManager", "MapAssetPath", function(self, path)
            if path == "Lua/X.lua.bytes" then return { "lua.assetbundle", path } end
        end)
        native.hotfix("AssetBundles.AssetBundleUtility", "GetPersistentDataPath", function(path)
            return "/hooked/" .. path
        end))",
                             "hotfix", &err))
        << err;
    // The outputs start with a stale text so that the checks can tell written values from
    // untouched ones. The hook's two-element table fills bundle and asset and makes the call
    // return true; for Y the hook returns nothing, so the call returns false and bundle is
    // emptied.
    std::string bundle = "stale", asset = "stale";
    EXPECT_TRUE(Manager()->MapAssetPath("Lua/X.lua.bytes", bundle, asset));
    EXPECT_EQ(bundle, "lua.assetbundle");
    EXPECT_EQ(asset, "Lua/X.lua.bytes");
    EXPECT_FALSE(Manager()->MapAssetPath("Lua/Y.lua.bytes", bundle, asset));
    EXPECT_EQ(bundle, "");
    EXPECT_EQ(AssetBundleUtility::GetPersistentFilePath("a"), "file:///hooked/a");

    ASSERT_TRUE(env.DoString(R"(native.hotfix("AssetBundles.AssetBundleUtility", "GetPersistentDataPath", nil))",
                             "clear", &err))
        << err;
    EXPECT_EQ(AssetBundleUtility::GetPersistentFilePath("a"), "file://" + Persistent("a"));
    // The slots belong to the process and not to this test, and the MapAssetPath hook is still
    // set. Clearing them keeps it from reaching later tests.
    binding::HookRegistry::ClearAll();
}

}  // namespace
}  // namespace bundletest
