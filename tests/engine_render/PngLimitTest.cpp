// What a PNG may make the player allocate: the pixel limit (app.json "content"."maxImagePixels")
// and the image data a claimed size needs are checked before any pixel memory is taken, while
// real images, the most compressible included, still load.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/ContentLimits.h"
#include "engine/render/PngImage.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Engine.h"
#include "tests/support/FrameSteps.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void PutBE32(Bytes& out, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutChunk(Bytes& png, const char* type, const Bytes& data) {
    PutBE32(png, static_cast<std::uint32_t>(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    PutBE32(png, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// A PNG header claiming width x height RGBA pixels, and `rawBytes` zero bytes of image data
// compressed behind it: a few dozen bytes of file whatever size it claims.
Bytes ClaimingPng(std::uint32_t width, std::uint32_t height, std::size_t rawBytes = 16) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    PutBE32(ihdr, width);
    PutBE32(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    PutChunk(png, "IHDR", ihdr);
    const Bytes raw(rawBytes, 0);
    Bytes packed(compressBound(static_cast<uLong>(raw.size())));
    uLongf packedSize = packed.size();
    compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9);
    packed.resize(packedSize);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    return png;
}

Bytes EncodedImage(int width, int height) {
    engine::Texture2D image(width, height);
    return image.EncodeToPNG();
}

class PngLimitTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::ConfigureApp(plain); }
    void TearDown() override { testsupport::ConfigureApp(plain); }

    testsupport::TempDir plain;
};

// Each claim is refused with its reason, before any pixel memory: a short file claiming the
// largest side, one within the pixel limit but without the data for it, one over the pixel limit.
TEST_F(PngLimitTest, ClaimsBeyondTheLimitsOrTheDataAreRefusedWithTheirReason) {
    const struct {
        std::uint32_t width, height;
        const char* reason;
    } cases[] = {
        {8192, 8192, "image of 8192x8192 pixels exceeds the limit of 16777216 pixels"},
        {4097, 4096, "image of 4097x4096 pixels exceeds the limit of 16777216 pixels"},
        {4096, 4096, "image of 4096x4096 pixels needs at least 65027 bytes of image data, the file holds"},
        {64, 64, "image of 64x64 pixels needs at least 15 bytes of image data"},
        {9000, 10, "image of 9000x10 pixels exceeds the limit of 8192 per side"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        const Bytes png = ClaimingPng(c.width, c.height);
        EXPECT_LT(png.size(), 80u);
        testsupport::LogCapture log;
        EXPECT_FALSE(engine::Texture2D::FromPNG("claim", png));
        EXPECT_TRUE(log.HasError(std::string("Texture2D claim: cannot load the image: ") + c.reason));
    }
}

// The data rule never refuses a real image: all-zero pixels are as compressible as PNG gets.
TEST_F(PngLimitTest, RealImagesLoadUpToTheLimits) {
    for (auto [w, h] : {std::pair{2048, 2048}, std::pair{4096, 1}, std::pair{1, 1}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        auto texture = engine::Texture2D::FromPNG("real", EncodedImage(w, h));
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->width(), w);
        EXPECT_EQ(texture->height(), h);
    }
    // Zero bytes of data compressed as far as zlib goes still pass the rule for the image they make.
    const Bytes zeros = ClaimingPng(1024, 1024, 1024 * (1 + 1024 * 4));
    engine::PngImage image;
    std::string error;
    EXPECT_TRUE(image.Decode(zeros.data(), zeros.size(), 8192, error)) << error;
}

TEST_F(PngLimitTest, ThePixelLimitComesFromAppJson) {
    testsupport::ConfigureApp(plain, R"({"content": {"maxImagePixels": 100}})");
    ASSERT_EQ(engine::ContentLimits::Current().maxImagePixels, 100u);
    EXPECT_TRUE(engine::Texture2D::FromPNG("ten", EncodedImage(10, 10)));
    EXPECT_TRUE(engine::Texture2D::FromPNG("tall", EncodedImage(1, 100)));
    testsupport::LogCapture log;
    EXPECT_FALSE(engine::Texture2D::FromPNG("eleven", EncodedImage(11, 10)));
    EXPECT_TRUE(log.HasError("image of 11x10 pixels exceeds the limit of 100 pixels"));
    engine::Texture2D kept(3, 3);
    EXPECT_FALSE(kept.LoadImage(EncodedImage(20, 20)));
    EXPECT_EQ(kept.width(), 3) << "a refused image leaves the texture as it was";
}

}  // namespace
