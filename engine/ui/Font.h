#pragma once
// engine::Font: a TrueType (or any FreeType-readable) font and its glyph atlas. Glyphs are
// rasterised by FreeType at the pixel size asked for, once, into one Alpha8 atlas texture per
// font (shelf-packed, one pixel apart); texts reference the atlas by uv. The atlas is applied
// after new glyphs arrive, so the painter's copy follows. A full atlas logs one warning and
// further glyphs come out empty.
// Default(): DejaVu Sans from its Debian path, else what fontconfig picks for "DejaVu Sans",
// else a font without a face whose glyphs are all empty (logged), so texts still lay out.
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

class Texture2D;

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

struct Glyph {
    int advance = 0;  // pixels to the next pen position
    int left = 0;     // from the pen to the bitmap's left edge
    int top = 0;      // from the baseline up to the bitmap's top edge
    int width = 0;
    int height = 0;
    int atlasX = 0, atlasY = 0;  // lower-left corner in the atlas
};

class Font : public Object {
    ENGINE_TYPE(Font, Object)
public:
    static constexpr const char* DEFAULT_FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr int ATLAS_SIZE = 2048;
    static constexpr int MAX_PIXEL_SIZE = 256;

    Font();
    ~Font() override;

    // Null (logged) when FreeType cannot open the bytes.
    static std::shared_ptr<Font> FromBytes(std::string name, std::vector<std::uint8_t> bytes);
    static std::shared_ptr<Font> FromFile(const std::string& path);
    static std::shared_ptr<Font> Default();

    bool hasFace() const;
    // Pixel sizes are clamped to 1..MAX_PIXEL_SIZE. A style the font has no face for is
    // synthesised from the regular face (emboldened, slanted); all styles share the atlas.
    const Glyph& GetGlyph(char32_t codepoint, int pixelSize, FontStyle style = FontStyle::Normal);
    // Another face of the family for a style (the default font takes DejaVu Sans Bold, Oblique
    // and Bold Oblique when they are installed). False (logged) when FreeType cannot open it.
    bool AddStyleFace(FontStyle style, std::vector<std::uint8_t> bytes);
    bool HasStyleFace(FontStyle style) const;
    int ascender(int pixelSize);
    int descender(int pixelSize);  // negative below the baseline
    int lineHeight(int pixelSize);
    const Texture2D& atlas() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
