// What a bundle entry may make the player take: an entry declaring more bytes than its type may
// hold is refused before it is decompressed, and the "content" limits of app.json are read with
// their defaults.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetTypes.h"
#include "engine/assets/BundleFormat.h"
#include "engine/assets/ContentLimits.h"
#include "engine/assets/TextAsset.h"
#include "engine/audio/AudioDecodeLimits.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/UiTypes.h"
#include "tests/support/FrameSteps.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

using Bytes = std::vector<std::uint8_t>;

const char* const kName = "Assets/AssetsPackage/Data/Asset.bytes";

// One LZ4 block that expands to `rawSize` bytes of 'a' (a literal, one long match of offset 1,
// five closing literals): a few bytes in the file for any size up to 255 times their number.
Bytes Lz4Run(std::uint64_t rawSize) {
    Bytes block = {0x1F, 'a', 1, 0};
    std::uint64_t extra = rawSize - 1 - 5 - 4 - 15;
    for (; extra >= 255; extra -= 255) block.push_back(255);
    block.push_back(static_cast<std::uint8_t>(extra));
    block.insert(block.end(), {0x50, 'a', 'a', 'a', 'a', 'a'});
    return block;
}

Bytes Lz4Bundle(const std::string& type, std::uint64_t rawSize) {
    const Bytes stored = Lz4Run(rawSize);
    BundleFormat::Table table;
    table.bundleName = "limits.assetbundle";
    table.entries.push_back({kName, type, BundleFormat::Compression::LZ4, 0, stored.size(), rawSize});
    return BundleFormat::Write(table, stored);
}

class AssetLimitTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterUiTypes(); }
};

// Each declared size one byte past its type's limit: the bundle loads (its table is sound), the
// asset does not, and the reason names the limit. Before the limit these all decompressed.
TEST_F(AssetLimitTest, AnEntryDeclaringMoreThanItsTypeHoldsIsRefusedBeforeDecompressing) {
    const struct {
        const char* type;
        std::uint64_t limit;
    } cases[] = {
        {"TextAsset", AssetTypes::DEFAULT_MAX_BYTES},
        {"ObjectTemplate", AssetTypes::MAX_TEMPLATE_BYTES},
        {"AssetBundleManifest", AssetTypes::MAX_MANIFEST_BYTES},
        {"AudioClip", AudioDecodeLimits::DEFAULT_MAX_CLIP_BYTES},
        {"Texture2D", Texture2D::MaxPngFileBytes()},
        {"Sprite", Texture2D::MaxPngFileBytes()},
        {"Font", AssetTypes::DEFAULT_MAX_BYTES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(AssetTypes::MaxBytes(c.type), c.limit);
        testsupport::LogCapture log;
        auto bundle = AssetBundle::LoadFromMemory(Lz4Bundle(c.type, c.limit + 1));
        ASSERT_TRUE(bundle);
        EXPECT_FALSE(bundle->LoadAsset(kName));
        EXPECT_TRUE(log.HasError("cannot load asset " + std::string(kName) + ": it declares " +
                                 std::to_string(c.limit + 1) + " bytes, more than the " + std::to_string(c.limit) +
                                 " a " + c.type + " may hold"));
    }
}

TEST_F(AssetLimitTest, AnEntryWithinItsLimitLoadsAndAnUnknownTypeIsRefusedUnread) {
    auto bundle = AssetBundle::LoadFromMemory(Lz4Bundle("TextAsset", 1u << 20));
    ASSERT_TRUE(bundle);
    auto text = bundle->LoadAsset<TextAsset>(kName);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->bytes(), Bytes(1u << 20, 'a'));

    testsupport::LogCapture log;
    EXPECT_EQ(AssetTypes::MaxBytes("Mystery"), std::nullopt);
    auto mystery = AssetBundle::LoadFromMemory(Lz4Bundle("Mystery", 1u << 20));
    ASSERT_TRUE(mystery);
    EXPECT_FALSE(mystery->LoadAsset(kName));
    EXPECT_TRUE(log.HasError("unknown asset type 'Mystery'"));
}

// The image limit moves the most a texture entry may declare; the file-size rule keeps every
// image within the pixel limit loadable.
TEST_F(AssetLimitTest, TheTextureEntryLimitFollowsThePixelLimit) {
    testsupport::TempDir dir;
    testsupport::ConfigureApp(dir, R"({"content": {"maxImagePixels": 1000}})");
    EXPECT_EQ(AssetTypes::MaxBytes("Texture2D"), 8000u + (1u << 20));
    testsupport::TempDir plain;
    testsupport::ConfigureApp(plain);
    EXPECT_EQ(AssetTypes::MaxBytes("Texture2D"), ContentLimits::DEFAULT_MAX_IMAGE_PIXELS * 8 + (1u << 20));
}

TEST(ContentLimits, SettingsAreReadWithTheirDefaults) {
    const auto T = ContentLimits::DEFAULT_MAX_TEMPLATE_OBJECTS;
    const auto P = ContentLimits::DEFAULT_MAX_IMAGE_PIXELS;
    const struct {
        const char* json;
        std::uint64_t objects, pixels;
        bool logged;
    } cases[] = {
        {R"({})", T, P, false},
        {R"({"maxTemplateObjects": 500, "maxImagePixels": 65536})", 500, 65536, false},
        {R"({"maxTemplateObjects": 0})", T, P, true},
        {R"({"maxTemplateObjects": -3})", T, P, true},
        {R"({"maxTemplateObjects": 2.5})", T, P, true},
        {R"({"maxImagePixels": "big"})", T, P, true},
        {R"({"maxImagePixels": 1e300})", T, P, true},
        {R"([1, 2])", T, P, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        testsupport::LogCapture log;
        const ContentLimits limits = ContentLimits::Parse(c.json);
        EXPECT_EQ(limits.maxTemplateObjects, c.objects);
        EXPECT_EQ(limits.maxImagePixels, c.pixels);
        EXPECT_EQ(log.HasError("app.json: \"content\""), c.logged);
    }
}

}  // namespace
}  // namespace engine
