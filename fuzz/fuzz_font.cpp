// Font files from a bundle, as arbitrary bytes: a face FreeType opens must give metrics and
// glyphs at every pixel size without crashing, each glyph inside the atlas; bytes it does not
// open give no font.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/Texture2D.h"
#include "engine/ui/Font.h"
#include "fuzz/FuzzEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietEngineLog();
    auto font = engine::Font::FromBytes("fuzz", std::vector<std::uint8_t>(data, data + size));
    if (!font) return 0;
    if (!font->hasFace()) fuzz::Fail("a font that opened has no face");
    const int atlas = engine::Font::ATLAS_SIZE;
    for (int px : {1, 13, 64, engine::Font::MAX_PIXEL_SIZE}) {
        font->ascender(px);
        font->descender(px);
        font->lineHeight(px);
        for (char32_t cp : {U'A', U'g', U' ', U'\u00e9', U'\u4e2d', U'\U0001F600', U'\0', char32_t(0x10FFFF)}) {
            const engine::Glyph& g = font->GetGlyph(cp, px);
            if (g.width < 0 || g.height < 0 || g.atlasX < 0 || g.atlasY < 0 || g.atlasX + g.width > atlas ||
                g.atlasY + g.height > atlas)
                fuzz::Fail("a glyph lies outside the atlas");
        }
    }
    if (font->atlas().width() != atlas) fuzz::Fail("the atlas changed its size");
    return 0;
}
