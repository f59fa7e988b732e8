#pragma once
// Texture2D: an image in memory (24-bit RGB or 32-bit RGBA), owned by whoever created or loaded
// it. Pixel (0, 0) is the lower-left corner. ReadPixels copies from the screen's framebuffer,
// Apply commits the pixels (nothing to upload here), EncodeToPNG gives the PNG file bytes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Color32.h"

namespace engine {

// Alpha8 holds coverage only (glyph atlases); it reads as white with that alpha.
enum class TextureFormat { Alpha8 = 1, RGB24 = 3, RGBA32 = 4 };

class Texture2D : public Object {
    ENGINE_TYPE(Texture2D, Object)
public:
    static constexpr int MAX_SIDE = 16384;

    // Sides are clamped to 0..MAX_SIDE; the pixels start transparent black (black for RGB24).
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = false);

    int width() const { return width_; }
    int height() const { return height_; }
    TextureFormat format() const { return format_; }
    int BytesPerPixel() const { return static_cast<int>(format_); }

    // Outside the image: reads give transparent black, writes do nothing.
    Color32 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color32 color);

    // Copies the screen rectangle (x, y, width, height) to (destX, destY) of this image; the part
    // outside either surface is left out.
    void ReadPixels(int x, int y, int width, int height, int destX, int destY);
    void Apply() { ++applyCount_; }
    int applyCount() const { return applyCount_; }

    // Row-major from the bottom row, BytesPerPixel() bytes per pixel.
    const std::vector<std::uint8_t>& GetRawTextureData() const { return pixels_; }

    // PNG bytes (8 bits per channel, RGB or RGBA as the format); empty when encoding fails or
    // the image has no pixels (logged).
    std::vector<std::uint8_t> EncodeToPNG() const;

    // Replaces the image with decoded PNG bytes (as RGBA32, whatever the file stores) and
    // applies it. Bytes that are not a PNG, an image with a side above MAX_DECODE_SIDE or more
    // pixels than app.json's "content"."maxImagePixels" (ContentLimits), or a file with too
    // little image data for the size it claims, leave the texture as it was and return false
    // with the reason logged; no pixel memory is taken for them.
    static constexpr int MAX_DECODE_SIDE = 8192;
    // The largest PNG file an image within the pixel limit can need: the most bytes a bundle
    // entry of a texture or sprite may declare.
    static std::uint64_t MaxPngFileBytes();
    bool LoadImage(const std::vector<std::uint8_t>& png);
    // A new texture from PNG bytes; null (logged) when they do not decode.
    static std::shared_ptr<Texture2D> FromPNG(std::string name, const std::vector<std::uint8_t>& png);

    // Row-major from the bottom row; for writers that fill whole images (glyph atlases).
    std::uint8_t* MutableRawTextureData() { return pixels_.data(); }

private:
    std::uint8_t* At(int x, int y);
    const std::uint8_t* At(int x, int y) const;

    int width_;
    int height_;
    TextureFormat format_;
    int applyCount_ = 0;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace engine
