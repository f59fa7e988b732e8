#include "engine/render/PngImage.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

std::uint32_t ReadBE32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}

// The bytes of every IDAT chunk the file holds (a chunk cut short counts with what is there).
std::uint64_t ImageDataBytes(const std::uint8_t* data, std::size_t size) {
    std::uint64_t total = 0;
    std::size_t pos = 8;
    while (size - pos >= 8) {
        const std::uint64_t length = ReadBE32(data + pos);
        const std::uint8_t* type = data + pos + 4;
        pos += 8;
        const std::uint64_t present = std::min<std::uint64_t>(length, size - pos);
        if (std::memcmp(type, "IDAT", 4) == 0) total += present;
        if (std::memcmp(type, "IEND", 4) == 0 || present < length) break;
        pos += static_cast<std::size_t>(present);
        if (size - pos < 4) break;
        pos += 4;  // CRC
    }
    return total;
}

// The fewest bytes the image's pixels take before compression, from the IHDR chunk (which
// libpng has already checked): width x height x bits per pixel, without filter bytes.
std::uint64_t RawImageBytes(const std::uint8_t* data, std::size_t size) {
    if (size < 33 || std::memcmp(data + 12, "IHDR", 4) != 0) return 0;
    const std::uint64_t width = ReadBE32(data + 16), height = ReadBE32(data + 20);
    const std::uint64_t depth = data[24];
    std::uint64_t channels = 1;
    switch (data[25]) {
        case 2: channels = 3; break;
        case 4: channels = 2; break;
        case 6: channels = 4; break;
        default: break;  // grey, palette
    }
    return width * height * depth * channels / 8;
}

}  // namespace

bool PngImage::Decode(const std::uint8_t* data, std::size_t size, int maxSide, std::string& error) {
    const std::uint64_t side = maxSide > 0 ? static_cast<std::uint64_t>(maxSide) : 0;
    return Decode(data, size, maxSide, side * side, error);
}

bool PngImage::Decode(const std::uint8_t* data, std::size_t size, int maxSide, std::uint64_t maxPixels,
                      std::string& error) {
    width = height = 0;
    rgba.clear();
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        error = "not a PNG file";
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        error = image.message[0] ? image.message : "unreadable PNG header";
        png_image_free(&image);
        return false;
    }
    if (image.width == 0 || image.height == 0 || image.width > static_cast<png_uint_32>(maxSide) ||
        image.height > static_cast<png_uint_32>(maxSide)) {
        error = "image of " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                " pixels exceeds the limit of " + std::to_string(maxSide) + " per side";
        png_image_free(&image);
        return false;
    }
    const std::uint64_t pixelCount = std::uint64_t(image.width) * image.height;
    if (pixelCount > maxPixels) {
        error = "image of " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                " pixels exceeds the limit of " + std::to_string(maxPixels) + " pixels";
        png_image_free(&image);
        return false;
    }
    const std::uint64_t needed = RawImageBytes(data, size) / MAX_DEFLATE_RATIO;
    const std::uint64_t held = ImageDataBytes(data, size);
    if (held < needed) {
        error = "image of " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                " pixels needs at least " + std::to_string(needed) + " bytes of image data, the file holds " +
                std::to_string(held);
        png_image_free(&image);
        return false;
    }
    // Only now, with the size known to be allowed and backed by data, the pixels are allocated.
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
