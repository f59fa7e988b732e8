/*
 * Opens font bytes with FreeType and serves glyphs and line metrics per pixel size, drawing each
 * glyph on first request and caching the result. A font holds up to four faces, one per style; the
 * regular one must exist before others are added, and it alone supplies the line metrics. GetGlyph
 * looks in the cache, and on a miss Render picks a face, sets its size, rasterises, reserves atlas
 * room through Place and copies the pixels in. All sizes and styles share one atlas and one
 * packing cursor, and space once taken is not given back.
 */
#include "engine/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <array>
#include <map>
#include <tuple>

#include "engine/render/Texture2D.h"
#include "engine/runtime/Debug.h"

namespace engine {

namespace {

// Started on first use. A failed start is kept as null and not retried; OpenFace turns it into an
// error. Nothing here shuts the library down, so faces freed late, such as the default font's at
// exit, can still use it.
FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) Debug::LogError("Font: FreeType does not start");
        return l;
    }();
    return lib;
}

// Returns an empty string when nothing matches. Fontconfig answers with the nearest font it has,
// so the file may belong to another family. Both substitution calls must come before FcFontMatch,
// which expects a completed pattern.
std::string FontconfigPath(const char* family) {
    std::string path;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    if (!pattern) return path;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* file = nullptr;
        // The file string belongs to the match, so it is copied into path before the match is
        // destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) path = reinterpret_cast<char*>(file);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return path;
}

struct Metrics {
    int ascender = 0, descender = 0, height = 0;
};

// One FreeType face: FreeType reads it from `bytes` for its whole life.
struct FontFace {
    std::vector<std::uint8_t> bytes;
    FT_Face face = nullptr;
    int currentSize = 0;
    // The destructor body runs before the members are destroyed, so FreeType lets go of the face
    // while its bytes still exist.
    ~FontFace() {
        if (face) FT_Done_Face(face);
    }
    // Skips FreeType when the size is already set. A failed change leaves currentSize alone, so
    // the next call with that size tries again.
    bool SetSize(int px) {
        if (!face) return false;
        if (px == currentSize) return true;
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px)) != 0) return false;
        currentSize = px;
        return true;
    }
};


}  // namespace

struct Font::Impl {
    std::array<std::unique_ptr<FontFace>, 4> faces;  // by FontStyle; [0] is the regular face
    Texture2D atlas{Font::ATLAS_SIZE, Font::ATLAS_SIZE, TextureFormat::Alpha8};
    // Keyed by clamped pixel size, style index and code point. AddStyleFace reads the style as the
    // second element, so the order matters.
    std::map<std::tuple<int, int, char32_t>, Glyph> glyphs;
    std::map<int, Metrics> metrics;
    // The packing cursor: the next free x, the bottom of the current shelf and its tallest glyph
    // so far. Starting at 1 keeps an empty border at the left and bottom edges.
    int shelfX = 1, shelfY = 1, shelfHeight = 0;
    bool full = false;

    FT_Face regular() const { return faces[0] ? faces[0]->face : nullptr; }
    bool SetSize(int px) { return faces[0] && faces[0]->SetSize(px); }

    const Metrics& MetricsAt(int px) {
        auto it = metrics.find(px);
        if (it != metrics.end()) return it->second;
        Metrics m;
        if (SetSize(px)) {
            const FT_Size_Metrics& sm = regular()->size->metrics;
            // FreeType gives 64ths of a pixel, and adding 32 before the shift rounds to the
            // nearest: 600 (9.375 px) becomes 632 >> 6 = 9. The descender is negative and its
            // division truncates towards zero, so 32 is subtracted instead: -160 (-2.5 px) gives
            // -192 / 64 = -3.
            m.ascender = static_cast<int>((sm.ascender + 32) >> 6);
            m.descender = static_cast<int>((sm.descender - 32) / 64);
            m.height = static_cast<int>((sm.height + 32) >> 6);
        } else {
            // Without a usable face the metrics are estimated so that text still gets line
            // heights: 20 px gives ascender 16, descender -4 and height 23.
            m = {px * 4 / 5, -(px / 5), px + px / 6};
        }
        return metrics.emplace(px, m).first->second;
    }

    // Room for w x h in the atlas, or false when it is full.
    bool Place(int w, int h, int& x, int& y) {
        if (w + 2 > Font::ATLAS_SIZE || h + 2 > Font::ATLAS_SIZE) return false;
        if (shelfX + w + 1 > Font::ATLAS_SIZE) {
            shelfX = 1;
            shelfY += shelfHeight + 1;
            shelfHeight = 0;
        }
        if (shelfY + h + 1 > Font::ATLAS_SIZE) return false;
        x = shelfX;
        y = shelfY;
        shelfX += w + 1;
        shelfHeight = std::max(shelfHeight, h);
        return true;
    }

    // A glyph of the style's own face, or one synthesised from the regular face (FreeType
    // emboldens and slants the outline) when the font has no face for the style.
    Glyph Render(char32_t cp, int px, FontStyle style) {
        Glyph g;
        FontFace* own = faces[static_cast<std::size_t>(style)].get();
        FontFace* face = own && own->face ? own : faces[0].get();
        if (!face || !face->SetSize(px)) return g;
        const bool synthesise = face != own && style != FontStyle::Normal;
        if (!synthesise) {
            if (FT_Load_Char(face->face, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) return g;
        } else {
            // Embolden and oblique work on the outline here, so embedded bitmaps are refused and
            // rendering waits until the outline has been changed.
            if (FT_Load_Char(face->face, cp, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) != 0) return g;
            if (style == FontStyle::Bold || style == FontStyle::BoldAndItalic) FT_GlyphSlot_Embolden(face->face->glyph);
            if (style == FontStyle::Italic || style == FontStyle::BoldAndItalic) FT_GlyphSlot_Oblique(face->face->glyph);
            if (FT_Render_Glyph(face->face->glyph, FT_RENDER_MODE_NORMAL) != 0) return g;
        }
        const FT_GlyphSlot slot = face->face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        // A space ends here: it has an advance but no pixels, so it takes no atlas room.
        if (bm.width == 0 || bm.rows == 0 || bm.pixel_mode != FT_PIXEL_MODE_GRAY) return g;
        int x = 0, y = 0;
        if (!Place(static_cast<int>(bm.width), static_cast<int>(bm.rows), x, y)) {
            // The flag only limits the warning to one per font. The glyph keeps its advance, so
            // the text after it stays in place, and a later, lower glyph may still find room.
            if (!full) Debug::LogWarning("Font: the glyph atlas is full; further glyphs are left empty");
            full = true;
            return g;
        }
        g.width = static_cast<int>(bm.width);
        g.height = static_cast<int>(bm.rows);
        g.atlasX = x;
        g.atlasY = y;
        std::uint8_t* dst = atlas.MutableRawTextureData();
        // FreeType's rows run top down; the atlas's bottom up.
        for (int r = 0; r < g.height; ++r) {
            // Rows are stepped by pitch, which can differ from the width because of padding. For a
            // glyph 12 high at y = 1, source row 0 goes to atlas row 12 and row 11 to atlas row 1.
            const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(r) * bm.pitch;
            std::copy(src, src + g.width, dst + static_cast<std::size_t>(y + g.height - 1 - r) * Font::ATLAS_SIZE + x);
        }
        atlas.Apply();
        return g;
    }
};

Font::Font() : Object("Font"), impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

namespace {

std::unique_ptr<FontFace> OpenFace(std::vector<std::uint8_t> bytes, const std::string& name) {
    auto face = std::make_unique<FontFace>();
    // The bytes move into their final place before the face is opened, because FreeType keeps the
    // pointer. They must not be resized or replaced while the face lives.
    face->bytes = std::move(bytes);
    FT_Library lib = Library();
    const FT_Error err =
        lib ? FT_New_Memory_Face(lib, face->bytes.data(), static_cast<FT_Long>(face->bytes.size()), 0, &face->face)
            : FT_Err_Cannot_Open_Resource;
    if (err != 0 || !face->face) {
        face->face = nullptr;
        Debug::LogError("Font: FreeType cannot open " + name + " (error " + std::to_string(err) + ")");
        return nullptr;
    }
    return face;
}

std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

std::shared_ptr<Font> Font::FromBytes(std::string name, std::vector<std::uint8_t> bytes) {
    auto face = OpenFace(std::move(bytes), name);
    if (!face) return nullptr;
    auto font = std::make_shared<Font>();
    font->SetName(name);
    font->impl_->faces[0] = std::move(face);
    return font;
}

// Normal is refused, as is a font without a regular face. A failed open leaves any earlier face
// for the style in use. On success, references from GetGlyph to glyphs of this style become
// invalid, since their cache entries are erased.
bool Font::AddStyleFace(FontStyle style, std::vector<std::uint8_t> bytes) {
    if (style == FontStyle::Normal || !hasFace()) return false;
    auto face = OpenFace(std::move(bytes), GetName() + " (style face)");
    if (!face) return false;
    impl_->faces[static_cast<std::size_t>(style)] = std::move(face);
    // Glyphs of that style drawn so far were synthesised: draw them again from the face.
    std::erase_if(impl_->glyphs, [style](const auto& entry) { return std::get<1>(entry.first) == static_cast<int>(style); });
    return true;
}

bool Font::HasStyleFace(FontStyle style) const {
    const auto& f = impl_->faces[static_cast<std::size_t>(style)];
    return f && f->face;
}

std::shared_ptr<Font> Font::FromFile(const std::string& path) {
    std::vector<std::uint8_t> bytes = ReadAll(path);
    if (bytes.empty()) {
        Debug::LogError("Font: cannot read " + path);
        return nullptr;
    }
    return FromBytes(std::filesystem::path(path).filename().string(), std::move(bytes));
}

// Built once, on the first call, and shared by all callers afterwards, so a style face added to it
// affects every text that uses it.
std::shared_ptr<Font> Font::Default() {
    static std::shared_ptr<Font> font = [] {
        std::error_code ec;
        std::shared_ptr<Font> f;
        if (std::filesystem::exists(DEFAULT_FONT_PATH, ec)) f = FromFile(DEFAULT_FONT_PATH);
        if (!f) {
            const std::string path = FontconfigPath("DejaVu Sans");
            if (!path.empty()) f = FromFile(path);
        }
        if (!f) {
            Debug::LogError("Font: no default font found; texts will show no glyphs");
            f = std::make_shared<Font>();
        }
        f->SetName("DejaVuSans");
        // The family's own bold and oblique faces where they are installed beside it.
        const std::filesystem::path dir = std::filesystem::path(DEFAULT_FONT_PATH).parent_path();
        const std::pair<FontStyle, const char*> styles[] = {{FontStyle::Bold, "DejaVuSans-Bold.ttf"},
                                                           {FontStyle::Italic, "DejaVuSans-Oblique.ttf"},
                                                           {FontStyle::BoldAndItalic, "DejaVuSans-BoldOblique.ttf"}};
        // A missing file reads as empty and is skipped without a log, leaving that style to be
        // synthesised. A font without a regular face refuses them all.
        for (const auto& [style, file] : styles)
            if (auto bytes = ReadAll((dir / file).string()); !bytes.empty()) f->AddStyleFace(style, std::move(bytes));
        return f;
    }();
    return font;
}

bool Font::hasFace() const { return impl_->regular() != nullptr; }

// Clamping comes before the key is made, so sizes 300 and 256 share one entry. Empty results are
// cached too and not retried. Map insertions do not move entries, so the returned reference
// survives later calls.
const Glyph& Font::GetGlyph(char32_t cp, int px, FontStyle style) {
    px = std::clamp(px, 1, MAX_PIXEL_SIZE);
    const int styleIndex = std::clamp(static_cast<int>(style), 0, 3);
    auto key = std::make_tuple(px, styleIndex, cp);
    auto it = impl_->glyphs.find(key);
    if (it != impl_->glyphs.end()) return it->second;
    return impl_->glyphs.emplace(key, impl_->Render(cp, px, static_cast<FontStyle>(styleIndex))).first->second;
}

int Font::ascender(int px) { return impl_->MetricsAt(std::clamp(px, 1, MAX_PIXEL_SIZE)).ascender; }
int Font::descender(int px) { return impl_->MetricsAt(std::clamp(px, 1, MAX_PIXEL_SIZE)).descender; }
int Font::lineHeight(int px) { return impl_->MetricsAt(std::clamp(px, 1, MAX_PIXEL_SIZE)).height; }

const Texture2D& Font::atlas() const { return impl_->atlas; }

}  // namespace engine
