#pragma once
// engine::TextLayout: lays a string out in a rectangle and emits one quad per character, in text
// order, line feeds and spaces included (those get an empty quad at the pen position), so that
// mesh modifiers can count six stream vertices per character. Lines start at the anchor's edge,
// the first baseline one ascender below the top of the block; each further line is
// lineHeight * lineSpacing lower. Pen positions are whole pixels of the rasterised size, then
// scaled to local units, so the same text lays out identically everywhere. With per-character
// styles (rich text) each character takes its face style, size and colour; lines are spaced for
// the largest size in the text.
#include <string>
#include <vector>

#include "engine/core/Rect.h"
#include "engine/render/Color32.h"
#include "engine/ui/RichText.h"
#include "engine/ui/TextAnchor.h"

namespace engine {

class Font;
class VertexHelper;

struct TextSettings {
    int pixelSize = 14;       // the size glyphs are rasterised at
    float unitsPerPixel = 1;  // local units per rasterised pixel
    Rect rect{};
    TextAnchor anchor = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1;
    Color32 color{};
    // Per character of the text (rich text), or null: every character in the settings' style.
    const std::vector<CharStyle>* styles = nullptr;
};

// Where a caret before character i stands (i = the text's length: after the last one), in local
// units: the pen's x and the extent of its line.
struct CaretStop {
    float x = 0;
    float bottom = 0, top = 0;
    int line = 0;
};

class TextLayout {
public:
    // One stop per character and one after the last (text.size() + 1 in all); a caret at a
    // wrapped line's break stands at the start of the next line.
    static std::vector<CaretStop> Carets(const std::u32string& text, Font& font, const TextSettings& settings);
    static void Build(const std::u32string& text, Font& font, const TextSettings& settings, VertexHelper& vh);
    // The lines the text breaks into (indices into text: [begin, end), the break not included).
    static std::vector<std::pair<std::size_t, std::size_t>> BreakLines(const std::u32string& text, Font& font,
                                                                       const TextSettings& settings);
    // Width in local units of the longest line, and height of all lines.
    static float PreferredWidth(const std::u32string& text, Font& font, const TextSettings& settings);
    static float PreferredHeight(const std::u32string& text, Font& font, const TextSettings& settings);

    // UTF-8 to code points; bad sequences become U+FFFD.
    static std::u32string Decode(std::string_view utf8);
};

}  // namespace engine
