// The bundle manager and its loaders over real bundle files in temporary packaged and persistent
// folders, stepped frame by frame: initialisation, dependencies and reference counts, residency,
// the delayed release, the five-at-a-time queue, the persistent-over-packaged rule, the asset
// cache, loader pools, bad files, plain fetches and cleanup.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bundles/AssetAsyncLoader.h"
#include "bundles/AssetBundleAsyncLoader.h"
#include "bundles/AssetBundleManager.h"
#include "bundles/BundleScriptSource.h"
#include "bundles/Manifest.h"
#include "bundles/ResourceWebRequester.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/TextAsset.h"
#include "tests/bundles/BundleFixture.h"

namespace fs = std::filesystem;

namespace bundletest {
namespace {

using AssetBundles::AssetAsyncLoader;
using AssetBundles::AssetBundleAsyncLoader;
using AssetBundles::ResourceWebRequester;

// Ten bundles, built once and shared by the tests. The atlas is a dependency of ui and ui/hud, and
// models/shared of hero, knight and ui/hud, which gives the reference count tests something to
// share. The folder part of a name matters too: it decides whether Initialize makes the bundle
// resident. Changing an entry changes counts that several tests spell out.
const std::vector<BundleSpec>& Game() {
    static const std::vector<BundleSpec> specs = {
        {"lua.assetbundle", {{"Lua/Main.lua.bytes", "return 1"}, {"Lua/Util/Helper.lua.bytes", "return 2"}}, {}},
        {"ui/atlas.assetbundle", {{"UI/Atlas.bytes", "atlas"}}, {}},
        {"ui.assetbundle", {{"UI/Main.bytes", "ui"}, {"UI/Other.bytes", "other"}}, {"ui/atlas.assetbundle"}},
        {"models/shared.assetbundle", {{"Models/Shared.bytes", "shared"}}, {}},
        {"models/hero.assetbundle", {{"Models/Hero.bytes", "hero"}}, {"models/shared.assetbundle"}},
        {"modelsrole/knight.assetbundle", {{"Roles/Knight.bytes", "knight"}}, {"models/shared.assetbundle"}},
        {"ui/hud.assetbundle", {{"UI/Hud.bytes", "hud"}}, {"ui/atlas.assetbundle", "models/shared.assetbundle"}},
        {"audio/music.assetbundle", {{"Audio/Theme.bytes", "theme"}}, {}},
        {"audio/effects.assetbundle", {{"Audio/Click.bytes", "click"}}, {}},
        {"battlescene/field.assetbundle", {{"Battle/Field.bytes", "field"}}, {}},
    };
    return specs;
}

std::string TextOf(const std::shared_ptr<engine::Object>& asset) {
    auto text = std::dynamic_pointer_cast<engine::TextAsset>(asset);
    return text ? text->text() : std::string("<none>");
}

class BundleManagerTest : public BundleTest {
protected:
    void SetUp() override {
        BundleTest::SetUp();
        // The files have to be written before Initialize reads the manifest and map. Clearing the
        // log afterwards lets a test check for errors without seeing messages from the set-up.
        WriteSet(Game());
        InitializeManager();
        log.Clear();
    }
    // Returns the loader even when the wait times out, since EXPECT doesn't stop the test. The
    // caller has to Dispose it to hand it back to the pool.
    std::shared_ptr<AssetBundleAsyncLoader> LoadBundle(const std::string& name) {
        auto loader = Manager()->LoadAssetBundleAsync(name);
        EXPECT_TRUE(StepUntil([&] { return loader->IsDone(); })) << name;
        return loader;
    }
};

TEST_F(BundleManagerTest, InitializeReadsManifestAndMapAndMarksResidents) {
    auto* m = Manager();
    EXPECT_EQ(m->get_curManifest()->get_Length(), 10);
    std::string bundle, asset;
    EXPECT_TRUE(m->MapAssetPath("Lua/Util/Helper.lua.bytes", bundle, asset));
    EXPECT_EQ(bundle, "lua.assetbundle");
    EXPECT_EQ(asset, "Lua/Util/Helper.lua.bytes");
    for (const BundleSpec& spec : Game()) {
        // The match is on a substring with its slash. "modelsrole/knight.assetbundle" doesn't
        // contain "models/", as an r follows "models", so it needs a clause of its own.
        const bool excluded =
            spec.name.find("models/") != std::string::npos || spec.name.find("modelsrole/") != std::string::npos ||
            spec.name.find("audio/") != std::string::npos || spec.name.find("battlescene/") != std::string::npos;
        // Being resident is a mark and not a load: after Initialize the marks are set while no
        // bundle of the set is loaded yet.
        EXPECT_EQ(m->IsAssetBundleResident(spec.name), !excluded) << spec.name;
        EXPECT_FALSE(m->IsAssetBundleLoaded(spec.name)) << spec.name;
    }
    // The manifest and map fetches were plain fetches: handed back, nothing cached.
    EXPECT_FALSE(m->IsAssetBundleLoaded("AssetBundles"));
    EXPECT_FALSE(m->get_IsProsessRunning());
    // SetUp emptied this pool, so the two idle requesters are the ones Initialize used.
    EXPECT_EQ(ResourceWebRequester::PoolSize(), 2u);
}

TEST_F(BundleManagerTest, TwoLoadsOfOneBundleMakeOneFetchAndReleaseItAfterTheDelay) {
    auto* m = Manager();
    const std::string name = "models/shared.assetbundle";
    auto a = m->LoadAssetBundleAsync(name);
    auto b = m->LoadAssetBundleAsync(name);
    // The second load joins the fetch that the first one queued, so one request stands for both
    // loaders.
    EXPECT_EQ(m->QueuedRequestCount(), 1u);
    EXPECT_EQ(m->GetReferenceCount(name), 3);  // the fetch and two loads
    // The EXPECT inside the condition runs on every frame, so the two loaders have to finish in
    // the same frame, not merely both in the end.
    ASSERT_TRUE(StepUntil([&] {
        EXPECT_EQ(a->IsDone(), b->IsDone());
        return a->IsDone();
    }));
    // The references are given back when the work completes. The loaders are disposed much further
    // down, and the count is zero already.
    EXPECT_EQ(m->GetReferenceCount(name), 0);
    ASSERT_NE(a->assetbundle, nullptr);
    EXPECT_EQ(a->assetbundle, b->assetbundle);
    EXPECT_TRUE(m->IsAssetBundleLoaded(name));
    // This bundle isn't resident, so a count of zero starts the delayed release. After 0.05 s it
    // must still be there, and after 0.05 + 0.06 = 0.11 s it must be gone. The waiting loop above
    // uses frames of 0.001 s so that it doesn't use up the delay itself.
    Step(0.05);
    EXPECT_TRUE(m->IsAssetBundleLoaded(name));
    Step(0.06);
    EXPECT_FALSE(m->IsAssetBundleLoaded(name));
    EXPECT_TRUE(log.Contains("unload res name [ models/shared.assetbundle ]"));
    // Released keeping loaded objects: the cached asset lives on.
    EXPECT_EQ(TextOf(m->GetAssetCache("Models/Shared.bytes")), "shared");
    a->Dispose();
    b->Dispose();
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(BundleManagerTest, ResidentBundleStaysAndIsReleasedOnlyWhenUnused) {
    auto* m = Manager();
    LoadBundle("lua.assetbundle")->Dispose();
    EXPECT_EQ(m->GetReferenceCount("lua.assetbundle"), 0);
    // 0.2 s is well past the delay that releases a bundle in the test above, so it is the resident
    // mark that keeps this one loaded.
    Step(0.2);
    EXPECT_TRUE(m->IsAssetBundleLoaded("lua.assetbundle"));

    auto again = m->LoadAssetBundleAsync("lua.assetbundle");
    // No frame has been stepped since the load was asked for, so its reference is still held. The
    // release is refused with false and the bundle stays in the cache.
    EXPECT_FALSE(m->UnloadUnusedAssetBundle("lua.assetbundle"));
    EXPECT_TRUE(m->IsAssetBundleLoaded("lua.assetbundle"));
    ASSERT_TRUE(StepUntil([&] { return again->IsDone(); }));
    again->Dispose();
    EXPECT_TRUE(m->UnloadUnusedAssetBundle("lua.assetbundle"));
    EXPECT_FALSE(m->IsAssetBundleLoaded("lua.assetbundle"));
    EXPECT_TRUE(log.Errors().empty());
    // Asking to release a bundle nobody made resident reports the broken rule.
    m->UnloadUnusedAssetBundle("audio/music.assetbundle");
    EXPECT_TRUE(log.Contains("Only resident abs can exist with ref count 0 !!!"));
}

TEST_F(BundleManagerTest, SharedDependencyKeepsOneReferencePerBundleLoad) {
    auto* m = Manager();
    const std::string shared = "models/shared.assetbundle";
    // Initialize leaves these two names out of the resident set. Without the marks, both would be
    // released during the 0.2 s step below and would take their references on the shared bundle
    // with them.
    m->SetAssetBundleResident("models/hero.assetbundle", true);
    m->SetAssetBundleResident("modelsrole/knight.assetbundle", true);
    auto hero = m->LoadAssetBundleAsync("models/hero.assetbundle");
    auto knight = m->LoadAssetBundleAsync("modelsrole/knight.assetbundle");
    ASSERT_TRUE(StepUntil([&] { return hero->IsDone() && knight->IsDone(); }));
    Step(0.2);
    // One reference for hero and one for knight. The shared bundle isn't resident, so these two
    // are what keeps it loaded.
    EXPECT_EQ(m->GetReferenceCount(shared), 2);
    EXPECT_TRUE(m->IsAssetBundleLoaded(shared));

    // The count goes 2, 1, 0 as the two bundles that depend on it are released. No frame is
    // stepped in between, so the shared bundle goes at once with its last reference and doesn't
    // wait for the delay.
    EXPECT_TRUE(m->UnloadUnusedAssetBundle("models/hero.assetbundle"));
    EXPECT_EQ(m->GetReferenceCount(shared), 1);
    EXPECT_TRUE(m->IsAssetBundleLoaded(shared));
    EXPECT_TRUE(m->UnloadUnusedAssetBundle("modelsrole/knight.assetbundle"));
    EXPECT_EQ(m->GetReferenceCount(shared), 0);
    EXPECT_FALSE(m->IsAssetBundleLoaded(shared));
    hero->Dispose();
    knight->Dispose();
}

TEST_F(BundleManagerTest, ReleasingABundleGivesBackTheDependencyReferencesOfEveryLoad) {
    auto* m = Manager();
    const std::string shared = "models/shared.assetbundle";
    m->SetAssetBundleResident("models/hero.assetbundle", true);
    auto first = m->LoadAssetBundleAsync("models/hero.assetbundle");
    auto second = m->LoadAssetBundleAsync("models/hero.assetbundle");
    ASSERT_TRUE(StepUntil([&] { return first->IsDone() && second->IsDone(); }));
    // Both loads asked for the same bundle, and each took its own reference on the dependency: 2
    // loads of 1 dependency make 2. A single release of hero must give both back, otherwise the
    // shared bundle would stay at 1 with nobody left to free it.
    EXPECT_EQ(m->GetReferenceCount(shared), 2);
    EXPECT_TRUE(m->UnloadUnusedAssetBundle("models/hero.assetbundle"));
    EXPECT_EQ(m->GetReferenceCount(shared), 0);
    EXPECT_FALSE(m->IsAssetBundleLoaded(shared));
    // A second release of the gone bundle takes nothing from anyone else.
    auto other = LoadBundle("modelsrole/knight.assetbundle");
    // The mark has to be set before any long step, because a knight bundle that isn't resident
    // would be released after the delay and bring the count below to 0.
    m->SetAssetBundleResident("modelsrole/knight.assetbundle", true);
    // Releasing a bundle that is already gone still returns true. The one reference left on the
    // shared bundle belongs to knight, so taking another for hero would unload it while knight
    // still needs it.
    EXPECT_TRUE(m->UnloadUnusedAssetBundle("models/hero.assetbundle"));
    EXPECT_EQ(m->GetReferenceCount(shared), 1);
}

TEST_F(BundleManagerTest, AtMostFiveFetchesRunAndAFreedSlotIsFilledInTheSamePass) {
    auto* m = Manager();
    // None of these six has a dependency, so six loads make exactly six fetches and the numbers
    // below need no allowance for extra ones.
    const char* names[] = {"lua.assetbundle",         "ui/atlas.assetbundle",      "models/shared.assetbundle",
                           "audio/music.assetbundle", "audio/effects.assetbundle", "battlescene/field.assetbundle"};
    std::vector<std::shared_ptr<AssetBundleAsyncLoader>> loaders;
    for (const char* name : names) loaders.push_back(m->LoadAssetBundleAsync(name));
    EXPECT_EQ(m->QueuedRequestCount(), 6u);
    EXPECT_EQ(m->RunningRequestCount(), 0u);
    // Loading only queues the fetches, and the first frame starts them: five run and the sixth
    // waits.
    Step();
    EXPECT_EQ(m->RunningRequestCount(), 5u);
    EXPECT_EQ(m->QueuedRequestCount(), 1u);
    // The last name in the list is the one still queued. Its requester exists already and reports
    // zero progress until it is started.
    EXPECT_EQ(m->GetAssetBundleAsyncCreater("battlescene/field.assetbundle")->Progress(), 0.0f);
    ASSERT_TRUE(StepUntil([&] {
        // While the sixth fetch is still queued, five must be running after every frame. If a
        // finished fetch left its slot open until the next frame, this would read 4.
        if (m->QueuedRequestCount() > 0) {
            EXPECT_EQ(m->RunningRequestCount(), 5u);
        }
        return m->RunningRequestCount() == 0 && m->QueuedRequestCount() == 0;
    }));
    // The end of the fetches isn't the end of the work. The loaders are checked once the manager
    // reports that nothing is being processed any more.
    ASSERT_TRUE(StepUntil([&] { return !m->get_IsProsessRunning(); }));
    for (auto& loader : loaders) {
        EXPECT_TRUE(loader->IsDone());
        EXPECT_NE(loader->assetbundle, nullptr);
        loader->Dispose();
    }
}

// Uses the plain fixture, without a bundle set or Initialize, so that the queue holds nothing but
// the test's own request.
class QueueTest : public BundleTest {};

TEST_F(QueueTest, QueuedRequestsAloneAreNotProcessing) {
    auto* m = Manager();
    // No such file has been written. That doesn't matter here, since the test looks at the
    // manager's state and not at the result of the fetch.
    auto requester = m->RequestAssetFileAsync("app_version.bytes");
    ASSERT_NE(requester, nullptr);
    EXPECT_EQ(m->QueuedRequestCount(), 1u);
    EXPECT_FALSE(m->get_IsProsessRunning());
    // The frame moves the request from the queue to the running ones, and that turns the
    // processing flag on.
    Step();
    EXPECT_TRUE(m->get_IsProsessRunning());
}

TEST_F(BundleManagerTest, PersistentCopyWinsOverThePackagedOne) {
    // The new copy is written after Initialize, so the choice between the folders has to be made
    // when the bundle is fetched. The packaged file still holds "theme", which tells the two
    // apart.
    WriteFile(Persistent("audio/music.assetbundle"),
              BuildBundle({"audio/music.assetbundle", {{"Audio/Theme.bytes", "theme v2"}}, {}}));
    auto loader = Manager()->LoadAssetAsync("Audio/Theme.bytes", "TextAsset");
    ASSERT_NE(loader, nullptr);
    ASSERT_TRUE(StepUntil([&] { return loader->IsDone(); }));
    EXPECT_EQ(TextOf(loader->asset), "theme v2");
    loader->Dispose();
}

TEST_F(BundleManagerTest, AssetLoadsThroughTheMapAndTheAssetCache) {
    auto* m = Manager();
    // A path that isn't in the map gives a null loader and logs one error, so callers have to
    // check the result before using it.
    EXPECT_EQ(m->LoadAssetAsync("UI/Nothing.bytes"), nullptr);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"No assetbundle at asset path :UI/Nothing.bytes"});

    auto loader = m->LoadAssetAsync("UI/Main.bytes", "TextAsset");
    EXPECT_EQ(loader->get_AssetName(), "UI/Main.bytes");
    EXPECT_FALSE(loader->IsDone());
    ASSERT_TRUE(StepUntil([&] { return loader->IsDone(); }));
    EXPECT_EQ(TextOf(loader->asset), "ui");
    // Every asset of the bundle was cached in one go, and its dependency came along.
    EXPECT_EQ(TextOf(m->GetAssetCache("UI/Other.bytes")), "other");
    EXPECT_TRUE(m->IsAssetBundleLoaded("ui/atlas.assetbundle"));
    // The bundle loader went back to its pool.
    EXPECT_EQ(AssetBundleAsyncLoader::PoolSize(), 1u);
    loader->Dispose();
    EXPECT_EQ(loader->asset, nullptr);

    // Taken as a baseline: an asset that is in the cache needs no bundle loader, so this number
    // must not change below.
    const std::size_t bundleLoaders = AssetBundleAsyncLoader::PoolSize();
    auto cached = m->LoadAssetAsync("UI/Other.bytes");
    // Both pointers now name the same object, so from here on the old loader variable must not be
    // used as if it were a separate load.
    EXPECT_EQ(cached.get(), loader.get());  // the pooled asset loader again
    // With the asset cached, the loader is done as soon as it is returned, before any frame. The
    // extra Update below must leave its result alone.
    EXPECT_TRUE(cached->IsDone());
    EXPECT_EQ(cached->Progress(), 1.0f);
    cached->Update();
    EXPECT_EQ(TextOf(cached->asset), "other");
    EXPECT_EQ(m->QueuedRequestCount(), 0u);
    EXPECT_EQ(AssetBundleAsyncLoader::PoolSize(), bundleLoaders);
    cached->Dispose();
}

TEST_F(BundleManagerTest, ScriptsAreReadFromTheCachedLuaBundleOnly) {
    using AssetBundles::BundleScriptSource;
    EXPECT_EQ(BundleScriptSource::MapAssetPath("Lua/Util/Helper.lua.bytes"), "Lua/Util/Helper.lua.bytes");
    EXPECT_EQ(BundleScriptSource::MapAssetPath("Lua/Missing.lua.bytes"), std::nullopt);
    // Before the Lua bundle is loaded nothing is cached, and reading loads nothing.
    EXPECT_EQ(BundleScriptSource::GetTextAsset("Lua/Util/Helper.lua.bytes"), std::nullopt);
    EXPECT_EQ(Manager()->QueuedRequestCount(), 0u);
    Manager()->SetAssetBundleResident("lua.assetbundle", true);
    LoadBundle("lua.assetbundle")->Dispose();
    EXPECT_EQ(BundleScriptSource::GetTextAsset("Lua/Util/Helper.lua.bytes"), "return 2");
    EXPECT_EQ(BundleScriptSource::GetTextAsset("Lua/Main.lua.bytes"), "return 1");
    // A cached object that isn't a TextAsset counts as no script and gives nullopt.
    Manager()->AddAssetCache("Lua/NotText.lua.bytes", std::make_shared<engine::Object>());
    EXPECT_EQ(BundleScriptSource::GetTextAsset("Lua/NotText.lua.bytes"), std::nullopt);
}

TEST_F(BundleManagerTest, LoaderPoolsKeepTheirNumbers) {
    auto* m = Manager();
    auto loader = m->LoadAssetAsync("Roles/Knight.bytes");
    // Each loader type numbers its own objects, so this asset loader and the bundle loader behind
    // it are both number 1.
    EXPECT_EQ(loader->get_Sequence(), 1);
    ASSERT_TRUE(StepUntil([&] { return loader->IsDone(); }));
    ASSERT_EQ(AssetBundleAsyncLoader::PoolSize(), 1u);
    // The idle bundle loader comes back with its old number. The pool is then empty, so the next
    // Get makes a new object with number 2. A number belongs to the object and not to the load it
    // serves.
    auto bundleLoader = AssetBundleAsyncLoader::Get();
    EXPECT_EQ(bundleLoader->get_Sequence(), 1);
    EXPECT_EQ(AssetBundleAsyncLoader::Get()->get_Sequence(), 2);
    loader->Dispose();
    auto next = AssetAsyncLoader::Get();
    EXPECT_EQ(next.get(), loader.get());
    EXPECT_EQ(next->get_Sequence(), 1);
    EXPECT_EQ(AssetAsyncLoader::Get()->get_Sequence(), 2);
}

TEST_F(BundleManagerTest, BundleLoaderWaitsAndReportsProgress) {
    auto* m = Manager();
    LoadBundle("ui/atlas.assetbundle")->Dispose();

    // Everything cached already: done at the first Update, not before.
    auto cachedLoader = AssetBundleAsyncLoader::Get();
    // This loader comes straight from the pool and isn't started through the manager. No frame is
    // stepped from here on, so the Update calls below are what moves it.
    cachedLoader->Init("ui/atlas.assetbundle", std::vector<std::string>{});
    EXPECT_EQ(cachedLoader->waitingCount(), 0);
    EXPECT_FALSE(cachedLoader->IsDone());
    cachedLoader->Update();
    EXPECT_TRUE(cachedLoader->IsDone());
    EXPECT_EQ(cachedLoader->Progress(), 1.0f);
    EXPECT_NE(cachedLoader->assetbundle, nullptr);
    cachedLoader->Dispose();

    // Two dependencies of which one is cached: the bundle and the missing one are awaited.
    auto loader = AssetBundleAsyncLoader::Get();
    loader->Init("ui/hud.assetbundle", std::vector<std::string>{"ui/atlas.assetbundle", "models/shared.assetbundle"});
    // Of the three bundles involved the atlas is cached already, which leaves ui/hud itself and
    // models/shared to wait for.
    EXPECT_EQ(loader->waitingCount(), 2);
    EXPECT_EQ(loader->Progress(), 0.0f);
    // A null entry in the cache also counts as arrived, which is how a failed bundle is recorded.
    // One of the two awaited bundles is now finished, so progress is at least 1 / 2 = 0.5 and
    // stays under 1 while ui/hud is missing.
    m->AddAssetBundleCache("models/shared.assetbundle", nullptr);
    loader->Update();
    EXPECT_FALSE(loader->IsDone());
    EXPECT_GE(loader->Progress(), 0.5f);
    EXPECT_LT(loader->Progress(), 1.0f);
    loader->Dispose();
}

TEST_F(BundleManagerTest, UnloadAllUnusedResidentBundles) {
    auto* m = Manager();
    LoadBundle("lua.assetbundle")->Dispose();
    LoadBundle("ui.assetbundle")->Dispose();
    Step(0.2);
    // The atlas is resident as well, but ui still holds a reference on it, so it isn't unused yet
    // when the release below begins.
    EXPECT_EQ(m->GetReferenceCount("ui/atlas.assetbundle"), 1);
    log.Clear();
    // The result is 2, for lua and ui, although three bundles go: releasing ui gives back the last
    // reference on the atlas, and the atlas goes with it.
    EXPECT_EQ(m->UnloadAllUnusedResidentAssetBundles(), 2);
    for (const char* name : {"lua.assetbundle", "ui.assetbundle", "ui/atlas.assetbundle"}) {
        EXPECT_FALSE(m->IsAssetBundleLoaded(name)) << name;
    }
    EXPECT_TRUE(
        log.Contains("---------------------->>>UnloadAllUnusedResidentAssetBundles assetbundleName = "
                     "lua.assetbundlereferenceCount = 0"));
    EXPECT_TRUE(log.Errors().empty());
    // With nothing left to release, a second call does nothing and returns 0.
    EXPECT_EQ(m->UnloadAllUnusedResidentAssetBundles(), 0);
}

TEST_F(BundleManagerTest, CleanupWaitsForWorkInFlightThenEmptiesEveryCache) {
    auto* m = Manager();
    LoadBundle("lua.assetbundle")->Dispose();
    // Started just before Cleanup so that there is work in flight for it to wait on.
    auto pending = m->LoadAssetAsync("UI/Main.bytes");
    auto cleanup = m->StartCoroutine(m->Cleanup());
    Step();
    EXPECT_FALSE(cleanup.IsDone());
    ASSERT_TRUE(StepUntil([&] { return cleanup.IsDone(); }));
    // The load was allowed to finish and not cut off, and its loader still belongs to the test,
    // which has to Dispose it.
    EXPECT_TRUE(pending->IsDone());
    pending->Dispose();
    for (const BundleSpec& spec : Game()) {
        EXPECT_FALSE(m->IsAssetBundleLoaded(spec.name)) << spec.name;
        EXPECT_FALSE(m->IsAssetBundleResident(spec.name)) << spec.name;
        EXPECT_EQ(m->GetReferenceCount(spec.name), 0) << spec.name;
        for (const auto& [path, text] : spec.assets) EXPECT_EQ(m->GetAssetCache(path), nullptr) << path;
    }
    // Cleanup empties the caches, the resident marks and the counts but keeps the manifest, which
    // still lists all ten bundles.
    EXPECT_EQ(m->get_curManifest()->get_Length(), 10);
    // And it comes back up.
    InitializeManager();
    EXPECT_TRUE(m->IsAssetBundleResident("lua.assetbundle"));
}

TEST_F(BundleManagerTest, PlainFetchesOfPackagedAndPersistentFiles) {
    auto* m = Manager();
    WriteFile(Packaged("app_version.bytes"), ToBytes("1.0.0"));
    WriteFile(Persistent("res_version.bytes"), ToBytes("2.0.0"));
    WriteFile(Packaged("res_version.bytes"), ToBytes("1.0.0"));
    auto app = m->RequestAssetFileAsync("app_version.bytes");
    EXPECT_TRUE(log.Contains("1 " + Packaged("app_version.bytes")));
    // A second request for a name that is still pending gives null and not the first requester, so
    // the caller has to keep the one it got.
    EXPECT_EQ(m->RequestAssetFileAsync("app_version.bytes"), nullptr);
    EXPECT_TRUE(log.Contains("Request is already pending : app_version.bytes"));
    // The file exists in both folders with different texts. By default the packaged one is read,
    // "1.0.0", even though the persistent one is newer; passing false below reads the persistent
    // "2.0.0".
    auto packagedOnly = m->RequestAssetFileAsync("res_version.bytes");
    ASSERT_TRUE(StepUntil([&] { return app->IsDone() && packagedOnly->IsDone(); }));
    EXPECT_EQ(app->get_text(), "1.0.0");
    EXPECT_EQ(packagedOnly->get_text(), "1.0.0");
    // A plain fetch leaves its result in the requester and not in the manager's cache, so the text
    // has to be read before Dispose.
    EXPECT_TRUE(app->get_noCache());
    app->Dispose();
    packagedOnly->Dispose();

    auto res = m->RequestAssetFileAsync("res_version.bytes", false);
    EXPECT_TRUE(log.Contains("file://" + Persistent("res_version.bytes")));
    ASSERT_TRUE(StepUntil([&] { return res->IsDone(); }));
    EXPECT_EQ(res->get_text(), "2.0.0");
    res->Dispose();

    // A name that would leave the folder has no location: the fetch fails, nothing is read.
    WriteFile(dir / "packaged/outside.bytes", ToBytes("secret"));
    // The file one folder up really exists, so an empty text shows that the path was refused and
    // not just that nothing was found. The caller still gets a requester and learns of the failure
    // from its error once it is done.
    auto escape = m->RequestAssetFileAsync("../outside.bytes");
    ASSERT_NE(escape, nullptr);
    ASSERT_TRUE(StepUntil([&] { return escape->IsDone(); }));
    EXPECT_TRUE(escape->get_error().has_value());
    EXPECT_EQ(escape->get_text(), "");
    escape->Dispose();
}

TEST_F(BundleManagerTest, ServerDownloadsNeedTheResourceUrl) {
    auto* m = Manager();
    // SetUp resets the URL settings and this test sets no address, so both calls return null and
    // each logs the message once, which makes 2.
    EXPECT_EQ(m->DownloadAssetFileAsync("assetbundls_size.bytes"), nullptr);
    EXPECT_EQ(m->DownloadAssetBundleAsync("lua.assetbundle"), nullptr);
    EXPECT_EQ(log.Count("You should set download url first!!!"), 2u);
}

// Leaves Initialize to the tests, because they have to spoil or leave out files before the manager
// reads them.
class BadFilesTest : public BundleTest {};

TEST_F(BadFilesTest, CorruptAndMissingBundlesCompleteWithNothing) {
    const std::vector<BundleSpec> specs = {
        {"broken.assetbundle", {{"Broken/B.bytes", "b"}}, {}},
        {"gone.assetbundle", {{"Gone/G.bytes", "g"}}, {}},
        {"user.assetbundle", {{"User/U.bytes", "u"}}, {"gone.assetbundle"}},
    };
    // The good set is written first, so the manifest and map still list the two bundles that are
    // then damaged and removed.
    WriteSet(specs);
    WriteFile(Packaged("broken.assetbundle"), ToBytes("GSBN but not really a bundle"));
    fs::remove(Packaged("gone.assetbundle"));
    InitializeManager();
    auto* m = Manager();

    auto broken = m->LoadAssetAsync("Broken/B.bytes");
    auto user = m->LoadAssetAsync("User/U.bytes");
    ASSERT_TRUE(StepUntil([&] { return broken->IsDone() && user->IsDone(); }));
    EXPECT_EQ(broken->asset, nullptr);
    // A failed bundle is kept in the cache as null. IsAssetBundleLoaded therefore means that
    // loading has ended, not that there is a bundle to use, and the same holds for IsAssetLoaded
    // with the asset.
    EXPECT_TRUE(m->IsAssetBundleLoaded("broken.assetbundle"));
    EXPECT_EQ(m->GetAssetBundleCache("broken.assetbundle"), nullptr);
    EXPECT_TRUE(m->IsAssetLoaded("Broken/B.bytes"));
    // The bundle itself is fine; its missing dependency is cached as none.
    EXPECT_EQ(TextOf(user->asset), "u");
    EXPECT_TRUE(m->IsAssetBundleLoaded("gone.assetbundle"));
    // One error at least for each of the two bad files; the exact number isn't fixed here.
    EXPECT_GE(log.Errors().size(), 2u);
    broken->Dispose();
    user->Dispose();
}

TEST_F(BadFilesTest, MissingManifestAndMapLeaveTheManagerUsable) {
    // Nothing has been written, yet Initialize must still end without failing, which this helper
    // asserts. What remains is an empty manifest and an empty map.
    InitializeManager();
    auto* m = Manager();
    EXPECT_TRUE(log.Contains("Manifest LoadFromAssetbundle assetbundle null!"));
    EXPECT_EQ(m->get_curManifest()->get_Length(), 0);
    EXPECT_EQ(m->LoadAssetAsync("Lua/Main.lua.bytes"), nullptr);
    // Loading by bundle name doesn't go through the map, so the load does start. It ends with a
    // null bundle instead of waiting for ever.
    auto loader = m->LoadAssetBundleAsync("lua.assetbundle");
    ASSERT_TRUE(StepUntil([&] { return loader->IsDone(); }));
    EXPECT_EQ(loader->assetbundle, nullptr);
    loader->Dispose();
}

TEST_F(BadFilesTest, RepeatedPathInTheMapStopsInitializeBeforeResidents) {
    const std::vector<BundleSpec> specs = {{"a.assetbundle", {{"A", "a"}}, {}}, {"b.assetbundle", {{"B", "b"}}, {}}};
    WriteSet(specs);
    WriteFile(Packaged("assetsmap_bytes.assetbundle"),
              BuildMapBundle("a.assetbundle,A\nb.assetbundle,A\nb.assetbundle,B\n"));
    // The coroutine still counts as finished and not failed, so the helper passes even though
    // Initialize stopped early.
    InitializeManager();
    auto* m = Manager();
    std::string bundle, asset;
    EXPECT_TRUE(m->MapAssetPath("A", bundle, asset));
    EXPECT_FALSE(m->MapAssetPath("B", bundle, asset));
    // Residents are marked after the map is read. Neither name has one of the excluded folders, so
    // both would be resident had the map been read to its end.
    EXPECT_FALSE(m->IsAssetBundleResident("a.assetbundle"));
    EXPECT_FALSE(m->IsAssetBundleResident("b.assetbundle"));
}

}  // namespace
}  // namespace bundletest

namespace bundletest {
namespace {

// The hot update fetches under bundle names: a load of the same bundle meanwhile must still get
// its own cached fetch, and Cleanup must end.
TEST_F(BundleManagerTest, ALoadDuringAPlainFetchOfTheSameNameCompletes) {
    auto* m = Manager();
    const std::string name = "ui/atlas.assetbundle";
    // This fetch doesn't put the bundle in the cache. A load that took it for its own would wait
    // for a cache entry that the fetch doesn't make, and the wait below would run into its limit.
    auto plain = m->RequestAssetBundleAsync(name);
    ASSERT_NE(plain, nullptr);
    auto loader = m->LoadAssetBundleAsync(name);
    ASSERT_TRUE(StepUntil([&] { return loader->IsDone() && plain->IsDone(); }));
    EXPECT_NE(loader->assetbundle, nullptr);
    EXPECT_TRUE(m->IsAssetBundleLoaded(name));
    plain->Dispose();
    loader->Dispose();
    // Cleanup waits for work in flight, so a load left hanging by the shared name would keep it
    // from ending.
    auto cleanup = m->StartCoroutine(m->Cleanup());
    EXPECT_TRUE(StepUntil([&] { return cleanup.IsDone(); }));
}

// An operation disposed before it is done stays with the manager until it is out of its lists;
// until then the pool must not hand it to anyone else.
TEST_F(BundleManagerTest, AnOperationDisposedEarlyIsPooledOnlyOnceTheManagerLetsGo) {
    auto* m = Manager();
    // One operation of each pooled kind, all disposed below before a single frame is stepped,
    // while the manager still has them queued or waiting.
    auto fetch = m->RequestAssetFileAsync("lua.assetbundle", false);
    auto bundleLoad = m->LoadAssetBundleAsync("ui.assetbundle");
    auto assetLoad = m->LoadAssetAsync("UI/Other.bytes");
    ASSERT_TRUE(fetch && bundleLoad && assetLoad);
    fetch->Dispose();
    bundleLoad->Dispose();
    assetLoad->Dispose();
    // Everything the pools hand out now, until each makes a new object.
    auto drain = [](auto get, std::size_t idle) {
        // The pool size is read before the first Get, so this takes just the idle objects. They
        // are dropped without Dispose and don't go back, which leaves the pool empty for the
        // second round of checks.
        std::vector<decltype(get())> out;
        for (std::size_t i = 0; i < idle; ++i) out.push_back(get());
        return out;
    };
    auto contains = [](const auto& list, const auto& item) {
        return std::find(list.begin(), list.end(), item) != list.end();
    };
    EXPECT_FALSE(contains(drain(&ResourceWebRequester::Get, ResourceWebRequester::PoolSize()), fetch));
    EXPECT_FALSE(contains(drain(&AssetBundleAsyncLoader::Get, AssetBundleAsyncLoader::PoolSize()), bundleLoad));
    EXPECT_FALSE(contains(drain(&AssetAsyncLoader::Get, AssetAsyncLoader::PoolSize()), assetLoad));
    // Once nothing is being processed, the manager has taken the three operations out of its
    // lists, and each must now be found idle in its pool.
    ASSERT_TRUE(StepUntil([&] { return !m->get_IsProsessRunning(); }));
    EXPECT_EQ(m->QueuedRequestCount(), 0u);
    EXPECT_TRUE(contains(drain(&ResourceWebRequester::Get, ResourceWebRequester::PoolSize()), fetch))
        << "back in the pool once the manager let go";
    EXPECT_TRUE(contains(drain(&AssetBundleAsyncLoader::Get, AssetBundleAsyncLoader::PoolSize()), bundleLoad));
    EXPECT_TRUE(contains(drain(&AssetAsyncLoader::Get, AssetAsyncLoader::PoolSize()), assetLoad));
    // Both the early Dispose and the manager letting go lead to the pool, but the object may enter
    // it once only. Twice would let two callers get the same object.
    EXPECT_EQ(log.Count("recycled twice"), 0u);
}

}  // namespace
}  // namespace bundletest
