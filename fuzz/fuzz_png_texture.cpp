// PNG bytes from a bundle to a texture and onto the screen. Bytes that decode must give a texture
// of the size they claim, within the side limit, that encodes and decodes back to the same
// pixels, and that the painter can stretch over a small framebuffer; bytes that do not decode
// must leave a reason and no texture.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/Framebuffer.h"
#include "engine/render/Painter.h"
#include "engine/render/PngImage.h"
#include "engine/render/Texture2D.h"
#include "fuzz/FuzzEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietEngineLog();
    const std::vector<std::uint8_t> bytes(data, data + size);
    // Keep the fuzzer's memory bounded: the engine's own limit allows 8192 x 8192.
    engine::PngImage probe;
    std::string error;
    const bool decodes = probe.Decode(data, size, 2048, error);
    if (!decodes && error.empty()) fuzz::Fail("a refused PNG has no reason");
    if (!decodes) return 0;
    auto texture = engine::Texture2D::FromPNG("fuzz", bytes);
    if (!texture) fuzz::Fail("bytes that decode make no texture");
    if (texture->width() != probe.width || texture->height() != probe.height || texture->width() <= 0 ||
        texture->width() > engine::Texture2D::MAX_DECODE_SIDE)
        fuzz::Fail("the texture's size is not the image's");
    if (texture->GetRawTextureData().size() != static_cast<std::size_t>(texture->width()) * texture->height() * 4)
        fuzz::Fail("the texture's pixels do not fill it");
    const auto png = texture->EncodeToPNG();
    engine::PngImage back;
    if (!back.Decode(png.data(), png.size(), 2048, error) || back.rgba != texture->GetRawTextureData())
        fuzz::Fail("the texture does not encode and decode back to the same pixels");
    engine::Framebuffer fb(16, 16);
    engine::Painter painter(fb);
    const engine::PaintVertex quad[4] = {{-1, -1, {255, 255, 255, 200}, 0, 0},
                                         {-1, 17, {255, 255, 255, 200}, 0, 1},
                                         {17, 17, {255, 255, 255, 200}, 1, 1},
                                         {17, -1, {255, 255, 255, 200}, 1, 0}};
    const int indices[6] = {0, 1, 2, 2, 3, 0};
    painter.DrawTriangles(quad, 4, indices, 6, texture.get(), painter.FullClip());
    return 0;
}
