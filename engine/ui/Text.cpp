/*
 * Holds a string and its style, and hands both to TextLayout for measuring and for building the
 * mesh. Each such call decodes the string, picks the effective font and gathers the style through
 * Settings::Of, so measuring and drawing work from the same inputs. Setters store the new state
 * and mark the vertices dirty, which is how a change reaches the mesh. Deserialize writes some
 * fields directly and marks once at its end.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/runtime/Debug.h"
#include "engine/ui/FieldIO.h"
#include "engine/ui/Font.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UIAssets.h"

namespace engine {

namespace {
constexpr std::array<const char*, 9> ANCHORS{"UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
                                             "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};
constexpr std::array<const char*, 2> HWRAP{"Wrap", "Overflow"};
constexpr std::array<const char*, 2> VWRAP{"Truncate", "Overflow"};
constexpr int MAX_FONT_SIZE = 1000;

// The byte length of the first `limit` characters of a UTF-8 string.
std::size_t PrefixOfCharacters(std::string_view s, std::size_t limit) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and are not counted, so the cut falls
        // just before a lead byte and does not split a character.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
        // Compares before adding: for "aéb" (4 bytes) and limit 2, the count is 2 on reaching "b",
        // so 3 is returned.
        if (chars++ == limit) return i;
    }
    return s.size();
}
}  // namespace

void Text::SetText(std::string_view value) {
    // Cut before the comparison below, so setting the same overlong text again matches the stored
    // prefix and does not rebuild the mesh, though it logs again.
    std::size_t keep = PrefixOfCharacters(value, MAX_TEXT_LENGTH);
    if (keep < value.size()) {
        Debug::LogError("Text " + (gameObject() ? gameObject()->GetName() : std::string()) + ": a text of " +
                        std::to_string(value.size()) + " bytes is cut to its first " + std::to_string(MAX_TEXT_LENGTH) +
                        " characters");
        value = value.substr(0, keep);
    }
    if (value == text_) return;
    text_ = std::string(value);
    SetVerticesDirty();
}

Font* Text::font() const { return &EffectiveFont(); }

void Text::SetFont(std::shared_ptr<Font> font) {
    font_ = std::move(font);
    // Read from font_, as the parameter is empty after the move. Serialize writes this name; no
    // font gives an empty one.
    fontName_ = font_ ? font_->GetName() : std::string();
    SetVerticesDirty();
}

// The one place that chooses the fallback, so measuring, the mesh and mainTexture agree on the
// font.
Font& Text::EffectiveFont() const { return font_ ? *font_ : *Font::Default(); }

void Text::SetFontSize(int size) {
    size = std::clamp(size, 1, MAX_FONT_SIZE);
    if (size != fontSize_) fontSize_ = size, SetVerticesDirty();
}
void Text::SetAlignment(TextAnchor a) {
    if (a != alignment_) alignment_ = a, SetVerticesDirty();
}
void Text::SetHorizontalOverflow(HorizontalWrapMode m) {
    if (m != horizontalOverflow_) horizontalOverflow_ = m, SetVerticesDirty();
}
void Text::SetVerticalOverflow(VerticalWrapMode m) {
    if (m != verticalOverflow_) verticalOverflow_ = m, SetVerticesDirty();
}
void Text::SetLineSpacing(float s) {
    // The finite test is needed because NaN differs from every number and would pass the first
    // test.
    if (s != lineSpacing_ && std::isfinite(s)) lineSpacing_ = s, SetVerticesDirty();
}

int Text::RasterSize() const {
    // Glyphs are rastered at their size on screen: size 14 at 1.5 pixels per unit gives 21. The
    // small floor and the clamp below keep the result at 1 or more, which Settings::Of relies on
    // when it divides by it.
    const float px = fontSize_ * std::max(pixelsPerUnit(), 1e-3f);
    return std::clamp(static_cast<int>(std::lround(px)), 1, Font::MAX_PIXEL_SIZE);
}

// Nested in Text so that it can read the private style fields.
struct Text::Settings {
    static TextSettings Of(const Text& t) {
        TextSettings s;
        s.pixelSize = t.RasterSize();
        // Uses the rounded size, so rounding and clamping do not change the nominal text size:
        // size 15 at 1.5 gives 22.5, rastered at 23, and 23 * 15 / 23 is 15 units again.
        s.unitsPerPixel = static_cast<float>(t.fontSize_) / s.pixelSize;
        s.rect = t.rect();
        s.anchor = t.alignment_;
        s.horizontalOverflow = t.horizontalOverflow_;
        s.verticalOverflow = t.verticalOverflow_;
        s.lineSpacing = t.lineSpacing_;
        s.color = t.vertexColor();
        return s;
    }
};

float Text::preferredWidth() {
    // Nothing is cached here: each call decodes and measures the whole text, so keep the result
    // when it is needed repeatedly.
    return TextLayout::PreferredWidth(TextLayout::Decode(text()), EffectiveFont(), Settings::Of(*this));
}
float Text::preferredHeight() {
    return TextLayout::PreferredHeight(TextLayout::Decode(text()), EffectiveFont(), Settings::Of(*this));
}

// Must be the atlas of the font that OnPopulateMesh lays out with, as the glyph coordinates refer
// to it.
const Texture2D* Text::mainTexture() const { return &EffectiveFont().atlas(); }

void Text::OnLayoutResolved(const Rect& localRect, float ppu) { Graphic::OnLayoutResolved(localRect, ppu); }

void Text::OnPopulateMesh(VertexHelper& vh) {
    TextLayout::Build(TextLayout::Decode(text()), EffectiveFont(), Settings::Of(*this), vh);
}

void Text::Serialize(Value& fields) const {
    Graphic::Serialize(fields);
    fields.Set("text", text_);
    fields.Set("font", fontName_);
    fields.Set("fontSize", fontSize_);
    fields.Set("alignment", uifields::WriteEnum(alignment_, ANCHORS));
    fields.Set("horizontalOverflow", uifields::WriteEnum(horizontalOverflow_, HWRAP));
    fields.Set("verticalOverflow", uifields::WriteEnum(verticalOverflow_, VWRAP));
    fields.Set("lineSpacing", lineSpacing_);
    fields.Set("supportRichText", supportRichText_);
}

void Text::Deserialize(const Value& fields) {
    Graphic::Deserialize(fields);
    // Goes through SetText so that template text gets the same length limit.
    if (fields.Has("text")) SetText(fields.GetString("text"));
    if (fields.Has("font")) {
        fontName_ = fields.GetString("font");
        // When the font is not found its name stays in fontName_, so Serialize still writes the
        // name asked for.
        font_ = fontName_.empty() ? nullptr : UIAssets::FindFont(fontName_);
        if (!fontName_.empty() && !font_)
            Debug::LogError("Text: font " + fontName_ + " not found; the default font is used");
    }
    SetFontSize(static_cast<int>(fields.GetInt("fontSize", fontSize_)));
    alignment_ = uifields::ReadEnum(fields.Get("alignment"), ANCHORS, alignment_);
    horizontalOverflow_ = uifields::ReadEnum(fields.Get("horizontalOverflow"), HWRAP, horizontalOverflow_);
    verticalOverflow_ = uifields::ReadEnum(fields.Get("verticalOverflow"), VWRAP, verticalOverflow_);
    SetLineSpacing(static_cast<float>(fields.GetFloat("lineSpacing", lineSpacing_)));
    supportRichText_ = fields.GetBool("supportRichText", supportRichText_);
    // The alignment and overflow modes were assigned without their setters, so the mesh is marked
    // here for all of them.
    SetVerticesDirty();
    uifields::ReportUnknownFields(*this, StaticTypeName(), fields);
}

}  // namespace engine
