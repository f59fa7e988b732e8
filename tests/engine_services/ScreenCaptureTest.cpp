/*
 * Checks the way from screen pixels to a PNG: drawing into the screen buffer, copying it into a
 * texture, encoding it and writing it to a file. The bytes are decoded again with libpng and
 * compared with what was drawn. The screen buffer is shared by the tests and takes its size from
 * Screen::SetResolution, so a test sets the resolution first and then draws. Pixel y counts from
 * the bottom, while decoded rows start at the top.
 */
#include "engine/render/ScreenCapture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>

#include "engine/render/Framebuffer.h"
#include "engine/runtime/Screen.h"
#include "tests/support/TempDir.h"

namespace {

using engine::Color32;
using engine::Framebuffer;
using engine::ScreenCapture;
using engine::Texture2D;
using engine::TextureFormat;

struct DecodedPng {
    bool ok = false;
    png_uint_32 width = 0, height = 0;
    int colorType = -1, bitDepth = 0;
    std::vector<std::vector<std::uint8_t>> rows;  // top row first, as stored
};

// Read position over bytes owned by the caller of Decode, which must outlive the decoding.
struct ReadState {
    const std::vector<std::uint8_t>* bytes;
    std::size_t offset = 0;
};

void ReadBytes(png_structp png, png_bytep out, png_size_t length) {
    auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
    // png_error does not return: it jumps back to the setjmp in Decode, so the copy below never
    // reads past the end.
    if (state->offset + length > state->bytes->size()) png_error(png, "truncated");
    std::copy_n(state->bytes->data() + state->offset, length, out);
    state->offset += length;
}

// An independent decoder, straight on libpng.
DecodedPng Decode(const std::vector<std::uint8_t>& bytes) {
    DecodedPng result;
    ReadState state{&bytes};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handlers given, libpng reports any failure by jumping here, with a nonzero
    // result. This must be in place before the first read call.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        result.ok = false;
        return result;
    }
    png_set_read_fn(png, &state, ReadBytes);
    png_read_info(png, info);
    result.width = png_get_image_width(png, info);
    result.height = png_get_image_height(png, info);
    result.colorType = png_get_color_type(png, info);
    result.bitDepth = png_get_bit_depth(png, info);
    // The row size comes from the header, so png_read_info has to run first. For 7 RGB pixels it
    // is 21 bytes.
    result.rows.assign(result.height, std::vector<std::uint8_t>(png_get_rowbytes(png, info)));
    std::vector<png_bytep> pointers;
    // These pointers lead into rows, which must not be resized until the image has been read.
    for (auto& row : result.rows) pointers.push_back(row.data());
    png_read_image(png, pointers.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    result.ok = true;
    return result;
}

// Red depends on x alone and green on y alone, so a flipped, shifted or transposed image gives
// wrong colours. On a 7 by 5 screen the largest products are 222, 212 and 77, so nothing wraps at
// 256.
Color32 Pattern(int x, int y) {
    return Color32(static_cast<std::uint8_t>(x * 37), static_cast<std::uint8_t>(y * 53),
                   static_cast<std::uint8_t>((x ^ y) * 11), 200);
}

TEST(ScreenCapture, CapturedScreenEncodesToAPngWithTheSamePixels) {
    // An odd width makes RGB rows of 21 bytes, not a multiple of 4, so row padding leaking into
    // the image would shift the pixels.
    engine::Screen::SetResolution(7, 5, true);
    Framebuffer& screen = Framebuffer::ScreenBuffer();
    ASSERT_EQ(screen.width(), 7);
    ASSERT_EQ(screen.height(), 5);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) screen.SetPixel(x, y, Pattern(x, y));
    }

    auto shot = ScreenCapture::CaptureScreenshotAsTexture();
    ASSERT_EQ(shot->format(), TextureFormat::RGB24);
    EXPECT_EQ(shot->applyCount(), 1);
    DecodedPng png = Decode(shot->EncodeToPNG());
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 7u);
    EXPECT_EQ(png.height, 5u);
    EXPECT_EQ(png.colorType, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(png.bitDepth, 8);
    // The file's first row is the top of the screen.
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            // Screen row 0 is the last stored row, hence 4 - y, and a pixel takes 3 bytes because
            // the alpha of 200 is dropped.
            const std::uint8_t* p = &png.rows[4 - y][x * 3];
            Color32 want = Pattern(x, y);
            ASSERT_EQ(Color32(p[0], p[1], p[2]), Color32(want.r, want.g, want.b)) << x << "," << y;
        }
    }
}

TEST(ScreenCapture, RgbaImageKeepsAlpha) {
    Texture2D image(3, 2, TextureFormat::RGBA32);
    image.SetPixel(0, 0, Color32(1, 2, 3, 4));
    image.SetPixel(2, 1, Color32(250, 251, 252, 253));
    image.SetPixel(3, 0, Color32(9, 9, 9, 9));  // outside: ignored
    DecodedPng png = Decode(image.EncodeToPNG());
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.colorType, PNG_COLOR_TYPE_RGB_ALPHA);
    // Pixel (0, 0) opens the lower row, which is stored second; pixel (2, 1) ends the upper row at
    // bytes 8 to 11.
    EXPECT_EQ(std::vector<std::uint8_t>(png.rows[1].begin(), png.rows[1].begin() + 4),
              (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(std::vector<std::uint8_t>(png.rows[0].begin() + 8, png.rows[0].end()),
              (std::vector<std::uint8_t>{250, 251, 252, 253}));
    EXPECT_EQ(image.GetPixel(-1, 0), Color32(0, 0, 0, 0));
}

TEST(ScreenCapture, EmptyImageEncodesToNothing) {
    // PNG has no images of zero size, so the encoder returns no bytes; negative sizes act as empty
    // too.
    EXPECT_TRUE(Texture2D(0, 4, TextureFormat::RGB24).EncodeToPNG().empty());
    EXPECT_TRUE(Texture2D(-3, -3).EncodeToPNG().empty());
}

TEST(ScreenCapture, ReadPixelsCopiesOnlyWhatBothSurfacesHold) {
    engine::Screen::SetResolution(4, 4, true);
    Framebuffer& screen = Framebuffer::ScreenBuffer();
    screen.Clear(Color32(10, 10, 10));
    screen.FillRect(2, 2, 100, 100, Color32(200, 0, 0));
    Texture2D image(3, 3, TextureFormat::RGB24);
    // The source has 3 columns and 3 rows left from (1, 1), the destination 2 columns and 3 rows
    // from (1, 0), so a 2 by 3 block is copied. Image (2, 1) comes from screen (2, 2), which is
    // red, and column 0 stays black.
    image.ReadPixels(1, 1, 10, 10, 1, 0);  // source and destination both run off the edge
    const struct {
        int x, y;
        Color32 want;
    } cases[] = {{0, 0, {0, 0, 0}},   {1, 0, {10, 10, 10}}, {2, 0, {10, 10, 10}}, {1, 1, {10, 10, 10}},
                 {2, 1, {200, 0, 0}}, {2, 2, {200, 0, 0}},  {0, 2, {0, 0, 0}}};
    for (const auto& c : cases) EXPECT_EQ(image.GetPixel(c.x, c.y), c.want) << c.x << "," << c.y;
}

TEST(ScreenCapture, ScreenshotFileIsWrittenWhole) {
    testsupport::TempDir dir;
    engine::Screen::SetResolution(16, 9, true);
    Framebuffer::ScreenBuffer().Clear(Color32(0, 128, 255));
    std::string path = (dir / "shot_1.png").string();
    ASSERT_TRUE(ScreenCapture::CaptureScreenshot(path));
    std::string text = dir.Read("shot_1.png");
    DecodedPng png = Decode(std::vector<std::uint8_t>(text.begin(), text.end()));
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 16u);
    // Byte 1 of a row is the green of its first pixel.
    EXPECT_EQ(png.rows[0][1], 128);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary left";
    // A folder that does not exist: failure, nothing left behind.
    EXPECT_FALSE(ScreenCapture::CaptureScreenshot((dir / "missing/shot.png").string()));
}

}  // namespace
