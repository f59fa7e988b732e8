/*
 * Decodes a PNG held in memory into RGBA bytes, bottom row first, through libpng's simplified API:
 * the header is read and checked before the pixels are allocated and decoded.
 */
#include "engine/render/PngImage.h"

#include <png.h>

#include <cstring>

namespace engine {

bool PngImage::Decode(const std::uint8_t* data, std::size_t size, int maxSide, std::string& error) {
    // Emptied first, so a failed decode leaves no earlier image behind.
    width = height = 0;
    rgba.clear();
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        error = "not a PNG file";
        return false;
    }
    png_image image;
    // libpng needs the struct zeroed, with its version set, before reading begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        error = image.message[0] ? image.message : "unreadable PNG header";
        png_image_free(&image);
        return false;
    }
    // Checked from the header alone, so an oversized image is refused before its pixel buffer is
    // allocated.
    if (image.width == 0 || image.height == 0 || image.width > static_cast<png_uint_32>(maxSide) ||
        image.height > static_cast<png_uint_32>(maxSide)) {
        error = "image of " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                " pixels exceeds the limit of " + std::to_string(maxSide) + " per side";
        png_image_free(&image);
        return false;
    }
    // Must precede the size and stride macros, which compute from the format: a 2x3 image takes 24
    // bytes.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A negative stride stores the top row last: the bottom row comes first, as ours do.
    const png_int_32 stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), stride, nullptr)) {
        error = image.message[0] ? image.message : "broken PNG data";
        png_image_free(&image);
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    rgba = std::move(pixels);
    png_image_free(&image);
    return true;
}

}  // namespace engine
