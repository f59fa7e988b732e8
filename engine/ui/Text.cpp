/*
 * Holds a string with its font and layout options and turns them into glyph geometry through
 * TextLayout. The setters only store and mark the vertices dirty; the work happens in
 * OnPopulateMesh, which builds a Prepared with the decoded text, its styles and the settings.
 * Preferred sizes and caret stops are built from the same Prepared, so they agree with the mesh on
 * tags and styles. Sizes are kept in units and rasterised in pixels, with unitsPerPixel leading
 * back from one to the other.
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
constexpr std::array<const char*, 4> FONT_STYLES{"Normal", "Bold", "Italic", "BoldAndItalic"};

// The byte length of the first `limit` characters of a UTF-8 string.
std::size_t PrefixOfCharacters(std::string_view s, std::size_t limit) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and are not counted.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
        // Reaching the lead byte of the character after the limit gives the cut, so no character
        // is split: for "aéb" and a limit of 2 the result is 3, as é takes two bytes.
        if (chars++ == limit) return i;
    }
    return s.size();
}
}  // namespace

void Text::SetText(std::string_view value) {
    std::size_t keep = PrefixOfCharacters(value, MAX_TEXT_LENGTH);
    if (keep < value.size()) {
        Debug::LogError("Text " + (gameObject() ? gameObject()->GetName() : std::string()) + ": a text of " +
                        std::to_string(value.size()) + " bytes is cut to its first " + std::to_string(MAX_TEXT_LENGTH) +
                        " characters");
        value = value.substr(0, keep);
    }
    // Compared after the cut, so setting the same overlong text again does not rebuild the mesh.
    if (value == text_) return;
    text_ = std::string(value);
    SetVerticesDirty();
}

Font* Text::font() const { return &EffectiveFont(); }

void Text::SetFont(std::shared_ptr<Font> font) {
    font_ = std::move(font);
    // The name is what Serialize writes; it is empty while the default font stands in.
    fontName_ = font_ ? font_->GetName() : std::string();
    SetVerticesDirty();
}

Font& Text::EffectiveFont() const { return font_ ? *font_ : *Font::Default(); }

void Text::SetFontSize(int size) {
    size = std::clamp(size, 1, MAX_FONT_SIZE);
    // Compared after clamping, so asking for 2000 when the size is already 1000 changes nothing.
    if (size != fontSize_) fontSize_ = size, SetVerticesDirty();
}
void Text::SetFontStyle(FontStyle style) {
    if (style != fontStyle_) fontStyle_ = style, SetVerticesDirty();
}
void Text::SetSupportRichText(bool v) {
    if (v != supportRichText_) supportRichText_ = v, SetVerticesDirty();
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
    // A NaN differs from any number, so without the finite test it would be stored and reach the
    // layout; the old spacing stays instead.
    if (s != lineSpacing_ && std::isfinite(s)) lineSpacing_ = s, SetVerticesDirty();
}

void Text::SetResizeTextForBestFit(bool v) {
    if (v != bestFit_) bestFit_ = v, SetVerticesDirty();
}
void Text::SetResizeTextMinSize(int size) {
    // Not checked against the maximum size, as BestFit puts the two limits in order itself.
    size = std::clamp(size, 1, MAX_FONT_SIZE);
    if (size != bestFitMin_) bestFitMin_ = size, SetVerticesDirty();
}
void Text::SetResizeTextMaxSize(int size) {
    size = std::clamp(size, 1, MAX_FONT_SIZE);
    if (size != bestFitMax_) bestFitMax_ = size, SetVerticesDirty();
}

int Text::RasterSize(int fontSize) const {
    // The floor keeps a zero or negative scale from giving a size of no pixels. Size 14 at 1.5
    // pixels per unit is rasterised at 21.
    const float px = static_cast<float>(fontSize) * std::max(pixelsPerUnit(), 1e-3f);
    return std::clamp(static_cast<int>(std::lround(px)), 1, Font::MAX_PIXEL_SIZE);
}

struct Text::Settings {
    static TextSettings Of(const Text& t) { return Of(t, t.fontSize_); }
    static TextSettings Of(const Text& t, int fontSize) {
        TextSettings s;
        s.pixelSize = t.RasterSize(fontSize);
        // Taken from the rounded pixel size, not from pixelsPerUnit, so that the rounding cancels
        // out: size 15 at 1.5 is rasterised at 23 pixels, and 23 * 15 / 23 is 15 units again.
        s.unitsPerPixel = static_cast<float>(fontSize) / s.pixelSize;
        s.rect = t.rect();
        s.anchor = t.alignment_;
        s.horizontalOverflow = t.horizontalOverflow_;
        s.verticalOverflow = t.verticalOverflow_;
        s.lineSpacing = t.lineSpacing_;
        s.color = t.vertexColor();
        return s;
    }
};

// The text to lay out and its settings: with rich text, the tags leave the text and become
// per-character styles.
struct Text::Prepared {
    std::u32string text;
    std::vector<CharStyle> styles;
    TextSettings settings;

    // fitting: size the text for best fit when it asks for it (the mesh does; preferred sizes
    // are those of the text's own size).
    Prepared(const Text& t, Font& font, bool fitting) : settings(Settings::Of(t)) {
        std::u32string raw = TextLayout::Decode(t.text());
        if (!t.supportRichText_) {
            text = std::move(raw);
            // Plain text in the normal style keeps styles empty, and the settings then get no
            // style list.
            if (t.fontStyle_ != FontStyle::Normal) styles.assign(text.size(), CharStyle{t.fontStyle_});
        } else {
            // The second argument is the number of pixels per unit at this text's size, for
            // example 21 / 14 = 1.5.
            RichText::Parsed parsed = RichText::Parse(raw, 1 / settings.unitsPerPixel);
            text = std::move(parsed.text);
            styles = std::move(parsed.styles);
            // The text's own face under the tags' (bold and italic add up).
            for (CharStyle& c : styles)
                c.style = static_cast<FontStyle>(static_cast<int>(c.style) | static_cast<int>(t.fontStyle_));
        }
        // Points into this same object, so a Prepared must outlive the use of its settings and
        // must not be copied or moved: the copy's settings would still point at the first one's
        // styles.
        if (!styles.empty()) settings.styles = &styles;
        // Comes last because BestFit measures the finished text and carries over the styles
        // pointer set above.
        if (fitting && t.bestFit_) settings = BestFit(t, font);
    }

    // The largest size between the limits whose lines fit the rectangle (the smallest when none
    // does): a binary search, as fitting only gets easier as the size goes down.
    TextSettings BestFit(const Text& t, Font& font) const {
        const int lo = std::min(t.bestFitMin_, t.bestFitMax_), hi = std::max(t.bestFitMin_, t.bestFitMax_);
        auto at = [&](int size) {
            TextSettings s = Settings::Of(t, size);
            // Settings::Of knows nothing of the styles, so without this line the trial sizes would
            // be measured, and the result drawn, without bold, italic or tags.
            s.styles = settings.styles;
            return s;
        };
        auto fits = [&](int size) {
            const TextSettings s = at(size);
            // The small margin keeps a text that fits exactly from being refused over a float
            // rounding error.
            if (TextLayout::PreferredHeight(text, font, s) > s.rect.height + 0.001f) return false;
            // Wrapping keeps lines to the rectangle, so only the height decides; with overflow the
            // widest line has to fit as well.
            return s.horizontalOverflow == HorizontalWrapMode::Wrap ||
                   TextLayout::PreferredWidth(text, font, s) <= s.rect.width + 0.001f;
        };
        // Starts at the lower limit, which is the answer when no size fits. For limits 10 and 40
        // with 30 the largest that fits, the search tries 25, 33, 29, 31 and 30, and best ends at
        // 30.
        int best = lo, a = lo, b = hi;
        while (a <= b) {
            const int mid = a + (b - a) / 2;
            if (fits(mid)) {
                best = mid;
                a = mid + 1;
            } else {
                b = mid - 1;
            }
        }
        return at(best);
    }
};

float Text::preferredWidth() {
    Prepared p(*this, EffectiveFont(), false);
    return TextLayout::PreferredWidth(p.text, EffectiveFont(), p.settings);
}
float Text::preferredHeight() {
    // Prepared without fitting, so the height reported does not depend on the size best fit would
    // choose for the current rectangle.
    Prepared p(*this, EffectiveFont(), false);
    return TextLayout::PreferredHeight(p.text, EffectiveFont(), p.settings);
}

std::vector<CaretStop> Text::CaretStops() {
    // Prepared with fitting, as the mesh is, so the carets match the size that is drawn.
    Prepared p(*this, EffectiveFont(), true);
    return TextLayout::Carets(p.text, EffectiveFont(), p.settings);
}

// The atlas has to belong to the font that OnPopulateMesh lays out with, so both go through
// EffectiveFont().
const Texture2D* Text::mainTexture() const { return &EffectiveFont().atlas(); }

void Text::OnLayoutResolved(const Rect& localRect, float ppu) { Graphic::OnLayoutResolved(localRect, ppu); }

void Text::OnPopulateMesh(VertexHelper& vh) {
    Prepared p(*this, EffectiveFont(), true);
    TextLayout::Build(p.text, EffectiveFont(), p.settings, vh);
}

void Text::Serialize(Value& fields) const {
    Graphic::Serialize(fields);
    fields.Set("text", text_);
    // Writes the name asked for, so a font that was not found keeps its name through a save.
    fields.Set("font", fontName_);
    fields.Set("fontSize", fontSize_);
    fields.Set("alignment", uifields::WriteEnum(alignment_, ANCHORS));
    fields.Set("horizontalOverflow", uifields::WriteEnum(horizontalOverflow_, HWRAP));
    fields.Set("verticalOverflow", uifields::WriteEnum(verticalOverflow_, VWRAP));
    fields.Set("lineSpacing", lineSpacing_);
    fields.Set("fontStyle", uifields::WriteEnum(fontStyle_, FONT_STYLES));
    fields.Set("supportRichText", supportRichText_);
    fields.Set("resizeTextForBestFit", bestFit_);
    fields.Set("resizeTextMinSize", bestFitMin_);
    fields.Set("resizeTextMaxSize", bestFitMax_);
}

void Text::Deserialize(const Value& fields) {
    Graphic::Deserialize(fields);
    // Goes through SetText so that loaded text is held to the same length limit.
    if (fields.Has("text")) SetText(fields.GetString("text"));
    if (fields.Has("font")) {
        fontName_ = fields.GetString("font");
        font_ = fontName_.empty() ? nullptr : UIAssets::FindFont(fontName_);
        if (!fontName_.empty() && !font_)
            Debug::LogError("Text: font " + fontName_ + " not found; the default font is used");
    }
    // The sizes and the line spacing use their setters for the clamping and the finite test; the
    // enums and flags are assigned directly.
    SetFontSize(static_cast<int>(fields.GetInt("fontSize", fontSize_)));
    alignment_ = uifields::ReadEnum(fields.Get("alignment"), ANCHORS, alignment_);
    horizontalOverflow_ = uifields::ReadEnum(fields.Get("horizontalOverflow"), HWRAP, horizontalOverflow_);
    verticalOverflow_ = uifields::ReadEnum(fields.Get("verticalOverflow"), VWRAP, verticalOverflow_);
    SetLineSpacing(static_cast<float>(fields.GetFloat("lineSpacing", lineSpacing_)));
    fontStyle_ = uifields::ReadEnum(fields.Get("fontStyle"), FONT_STYLES, fontStyle_);
    supportRichText_ = fields.GetBool("supportRichText", supportRichText_);
    bestFit_ = fields.GetBool("resizeTextForBestFit", bestFit_);
    SetResizeTextMinSize(static_cast<int>(fields.GetInt("resizeTextMinSize", bestFitMin_)));
    SetResizeTextMaxSize(static_cast<int>(fields.GetInt("resizeTextMaxSize", bestFitMax_)));
    // Covers the font, enums and flags assigned above, which do not mark the mesh dirty
    // themselves.
    SetVerticesDirty();
    uifields::ReportUnknownFields(*this, StaticTypeName(), fields);
}

}  // namespace engine
