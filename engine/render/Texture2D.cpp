/*
 * Keeps an image in memory as tightly packed rows, bottom row first, and moves pixels between it,
 * the screen framebuffer and PNG data. Pixel access goes through At, which does the bounds check
 * and the addressing for the other methods. Encoding runs libpng behind C callbacks that report
 * through a PngWriter, while loading decodes into a separate image first and then replaces size,
 * format and pixels together.
 */
#include "engine/render/Texture2D.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <new>

#include "engine/platform/ServiceLog.h"
#include "engine/render/Framebuffer.h"

namespace engine {

// The buffer is sized from the clamped members, not the arguments, so width_, height_ and format_
// must be declared before pixels_. A negative side becomes 0 and gives an empty texture.
Texture2D::Texture2D(int width, int height, TextureFormat format, bool /*mipChain*/)
    : Object("Texture2D"),
      width_(std::clamp(width, 0, MAX_SIDE)),
      height_(std::clamp(height, 0, MAX_SIDE)),
      format_(format),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * BytesPerPixel(), 0) {}

// Null outside the image. In a 4 pixel wide RGBA32 texture, (1, 2) is at byte (2 * 4 + 1) * 4 =
// 36. The pointer is good only until pixels_ is replaced, as LoadImage does.
std::uint8_t* Texture2D::At(int x, int y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return nullptr;
    return &pixels_[(static_cast<std::size_t>(y) * width_ + x) * BytesPerPixel()];
}

const std::uint8_t* Texture2D::At(int x, int y) const { return const_cast<Texture2D*>(this)->At(x, y); }

// Outside the image the result is transparent black. Channels the format lacks are filled in:
// white for Alpha8's colour, 255 for RGB24's alpha.
Color32 Texture2D::GetPixel(int x, int y) const {
    const std::uint8_t* p = At(x, y);
    if (!p) return Color32(0, 0, 0, 0);
    if (format_ == TextureFormat::Alpha8) return Color32(255, 255, 255, p[0]);
    return Color32(p[0], p[1], p[2], format_ == TextureFormat::RGBA32 ? p[3] : 255);
}

// Writes outside the image are ignored, and so are the channels the format does not store.
void Texture2D::SetPixel(int x, int y, Color32 color) {
    std::uint8_t* p = At(x, y);
    if (!p) return;
    if (format_ == TextureFormat::Alpha8) {
        p[0] = color.a;
        return;
    }
    p[0] = color.r;
    p[1] = color.g;
    p[2] = color.b;
    if (format_ == TextureFormat::RGBA32) p[3] = color.a;
}

void Texture2D::ReadPixels(int x, int y, int width, int height, int destX, int destY) {
    const Framebuffer& screen = Framebuffer::ScreenBuffer();
    for (long long row = 0; row < height; ++row) {
        for (long long col = 0; col < width; ++col) {
            // 64-bit sums, so an offset near the int limit cannot overflow before the bounds are
            // tested.
            long long sx = x + col, sy = y + row, dx = destX + col, dy = destY + row;
            // Pixels off the screen are skipped, not cleared: the texture keeps what it had there.
            if (sx < 0 || sy < 0 || sx >= screen.width() || sy >= screen.height()) continue;
            if (dx < 0 || dy < 0 || dx >= width_ || dy >= height_) continue;
            SetPixel(static_cast<int>(dx), static_cast<int>(dy),
                     screen.GetPixel(static_cast<int>(sx), static_cast<int>(sy)));
        }
    }
}

namespace {

// Receives both the encoded bytes and libpng's error text; the callbacks reach it through the
// pointers given to libpng.
struct PngWriter {
    std::vector<std::uint8_t> bytes;
    std::string error;
};

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* writer = static_cast<PngWriter*>(png_get_io_ptr(png));
    // The failure is only noted in the handler, because png_error jumps away and must not do so
    // from inside a catch block.
    bool stored = true;
    try {
        writer->bytes.insert(writer->bytes.end(), data, data + length);
    } catch (const std::bad_alloc&) {
        stored = false;
    }
    // No exception may cross libpng's C frames; its own error path unwinds them.
    if (!stored) png_error(png, "out of memory");
}

void Flush(png_structp) {}

// libpng requires that an error handler does not return; the jump lands at the setjmp in Encode.
void OnError(png_structp png, png_const_charp message) {
    auto* writer = static_cast<PngWriter*>(png_get_error_ptr(png));
    writer->error = message ? message : "unknown error";
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Everything libpng touches lives in the caller's frame, with no destructors between the
// setjmp and a longjmp out of libpng.
bool Encode(PngWriter& writer, const std::vector<png_bytep>& rows, int width, int height, int colorType) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &writer, OnError, OnWarning);
    if (!png) return writer.error = "cannot create the encoder", false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return writer.error = "cannot create the encoder", false;
    }
    // Errors raised by the calls below come back here with a nonzero value. png and info are not
    // changed between the setjmp and such a jump, so both still hold valid values for the
    // clean-up.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &writer, AppendBytes, Flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
    if (width_ == 0 || height_ == 0) {
        detail::ServiceLogError("EncodeToPNG: the image has no pixels");
        return {};
    }
    // PNG stores the top row first; ours is the bottom row.
    std::vector<png_bytep> rows(static_cast<std::size_t>(height_));
    std::size_t stride = static_cast<std::size_t>(width_) * BytesPerPixel();
    for (int r = 0; r < height_; ++r) {
        // With 3 rows, r = 0 points at stored row 2 and r = 2 at row 0. The rows point into
        // pixels_ and no pixel is copied; the cast only suits libpng's signature, as writing does
        // not modify them.
        rows[r] = const_cast<png_bytep>(pixels_.data() + static_cast<std::size_t>(height_ - 1 - r) * stride);
    }
    PngWriter writer;
    // Must agree with BytesPerPixel, since libpng reads each row by this type's size. Alpha8 is
    // written as greyscale, its alpha as the brightness.
    int colorType = format_ == TextureFormat::RGBA32  ? PNG_COLOR_TYPE_RGB_ALPHA
                    : format_ == TextureFormat::RGB24 ? PNG_COLOR_TYPE_RGB
                                                      : PNG_COLOR_TYPE_GRAY;
    if (!Encode(writer, rows, width_, height_, colorType)) {
        detail::ServiceLogError("EncodeToPNG: " + writer.error);
        return {};
    }
    // A member of a local is not moved implicitly; without the move the whole file would be
    // copied.
    return std::move(writer.bytes);
}

}  // namespace engine

#include "engine/assets/ContentLimits.h"
#include "engine/render/PngImage.h"

namespace engine {

// A limit of 1,000,000 pixels gives 8,000,000 + 1,048,576 = 9,048,576 bytes.
std::uint64_t Texture2D::MaxPngFileBytes() {
    // Eight bytes a pixel (16-bit RGBA stored uncompressed) and a MiB for chunks and filters.
    return ContentLimits::Current().maxImagePixels * 8 + (1u << 20);
}

// A failed decode returns before any member is touched, so the old image stays. On success the
// format becomes RGBA32, whatever it was before.
bool Texture2D::LoadImage(const std::vector<std::uint8_t>& png) {
    PngImage image;
    std::string error;
    if (!image.Decode(png.data(), png.size(), MAX_DECODE_SIDE, ContentLimits::Current().maxImagePixels, error)) {
        detail::ServiceLogError("Texture2D " + GetName() + ": cannot load the image: " + error);
        return false;
    }
    width_ = image.width;
    height_ = image.height;
    format_ = TextureFormat::RGBA32;
    pixels_ = std::move(image.rgba);
    Apply();
    return true;
}

std::shared_ptr<Texture2D> Texture2D::FromPNG(std::string name, const std::vector<std::uint8_t>& png) {
    auto texture = std::make_shared<Texture2D>(0, 0);
    // Named before loading, so that a decoding error is logged with the texture's name.
    texture->SetName(std::move(name));
    if (!texture->LoadImage(png)) return nullptr;
    return texture;
}

}  // namespace engine
