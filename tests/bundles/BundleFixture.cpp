/*
 * Builds the files the bundle tests load and gives each test a clean engine to load them with.
 * BuildBundle turns a BundleSpec into a bundle file, and the same specs also feed the map text and
 * the manifest, so the three agree when WriteSet writes them together. Files must be on disk
 * before InitializeManager runs, since the manager's coroutine reads the manifest and map from
 * there. Loading moves on as a test steps frames.
 */
#include "tests/bundles/BundleFixture.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "binding/HookSlot.h"
#include "bundles/AssetAsyncLoader.h"
#include "bundles/AssetBundleAsyncLoader.h"
#include "bundles/ResourceWebRequester.h"
#include "engine/assets/AssetBundleBuilder.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/Hash128.h"
#include "engine/assets/TextAsset.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Engine.h"
#include "tests/support/StepLoop.h"
#include "util/URLSetting.h"

namespace fs = std::filesystem;

namespace bundletest {

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A file that can't be opened reads as an empty string, so a missing file and an empty one look
// the same to the caller.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes the parent folders first, because a name such as ui/atlas.assetbundle holds a subfolder
// and an ofstream doesn't create one.
void WriteFile(const std::string& path, const Bytes& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes BuildBundle(const BundleSpec& spec) {
    engine::AssetBundleBuilder builder(spec.name);
    for (const auto& [path, text] : spec.assets) {
        builder.Add("Assets/AssetsPackage/" + path, engine::TextAsset::StaticTypeName(), ToBytes(text), false);
    }
    return builder.Build();
}

Bytes BuildManifestBundle(const std::vector<BundleSpec>& specs) {
    std::vector<engine::AssetBundleManifest::BundleInfo> infos;
    for (const BundleSpec& spec : specs) {
        // The hash comes from a fresh build of the spec, not from the file on disk, so a test that
        // overwrites a bundle later leaves the manifest as it was.
        infos.push_back({spec.name, engine::Hash128::Compute(BuildBundle(spec)), spec.dependencies});
    }
    engine::AssetBundleBuilder builder("AssetBundles");
    builder.Add(engine::AssetBundleManifest::ASSET_NAME, engine::AssetBundleManifest::StaticTypeName(),
                ToBytes(engine::AssetBundleManifest::Serialize(infos)), false);
    return builder.Build();
}

Bytes BuildMapBundle(const std::string& map) {
    engine::AssetBundleBuilder builder("assetsmap_bytes.assetbundle");
    builder.Add("Assets/AssetsPackage/AssetsMap.bytes", engine::TextAsset::StaticTypeName(), ToBytes(map), false);
    return builder.Build();
}

std::string MapText(const std::vector<BundleSpec>& specs) {
    std::string map;
    for (const BundleSpec& spec : specs) {
        // Two assets of ui.assetbundle give "ui.assetbundle,UI/Main.bytes" and
        // "ui.assetbundle,UI/Other.bytes"; a spec without assets adds no line.
        for (const auto& [path, text] : spec.assets) map += spec.name + "," + path + "\n";
    }
    return map;
}

void BundleTest::SetUp() {
    engine::Engine::Reset();
    binding::HookRegistry::ClearAll();
    URLSetting::Reset();
    // The pools are static and outlive a test. Tests check exact pool sizes and sequence numbers,
    // so no idle loader may be left over from the test before.
    AssetBundles::ResourceWebRequester::ResetPool();
    AssetBundles::AssetBundleAsyncLoader::ResetPool();
    AssetBundles::AssetAsyncLoader::ResetPool();
    fs::create_directories(dir / "packaged/AssetBundles");
    fs::create_directories(dir / "persistent");
    engine::Application::SetStreamingAssetsPath(dir / "packaged");
    engine::Application::SetPersistentDataPath(dir / "persistent");
}

void BundleTest::TearDown() {
    engine::Engine::Reset();
    AssetBundles::ResourceWebRequester::ResetPool();
    AssetBundles::AssetBundleAsyncLoader::ResetPool();
    AssetBundles::AssetAsyncLoader::ResetPool();
}

std::string BundleTest::Packaged(const std::string& name) const {
    return name.empty() ? dir / "packaged/AssetBundles" : dir / ("packaged/AssetBundles/" + name);
}

std::string BundleTest::Persistent(const std::string& name) const {
    return name.empty() ? dir / "persistent/AssetBundles" : dir / ("persistent/AssetBundles/" + name);
}

void BundleTest::WriteSet(const std::vector<BundleSpec>& specs, bool persistent) {
    auto at = [&](const std::string& name) { return persistent ? Persistent(name) : Packaged(name); };
    for (const BundleSpec& spec : specs) WriteFile(at(spec.name), BuildBundle(spec));
    WriteFile(at("assetsmap_bytes.assetbundle"), BuildMapBundle(MapText(specs)));
    WriteFile(at("AssetBundles"), BuildManifestBundle(specs));
}

void BundleTest::InitializeManager() {
    auto* manager = Manager();
    auto handle = manager->StartCoroutine(manager->Initialize());
    // A failed ASSERT returns from this function but not from the test that called it, which runs
    // on with the failure recorded.
    ASSERT_TRUE(StepUntil([&] { return handle.IsDone(); }));
    ASSERT_FALSE(handle.Failed());
}

void BundleTest::Step(double dt) { engine::Engine::Step(dt); }

bool BundleTest::StepUntil(const std::function<bool()>& done, int limitMs) {
    return testsupport::StepUntil(done, 0.001, limitMs);
}

}  // namespace bundletest
