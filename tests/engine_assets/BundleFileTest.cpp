// Bundle files: what the builder writes, the loader gives back; what is damaged loads as none.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleBuilder.h"
#include "engine/assets/AssetBundleCreateRequest.h"
#include "engine/assets/AssetBundleRequest.h"
#include "engine/assets/BundleFormat.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/core/Ref.h"

namespace engine {
namespace {

// Builds a small bundle of four assets in memory and loads it back whole, cut short, overwritten
// and from disk. SampleBundle is the common source, and its bytes must be the same on every call
// because tests patch fixed positions and compare separate builds. Two kinds of damage are kept
// apart: a broken header or table gives no bundle, while a broken compressed asset gives a bundle
// in which that asset fails to load. The later tests follow assets and handles through Unload and
// poll the asynchronous requests.
std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// The order of the assets matters to the tests: entry 0 must be the long repetitive text, entry 3
// the noise, and the last asset must not be empty, so that cutting one byte off the file damages
// it.
std::vector<std::uint8_t> SampleBundle(bool compress) {
    AssetBundleBuilder b("lua.assetbundle");
    b.Add("Assets/AssetsPackage/Lua/Main.lua.bytes", "TextAsset", Bytes(std::string(2000, 'x') + "return 1"), compress);
    b.Add("Assets/AssetsPackage/Lua/Empty.lua.bytes", "TextAsset", {}, compress);
    b.Add("Assets/AssetsPackage/UI/Tip.prefab", "ObjectTemplate", Bytes(R"({"name":"Tip"})"), compress);
    std::vector<std::uint8_t> noise(300);
    // A fixed seed makes the noise repeatable. The round-trip test runs the same generator again
    // and compares the 300 bytes without storing them.
    std::mt19937 rng(7);
    for (auto& c : noise) c = static_cast<std::uint8_t>(rng());
    b.Add("Assets/AssetsPackage/Data/noise.bytes", "TextAsset", noise, compress);
    return b.Build();
}

class BundleRoundTrip : public ::testing::TestWithParam<bool> {};

TEST_P(BundleRoundTrip, AssetsComeBackByNameAndType) {
    auto bundle = AssetBundle::LoadFromMemory(SampleBundle(GetParam()));
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->bundleName(), "lua.assetbundle");
    EXPECT_EQ(
        bundle->GetAllAssetNames(),
        (std::vector<std::string>{"Assets/AssetsPackage/Lua/Main.lua.bytes", "Assets/AssetsPackage/Lua/Empty.lua.bytes",
                                  "Assets/AssetsPackage/UI/Tip.prefab", "Assets/AssetsPackage/Data/noise.bytes"}));

    auto main = bundle->LoadAsset<TextAsset>("Assets/AssetsPackage/Lua/Main.lua.bytes");
    ASSERT_TRUE(main);
    EXPECT_EQ(main->text(), std::string(2000, 'x') + "return 1");
    EXPECT_EQ(main->GetName(), "Assets/AssetsPackage/Lua/Main.lua.bytes");
    EXPECT_EQ(bundle->LoadAsset("Assets/AssetsPackage/Lua/Main.lua.bytes"), main) << "same object while it lives";

    auto empty = bundle->LoadAsset<TextAsset>("Assets/AssetsPackage/Lua/Empty.lua.bytes");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->bytes().empty());

    std::mt19937 rng(7);
    auto noise = bundle->LoadAsset<TextAsset>("Assets/AssetsPackage/Data/noise.bytes");
    ASSERT_TRUE(noise);
    ASSERT_EQ(noise->bytes().size(), 300u);
    for (auto c : noise->bytes()) ASSERT_EQ(c, static_cast<std::uint8_t>(rng()));

    // A template answers its own type and the scene-object type, and is not a text asset.
    auto tip = bundle->LoadAsset<ObjectTemplate>("Assets/AssetsPackage/UI/Tip.prefab");
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->root().GetString("name", ""), "Tip");
    EXPECT_EQ(bundle->LoadAsset("Assets/AssetsPackage/UI/Tip.prefab", "GameObject"), tip);
    EXPECT_FALSE(bundle->LoadAsset<TextAsset>("Assets/AssetsPackage/UI/Tip.prefab"));
    EXPECT_FALSE(bundle->LoadAsset<ObjectTemplate>("Assets/AssetsPackage/Lua/Main.lua.bytes"));
    EXPECT_FALSE(bundle->LoadAsset("Assets/AssetsPackage/Lua/Missing.lua.bytes"));

    // The empty file counts as a text asset too: Main, Empty and noise make three, and the
    // template brings the total to four.
    EXPECT_EQ(bundle->LoadAllAssets("TextAsset").size(), 3u);
    EXPECT_EQ(bundle->LoadAllAssets("ObjectTemplate").size(), 1u);
    EXPECT_EQ(bundle->LoadAllAssets().size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Compression, BundleRoundTrip, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "LZ4" : "Stored"; });

TEST(BundleFile, CompressionShrinksRepetitiveAssetsAndKeepsNoiseStored) {
    std::string error;
    auto file = SampleBundle(true);
    auto table = BundleFormat::Parse(file, error);
    ASSERT_TRUE(table) << error;
    // Entry 0 holds 2000 equal letters and 8 more characters, so LZ4 shortens it. Entry 3 is
    // random data that doesn't shrink, so the builder must store it raw although compression was
    // requested.
    EXPECT_EQ(table->entries[0].compression, BundleFormat::Compression::LZ4);
    EXPECT_LT(table->entries[0].size, table->entries[0].rawSize);
    EXPECT_EQ(table->entries[3].compression, BundleFormat::Compression::None);
    EXPECT_LT(file.size(), SampleBundle(false).size());
}

// Fails as soon as the builder writes something that varies between calls, such as a time or an
// unordered listing.
TEST(BundleFile, SameInputGivesSameBytes) { EXPECT_EQ(SampleBundle(true), SampleBundle(true)); }

TEST(BundleFile, EveryTruncationLoadsAsNone) {
    const auto file = SampleBundle(true);
    // Tries each proper prefix, from the empty file up to one byte short of the whole.
    for (std::size_t n = 0; n < file.size(); ++n) {
        std::vector<std::uint8_t> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
        auto bundle = AssetBundle::LoadFromMemory(cut);
        // A cut inside the payload may still leave a sound table only if no asset reaches the cut.
        if (bundle) {
            for (const auto& name : bundle->GetAllAssetNames()) ASSERT_TRUE(bundle->LoadAsset(name)) << n;
        }
    }
    // The last asset ends at the end of the file, so any cut in the payload is caught.
    std::vector<std::uint8_t> cut(file.begin(), file.end() - 1);
    EXPECT_FALSE(AssetBundle::LoadFromMemory(cut));
}

struct Damage {
    const char* what;
    std::size_t offset;
    std::uint8_t value;
};

TEST(BundleFile, DamagedHeadersAndTablesLoadAsNone) {
    const auto file = SampleBundle(false);
    // Each case changes a single byte. The offsets follow the header layout, with fields starting
    // at 0, 4, 8, 12 and 16, so a change of the format must be carried over to this table.
    const Damage cases[] = {
        {"magic", 0, 'X'},
        {"version", 4, 9},
        {"asset count", 8, 0xFF},
        {"table size", 12, 0xFF},
        {"bundle name length", 16, 0xFF},
    };
    for (const Damage& d : cases) {
        auto bad = file;
        bad[d.offset] = d.value;
        EXPECT_FALSE(AssetBundle::LoadFromMemory(bad)) << d.what;
    }
    EXPECT_FALSE(AssetBundle::LoadFromMemory({}));
    // This input ends after four bytes, before the version field at offset 4 can be read.
    EXPECT_FALSE(AssetBundle::LoadFromMemory(Bytes("GSAB")));
}

TEST(BundleFile, RandomDamageNeverCrashes) {
    const auto file = SampleBundle(true);
    // The constant seed lets a failing round be repeated exactly.
    std::mt19937 rng(42);
    for (int round = 0; round < 2000; ++round) {
        auto bad = file;
        for (int k = 0; k < 3; ++k) bad[rng() % bad.size()] = static_cast<std::uint8_t>(rng());
        // No result is checked, because a changed byte may leave a bundle that still loads.
        // Loading all assets matters nevertheless: it drives the damaged sizes, offsets and
        // compressed blocks through the code that expands them.
        if (auto bundle = AssetBundle::LoadFromMemory(bad)) bundle->LoadAllAssets();
    }
}

TEST(BundleFile, CorruptCompressedAssetGivesNoneButOtherAssetsLoad) {
    auto file = SampleBundle(true);
    std::string error;
    auto table = BundleFormat::Parse(file, error);
    ASSERT_TRUE(table);
    const auto& first = table->entries[0];
    // The case depends on a compressed entry, because it is the failed expansion that reveals the
    // overwritten bytes.
    ASSERT_EQ(first.compression, BundleFormat::Compression::LZ4);
    // Overwrite the whole compressed block: it can no longer expand to its raw size.
    for (std::uint64_t i = 0; i < first.size; ++i) file[table->payloadOffset + first.offset + i] = 0xFF;
    auto bundle = AssetBundle::LoadFromMemory(file);
    // Header and table are untouched, so the bundle itself loads and the damage shows only when
    // the asset is requested.
    ASSERT_TRUE(bundle);
    EXPECT_FALSE(bundle->LoadAsset(first.name));
    EXPECT_TRUE(bundle->LoadAsset("Assets/AssetsPackage/UI/Tip.prefab"));
}

TEST(BundleFile, LoadFromFileReadsAndRejects) {
    // The process id keeps test processes running at the same time out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("gs_bundle_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto good = dir / "lua.assetbundle";
    auto bad = dir / "bad.assetbundle";
    auto file = SampleBundle(true);
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is loaded below.
    std::ofstream(good, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    std::ofstream(bad, std::ios::binary) << "not a bundle";
    EXPECT_TRUE(AssetBundle::LoadFromFile(good.string()));
    EXPECT_FALSE(AssetBundle::LoadFromFile(bad.string()));
    EXPECT_FALSE(AssetBundle::LoadFromFile((dir / "missing").string()));

    // The asynchronous load reads on the worker and finishes on a later poll.
    for (const auto& [path, loads] : {std::pair{good, true}, {bad, false}, {dir / "missing", false}}) {
        auto request = AssetBundle::LoadFromFileAsync(path.string());
        // The deadline turns a load that never finishes into a failed assertion instead of a
        // hanging test.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!request->IsDone() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(request->IsDone()) << path;
        // A failed load also ends with full progress, so only the bundle pointer tells success
        // from failure.
        EXPECT_FLOAT_EQ(request->progress(), 1.0f);
        EXPECT_EQ(request->assetBundle() != nullptr, loads) << path;
    }
    std::filesystem::remove_all(dir);
}

TEST(BundleUnload, FalseKeepsTakenAssetsTrueDestroysThem) {
    for (bool all : {false, true}) {
        auto bundle = AssetBundle::LoadFromMemory(SampleBundle(true));
        ASSERT_TRUE(bundle);
        std::shared_ptr<TextAsset> held = bundle->LoadAsset<TextAsset>("Assets/AssetsPackage/Lua/Main.lua.bytes");
        // The handle observes the asset without keeping it alive, so it can show both an explicit
        // destruction and the release of the last owner.
        Ref<TextAsset> handle(held);
        Ref<AssetBundle> bundleHandle(bundle);
        bundle->Unload(all);
        // The handle reads as null although the local shared pointer still holds the bundle:
        // Unload marks the object as destroyed, and its memory stays until the last owner lets go.
        // That is also why the calls on it below are valid and simply find nothing.
        EXPECT_TRUE(bundleHandle.IsNull());
        // With true, the asset counts as destroyed even though held still owns it. With false, it
        // stays usable.
        EXPECT_EQ(handle.IsNull(), all);
        if (!all) {
            EXPECT_EQ(handle->text().substr(2000), "return 1");
        }
        EXPECT_FALSE(bundle->LoadAsset("Assets/AssetsPackage/Lua/Main.lua.bytes"));
        EXPECT_TRUE(bundle->GetAllAssetNames().empty());
        // Unload(false): nobody but the caller holds the asset now.
        held.reset();
        EXPECT_TRUE(handle.IsNull());
    }
}

TEST(BundleAsync, MemoryAndAssetRequestsCompleteWhenPolled) {
    auto create = AssetBundle::LoadFromMemoryAsync(SampleBundle(false));
    ASSERT_TRUE(create->IsDone());
    auto bundle = create->assetBundle();
    ASSERT_TRUE(bundle);
    auto request = bundle->LoadAssetAsync("Assets/AssetsPackage/UI/Tip.prefab", "GameObject");
    EXPECT_TRUE(request->IsDone());
    EXPECT_FLOAT_EQ(request->progress(), 1.0f);
    EXPECT_TRUE(request->asset());
    EXPECT_EQ(bundle->LoadAllAssetsAsync("TextAsset")->allAssets().size(), 3u);

    auto late = bundle->LoadAssetAsync("Assets/AssetsPackage/UI/Tip.prefab");
    // Unload has to come between the request and its first poll. The asset is looked up at the
    // poll, so the request still completes, but without an asset.
    bundle->Unload(false);
    EXPECT_TRUE(late->IsDone());
    EXPECT_FALSE(late->asset()) << "a bundle unloaded before the poll gives nothing";

    // Unreadable data still yields a request object, and the failure appears as a missing bundle.
    EXPECT_FALSE(AssetBundle::LoadFromMemoryAsync(Bytes("junk"))->assetBundle());
}

}  // namespace
}  // namespace engine
