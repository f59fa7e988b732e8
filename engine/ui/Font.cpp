/*
 * Turns code points into glyph boxes backed by pixels in one texture. GetGlyph answers from a
 * cache keyed by size and code point; on a miss Render sets the face's size, rasterises, asks
 * Place for room and copies the pixels in. The face holds a single current size that Render and
 * MetricsAt share, so both go through SetSize before reading from it. Loading runs from FromFile
 * to FromBytes, which gives the face memory that must stay put until the face is closed.
 */
#include "engine/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/render/Texture2D.h"
#include "engine/runtime/Debug.h"

namespace engine {

namespace {

// The handle is made on the first call and kept, even when it is null after a failed start, so
// FromBytes checks it. Nothing here releases it, so a font held in a static, like the one in
// Default, can still close its face at exit.
FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) Debug::LogError("Font: FreeType does not start");
        return l;
    }();
    return lib;
}

std::string FontconfigPath(const char* family) {
    std::string path;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    if (!pattern) return path;
    // Fontconfig expects both substitutions before FcFontMatch. The match is the closest installed
    // font, so the file may belong to another family.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* file = nullptr;
        // The string belongs to the match, so it is copied before the pattern is destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) path = reinterpret_cast<char*>(file);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return path;
}

struct Metrics {
    int ascender = 0, descender = 0, height = 0;
};

}  // namespace

struct Font::Impl {
    std::vector<std::uint8_t> bytes;  // FreeType reads the face from here for its whole life
    FT_Face face = nullptr;
    Texture2D atlas{Font::ATLAS_SIZE, Font::ATLAS_SIZE, TextureFormat::Alpha8};
    std::map<std::pair<int, char32_t>, Glyph> glyphs;
    std::map<int, Metrics> metrics;
    int shelfX = 1, shelfY = 1, shelfHeight = 0;
    bool full = false;
    int currentSize = 0;

    // The destructor body runs before the members are destroyed, so the face closes while the
    // bytes it reads still exist.
    ~Impl() {
        if (face) FT_Done_Face(face);
    }

    // A currentSize of 0 means no size is set yet, and callers pass at least 1, so the first call
    // does reach FreeType. After a failure currentSize keeps its old value.
    bool SetSize(int px) {
        if (!face) return false;
        if (px == currentSize) return true;
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px)) != 0) return false;
        currentSize = px;
        return true;
    }

    const Metrics& MetricsAt(int px) {
        auto it = metrics.find(px);
        if (it != metrics.end()) return it->second;
        Metrics m;
        if (SetSize(px)) {
            const FT_Size_Metrics& sm = face->size->metrics;
            // FreeType gives these in 1/64 pixel, and adding half a pixel rounds to nearest: 950
            // becomes 982 >> 6 = 15. The descender is normally negative and the division truncates
            // towards zero, so half is subtracted instead: -242 becomes -274 / 64 = -4.
            m.ascender = static_cast<int>((sm.ascender + 32) >> 6);
            m.descender = static_cast<int>((sm.descender - 32) / 64);
            m.height = static_cast<int>((sm.height + 32) >> 6);
        } else {
            // Estimates for a font without a usable face, so lines keep a height: 20 pixels give
            // 16, -4 and 23.
            m = {px * 4 / 5, -(px / 5), px + px / 6};
        }
        return metrics.emplace(px, m).first->second;
    }

    // Room for w x h in the atlas, or false when it is full.
    bool Place(int w, int h, int& x, int& y) {
        // The 2 is one empty pixel on either side; a glyph that fails here would not fit even an
        // empty atlas.
        if (w + 2 > Font::ATLAS_SIZE || h + 2 > Font::ATLAS_SIZE) return false;
        // Starts a new shelf above the tallest glyph of the current one, giving up the space left
        // on it. With shelfX 2040 and w 10, 2051 exceeds 2048; a shelf at 1 with height 20 is then
        // followed by one at 22.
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

    Glyph Render(char32_t cp, int px) {
        Glyph g;
        // A failure gives a blank glyph with no advance, which GetGlyph caches, so it is not tried
        // again. A code point the font lacks is not a failure: FreeType then loads the font's
        // missing-character glyph.
        if (!SetSize(px) || FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) return g;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        // The advance is already set, so a space still moves the pen although it takes no atlas
        // room.
        if (bm.width == 0 || bm.rows == 0 || bm.pixel_mode != FT_PIXEL_MODE_GRAY) return g;
        int x = 0, y = 0;
        if (!Place(static_cast<int>(bm.width), static_cast<int>(bm.rows), x, y)) {
            if (!full) Debug::LogWarning("Font: the glyph atlas is full; further glyphs are left empty");
            // The flag only mutes repeated warnings. Place is still asked for later glyphs, and a
            // smaller one may fit.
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
            // The pitch is the byte step between rows and can be larger than the width, so rows
            // are copied one by one.
            const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(r) * bm.pitch;
            // With y = 1 and a height of 10, source row 0 lands in atlas row 10 and source row 9
            // in atlas row 1.
            std::copy(src, src + g.width, dst + static_cast<std::size_t>(y + g.height - 1 - r) * Font::ATLAS_SIZE + x);
        }
        atlas.Apply();
        return g;
    }
};

Font::Font() : Object("Font"), impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::FromBytes(std::string name, std::vector<std::uint8_t> bytes) {
    auto font = std::make_shared<Font>();
    font->SetName(name);
    Impl& impl = *font->impl_;
    // FreeType does not copy a memory face, so the bytes move to their final home before it is
    // opened, and impl.bytes must not be changed or resized afterwards.
    impl.bytes = std::move(bytes);
    FT_Library lib = Library();
    const FT_Error err =
        lib ? FT_New_Memory_Face(lib, impl.bytes.data(), static_cast<FT_Long>(impl.bytes.size()), 0, &impl.face)
            : FT_Err_Cannot_Open_Resource;
    if (err != 0 || !impl.face) {
        impl.face = nullptr;
        Debug::LogError("Font: FreeType cannot open " + name + " (error " + std::to_string(err) + ")");
        return nullptr;
    }
    return font;
}

std::shared_ptr<Font> Font::FromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Debug::LogError("Font: cannot read " + path);
        return nullptr;
    }
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return FromBytes(std::filesystem::path(path).filename().string(), std::move(bytes));
}

// The search runs once, and its result, even the font without a face, serves later calls. The
// error_code overload makes a failed file check count as absent instead of throwing.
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
        // The name is the same whichever file was loaded, so it does not tell which face is in
        // use.
        f->SetName("DejaVuSans");
        return f;
    }();
    return font;
}

bool Font::hasFace() const { return impl_->face != nullptr; }

// The size is clamped before the key is built, so 300 and 256 share an entry. Returned references
// stay valid for the font's life, because map nodes do not move and nothing is erased.
const Glyph& Font::GetGlyph(char32_t cp, int px) {
    px = std::clamp(px, 1, MAX_PIXEL_SIZE);
    auto key = std::make_pair(px, cp);
    auto it = impl_->glyphs.find(key);
    if (it != impl_->glyphs.end()) return it->second;
    return impl_->glyphs.emplace(key, impl_->Render(cp, px)).first->second;
}

int Font::ascender(int px) { return impl_->MetricsAt(std::clamp(px, 1, MAX_PIXEL_SIZE)).ascender; }
int Font::descender(int px) { return impl_->MetricsAt(std::clamp(px, 1, MAX_PIXEL_SIZE)).descender; }
int Font::lineHeight(int px) { return impl_->MetricsAt(std::clamp(px, 1, MAX_PIXEL_SIZE)).height; }

const Texture2D& Font::atlas() const { return impl_->atlas; }

}  // namespace engine
