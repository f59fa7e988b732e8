// Loading packaged bundles through the bundle manager against reading the same files' bytes.
//
// At start, 500 bundle files (two or three text assets each, sizes from 1 KiB to 48 KiB), the
// asset-path map bundle and the manifest bundle are built with the engine's bundle builder into a
// temporary packaged folder. Each run then:
//   manager:  a fresh frame loop and manager, Initialize stepped to its end (not timed), then
//             LoadAssetAsync for every asset of every bundle and frames stepped with no cap until
//             every loader is done and every asset is in hand (timed);
//   raw read: every bundle file opened and read whole into a byte vector (timed).
// Runs alternate in pairs between the two (bench/PairedRatio.h), so a busy machine slows both
// sides alike. Prints the median pair ratio and its interquartile range.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/Median.h"
#include "bench/PairedRatio.h"
#include "binding/HookSlot.h"
#include "bundles/AssetAsyncLoader.h"
#include "bundles/AssetBundleAsyncLoader.h"
#include "bundles/AssetBundleManager.h"
#include "bundles/ResourceWebRequester.h"
#include "engine/assets/AssetBundleBuilder.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/Hash128.h"
#include "engine/assets/TextAsset.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Debug.h"
#include "engine/runtime/Engine.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr int BUNDLE_COUNT = 500;

struct BundleFile {
    std::string name;
    std::vector<std::string> assets;  // package paths
    std::string path;                 // on disk
};

void WriteFile(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Script-like text of `size` bytes, different for each seed.
Bytes TextOf(std::uint32_t seed, std::size_t size) {
    static const char kLine[] = "local value = require(\"common.util\").call(self, 42) -- ";
    Bytes text;
    text.reserve(size);
    while (text.size() < size) {
        for (const char* c = kLine; *c && text.size() < size; ++c) text.push_back(static_cast<std::uint8_t>(*c));
        seed = seed * 1664525u + 1013904223u;
        text.push_back(static_cast<std::uint8_t>('a' + (seed >> 24) % 26));
        text.push_back('\n');
    }
    text.resize(size);
    return text;
}

// Builds the packaged folder under `root`; returns the bundles in manifest order.
std::vector<BundleFile> BuildPackaged(const fs::path& root) {
    const fs::path folder = root / "AssetBundles";
    std::vector<BundleFile> files;
    std::vector<engine::AssetBundleManifest::BundleInfo> infos;
    std::string map;
    std::uint32_t seed = 12345;
    for (int i = 0; i < BUNDLE_COUNT; ++i) {
        BundleFile file;
        file.name = "ui/panel" + std::to_string(i) + ".assetbundle";
        engine::AssetBundleBuilder builder(file.name);
        const int assets = 2 + i % 2;
        for (int a = 0; a < assets; ++a) {
            seed = seed * 1664525u + 1013904223u;
            const std::size_t size = 1024 + (seed >> 8) % (47 * 1024);
            const std::string packagePath = "UI/Panel" + std::to_string(i) + "/Part" + std::to_string(a) + ".lua.bytes";
            builder.Add("Assets/AssetsPackage/" + packagePath, engine::TextAsset::StaticTypeName(), TextOf(seed, size),
                        false);
            file.assets.push_back(packagePath);
            map += file.name + "," + packagePath + "\n";
        }
        const Bytes bytes = builder.Build();
        file.path = (folder / file.name).string();
        WriteFile(file.path, bytes);
        infos.push_back({file.name, engine::Hash128::Compute(bytes), {}});
        files.push_back(std::move(file));
    }
    {
        engine::AssetBundleBuilder builder("assetsmap_bytes.assetbundle");
        builder.Add("Assets/AssetsPackage/AssetsMap.bytes", engine::TextAsset::StaticTypeName(),
                    Bytes(map.begin(), map.end()), false);
        WriteFile(folder / "assetsmap_bytes.assetbundle", builder.Build());
    }
    {
        const std::string manifest = engine::AssetBundleManifest::Serialize(infos);
        engine::AssetBundleBuilder builder("AssetBundles");
        builder.Add(engine::AssetBundleManifest::ASSET_NAME, engine::AssetBundleManifest::StaticTypeName(),
                    Bytes(manifest.begin(), manifest.end()), false);
        WriteFile(folder / "AssetBundles", builder.Build());
    }
    return files;
}

void FreshFrameLoop(const fs::path& packaged, const fs::path& persistent) {
    engine::Engine::Reset();
    binding::HookRegistry::ClearAll();
    AssetBundles::ResourceWebRequester::ResetPool();
    AssetBundles::AssetBundleAsyncLoader::ResetPool();
    AssetBundles::AssetAsyncLoader::ResetPool();
    engine::Application::SetStreamingAssetsPath(packaged);
    engine::Application::SetPersistentDataPath(persistent);
}

// Steps frames until `done`; false after a generous real-time limit (a broken set-up, not a
// measurement).
template <class Done>
bool StepUntil(Done done, int* frames = nullptr) {
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (Clock::now() > end) return false;
        engine::Engine::Step(0.001);
        if (frames) ++*frames;
    }
    return true;
}

// One manager run: seconds spent loading, or a negative value on failure.
double ManagerRun(const std::vector<BundleFile>& files, const fs::path& packaged, const fs::path& persistent,
                  int* frames) {
    FreshFrameLoop(packaged, persistent);
    auto* manager = AssetBundles::AssetBundleManager::Instance();
    auto init = manager->StartCoroutine(manager->Initialize());
    if (!StepUntil([&] { return init.IsDone(); }) || init.Failed()) return -1;

    std::vector<std::shared_ptr<AssetBundles::AssetAsyncLoader>> loaders;
    loaders.reserve(files.size() * 3);
    const auto start = Clock::now();
    for (const BundleFile& file : files) {
        for (const std::string& asset : file.assets) {
            auto loader = manager->LoadAssetAsync(asset, engine::TextAsset::StaticTypeName());
            if (!loader) return -1;
            loaders.push_back(std::move(loader));
        }
    }
    std::size_t next = 0;  // loaders before it are known to be done
    const bool finished = StepUntil(
        [&] {
            while (next < loaders.size() && loaders[next]->IsDone()) ++next;
            return next == loaders.size();
        },
        frames);
    std::size_t bytes = 0;
    for (const auto& loader : loaders) {
        auto text = std::dynamic_pointer_cast<engine::TextAsset>(loader->asset);
        if (!text) return -1;
        bytes += text->bytes().size();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (const auto& loader : loaders) loader->Dispose();
    return finished && bytes > 0 ? seconds : -1;
}

// One reference run: every bundle file read whole.
double RawRun(const std::vector<BundleFile>& files) {
    std::vector<Bytes> contents;
    contents.reserve(files.size());
    const auto start = Clock::now();
    for (const BundleFile& file : files) {
        std::FILE* f = std::fopen(file.path.c_str(), "rb");
        if (!f) return -1;
        std::error_code ec;
        Bytes bytes(fs::file_size(file.path, ec));
        const std::size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        if (n != bytes.size()) return -1;
        contents.push_back(std::move(bytes));
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main() {
    engine::Debug::SetStderrEnabled(false);
    const fs::path root = fs::temp_directory_path() / ("gameshell-bundle-load-" + std::to_string(::getpid()));
    const fs::path packaged = root / "packaged";
    const fs::path persistent = root / "persistent";
    fs::create_directories(persistent);
    const std::vector<BundleFile> files = BuildPackaged(packaged);
    std::uintmax_t total = 0;
    for (const BundleFile& file : files) total += fs::file_size(file.path);

    // One untimed pass of each warms the page cache, the pools and the allocator.
    RawRun(files);
    int frames = 0;
    ManagerRun(files, packaged, persistent, &frames);

    // Pairs of raw read and manager load, alternating (bench/PairedRatio.h).
    std::vector<double> frameCounts;
    bool failed = false;
    bench::RatioOptions options;
    options.budgetSeconds = 30;
    // The manager's reads run on the web worker's thread: pinned to one core with the main thread,
    // the manager side would take turns with it there, and another process on that core would
    // move the figure from one run to the next.
    options.pinToOneCore = false;
    const bench::Ratio ratio = bench::MeasureRatioOfRuns(
        [&] {
            const double r = RawRun(files);
            failed |= r <= 0;
            return r;
        },
        [&] {
            frames = 0;
            const double m = ManagerRun(files, packaged, persistent, &frames);
            frameCounts.push_back(frames);
            failed |= m <= 0;
            return m;
        },
        options);
    engine::Engine::Reset();
    std::error_code ec;
    fs::remove_all(root, ec);
    if (failed) {
        std::printf("bundle_load: FAILED (a run did not load every asset)\n");
        return 1;
    }
    std::printf("bundle_load: %d bundles, %.1f MiB; median %.0f frames per manager run\n", BUNDLE_COUNT,
                static_cast<double>(total) / (1024.0 * 1024.0), Median(frameCounts));
    bench::PrintRatio("bundle_load", "manager/raw-read time", "reading the same files raw", ratio, "within 1.5");
    return 0;
}
