/*
 * Turns text into positioned quads or caret stops. BreakLines splits at line feeds and, when
 * wrapping, passes each non-empty hard line to Wrap; the preferred sizes, Build and Carets all
 * start from its ranges, so measuring and drawing agree. BlockOf then places the lines vertically
 * and LineStart horizontally. Positions are whole rasterised pixels, multiplied by unitsPerPixel
 * only on output; that factor is also a divisor, so it must not be zero. The functions here keep
 * no state of their own between calls.
 */
#include "engine/ui/TextLayout.h"

#include <cmath>

#include "engine/ui/Font.h"
#include "engine/ui/VertexHelper.h"

namespace engine {

namespace {

// The size and face style of character i.
int PixelsAt(const TextSettings& s, std::size_t i) {
    // The styles may be shorter than the text: characters past their end take the plain settings,
    // as does a style whose size is 0.
    if (!s.styles || i >= s.styles->size()) return s.pixelSize;
    const int px = (*s.styles)[i].pixelSize;
    return px > 0 ? px : s.pixelSize;
}
FontStyle StyleAt(const TextSettings& s, std::size_t i) {
    return s.styles && i < s.styles->size() ? (*s.styles)[i].style : FontStyle::Normal;
}
Color32 ColorAt(const TextSettings& s, std::size_t i) {
    if (!s.styles || i >= s.styles->size() || !(*s.styles)[i].hasColor) return s.color;
    // The tag's colour, under the graphic's alpha.
    Color32 c = (*s.styles)[i].color;
    // Rounded product of both alphas: a tag alpha of 200 under a graphic alpha of 128 gives (25600
    // + 127) / 255 = 100.
    c.a = static_cast<std::uint8_t>((c.a * s.color.a + 127) / 255);
    return c;
}
const Glyph& GlyphAt(const std::u32string& t, std::size_t i, Font& font, const TextSettings& s) {
    return font.GetGlyph(t[i], PixelsAt(s, i), StyleAt(s, i));
}

int Advance(const std::u32string& t, std::size_t i, Font& font, const TextSettings& s) {
    if (t[i] == U'\n' || t[i] == U'\r') return 0;
    return GlyphAt(t, i, font, s).advance;
}

int Width(const std::u32string& t, std::size_t b, std::size_t e, Font& font, const TextSettings& s) {
    int w = 0;
    for (std::size_t i = b; i < e; ++i) w += Advance(t, i, font, s);
    return w;
}

// The largest size in the text: lines are spaced for it.
int LinePixels(const TextSettings& s) {
    int px = s.pixelSize;
    // Starting from the settings' size means that tags can widen the line spacing but never
    // tighten it.
    if (s.styles)
        for (const CharStyle& c : *s.styles) px = std::max(px, c.pixelSize);
    return px;
}

// The anchors are numbered row by row, three to a row: MiddleRight is 5, so its column is 5 % 3 =
// 2 and its row 5 / 3 = 1. Reordering TextAnchor would break both.
int Column(TextAnchor a) { return static_cast<int>(a) % 3; }
int Row(TextAnchor a) { return static_cast<int>(a) / 3; }

int LineStep(Font& font, const TextSettings& s) {
    return static_cast<int>(std::lround(font.lineHeight(LinePixels(s)) * s.lineSpacing));
}

// The vertical frame of the laid-out lines, in rasterised pixels: where the block's top stands
// above the rectangle's bottom edge (by the anchor's row), the line step and the font's extents.
struct Block {
    int top = 0, step = 0, asc = 0, desc = 0, rectWidth = 0;
};

// The descender counts as negative below the baseline, so asc - desc is one full line, and each
// further line adds a step. For a rectangle 100 pixels high and a block of 40, top is 100 in the
// upper row, 70 in the middle (30 free on either side) and 40 in the lower.
Block BlockOf(Font& font, const TextSettings& s, int lineCount) {
    const int px = LinePixels(s);
    const float k = s.unitsPerPixel;
    Block b;
    b.step = LineStep(font, s);
    b.asc = font.ascender(px);
    b.desc = font.descender(px);
    const int height = b.asc - b.desc + (lineCount - 1) * b.step;
    const int rectHeight = static_cast<int>(std::lround(s.rect.height / k));
    b.rectWidth = static_cast<int>(std::lround(s.rect.width / k));
    b.top = rectHeight;
    if (Row(s.anchor) == 1) b.top = (rectHeight + height) / 2;
    if (Row(s.anchor) == 2) b.top = height;
    return b;
}

// Where a line of `width` pixels starts, by the anchor's column.
int LineStart(const TextSettings& s, const Block& b, int width) {
    if (Column(s.anchor) == 1) return (b.rectWidth - width) / 2;
    if (Column(s.anchor) == 2) return b.rectWidth - width;
    return 0;
}

// Breaks one hard line [b, e) into wrapped lines no wider than maxWidth pixels.
void Wrap(const std::u32string& t, std::size_t b, std::size_t e, Font& font, const TextSettings& s, int maxWidth,
          std::vector<std::pair<std::size_t, std::size_t>>& out) {
    std::size_t start = b;
    while (start < e) {
        int w = 0;
        std::size_t i = start, lastSpace = std::u32string::npos;
        for (; i < e; ++i) {
            const int adv = Advance(t, i, font, s);
            if (t[i] == U' ') lastSpace = i;
            // A space never forces a break, so spaces may hang past the edge. The i > start test
            // puts at least one character on each line; without it a width smaller than one glyph
            // would loop forever.
            if (w + adv > maxWidth && i > start && t[i] != U' ') break;
            w += adv;
        }
        if (i >= e) {
            out.emplace_back(start, e);
            return;
        }
        // Break after the last space of the line (the space stays on it), else inside the word.
        std::size_t cut = (lastSpace != std::u32string::npos && lastSpace >= start) ? lastSpace + 1 : i;
        // With characters 10 pixels wide and a maxWidth of 50, "abc defgh" stops at e (60 > 50)
        // with lastSpace at 3, so cut is 4 and the lines are [0, 4) and [4, 9).
        out.emplace_back(start, cut);
        start = cut;
    }
}

}  // namespace

std::vector<std::pair<std::size_t, std::size_t>> TextLayout::BreakLines(const std::u32string& t, Font& font,
                                                                        const TextSettings& s) {
    std::vector<std::pair<std::size_t, std::size_t>> lines;
    const bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap;
    // The small margin keeps a float quotient such as 99.9995 from being floored to 99, which
    // would wrap text that fits exactly.
    const int maxWidth = static_cast<int>(std::floor(s.rect.width / s.unitsPerPixel + 0.001f));
    std::size_t b = 0;
    // Runs one past the end to close the last line, so there is at least one line: empty text
    // gives [0, 0), and "a\n" gives [0, 1) and [2, 2).
    for (std::size_t i = 0; i <= t.size(); ++i) {
        if (i < t.size() && t[i] != U'\n') continue;
        // Wrap adds nothing for an empty range, so empty hard lines have to be added here.
        if (wrap && i > b) {
            Wrap(t, b, i, font, s, maxWidth, lines);
        } else {
            lines.emplace_back(b, i);
        }
        b = i + 1;
    }
    return lines;
}

float TextLayout::PreferredWidth(const std::u32string& t, Font& font, const TextSettings& s) {
    TextSettings unwrapped = s;
    unwrapped.horizontalOverflow = HorizontalWrapMode::Overflow;
    int w = 0;
    for (auto [b, e] : BreakLines(t, font, unwrapped)) w = std::max(w, Width(t, b, e, font, s));
    return w * s.unitsPerPixel;
}

// Must match the height in BlockOf. Empty text still measures one line high.
float TextLayout::PreferredHeight(const std::u32string& t, Font& font, const TextSettings& s) {
    const auto n = static_cast<int>(BreakLines(t, font, s).size());
    const int px = LinePixels(s);
    const int block = font.ascender(px) - font.descender(px) + (n - 1) * LineStep(font, s);
    return block * s.unitsPerPixel;
}

void TextLayout::Build(const std::u32string& t, Font& font, const TextSettings& s, VertexHelper& vh) {
    const float k = s.unitsPerPixel;
    const auto lines = BreakLines(t, font, s);
    const int n = static_cast<int>(lines.size());
    const Block block = BlockOf(font, s, n);
    const int top = block.top, step = block.step, asc = block.asc, desc = block.desc;
    const float atlas = static_cast<float>(Font::ATLAS_SIZE);
    // Takes corners in pixels from the rectangle's lower left; atlasY belongs to the lower edge
    // y0. Without a glyph the texture coordinates are all zero.
    auto quad = [&](float x0, float y0, float x1, float y1, const Glyph* g, Color32 c) {
        Vector2 u0{}, u1{};
        if (g) {
            u0 = {g->atlasX / atlas, g->atlasY / atlas};
            u1 = {(g->atlasX + g->width) / atlas, (g->atlasY + g->height) / atlas};
        }
        const float ox = s.rect.x, oy = s.rect.y;
        vh.AddUIVertexQuad({UIVertex{{ox + x0 * k, oy + y0 * k, 0}, c, {u0.x, u0.y}},
                            UIVertex{{ox + x0 * k, oy + y1 * k, 0}, c, {u0.x, u1.y}},
                            UIVertex{{ox + x1 * k, oy + y1 * k, 0}, c, {u1.x, u1.y}},
                            UIVertex{{ox + x1 * k, oy + y0 * k, 0}, c, {u1.x, u0.y}}});
    };
    std::size_t next = 0;  // next character that has no quad yet
    for (int li = 0; li < n; ++li) {
        auto [b, e] = lines[li];
        const int baseline = top - asc - li * step;
        // A line is hidden once its bottom is more than one pixel below the rectangle; the first
        // line always shows. With a top of 50, asc 12, desc -3 and step 16, the third baseline is
        // 6 (bottom 3, shown) and the fourth -10 (bottom -13, hidden).
        const bool hidden = s.verticalOverflow == VerticalWrapMode::Truncate && baseline + desc < -1 && li > 0;
        int pen = LineStart(s, block, Width(t, b, e, font, s));
        // Wrapped lines touch and hard lines lie one line feed apart, so next equals b here and no
        // character gets two quads or none.
        for (std::size_t i = next; i < e; ++i) {
            const char32_t ch = t[i];
            const Glyph* g = (ch == U'\n' || ch == U'\r') ? nullptr : &GlyphAt(t, i, font, s);
            const Color32 c = ColorAt(s, i);
            if (hidden || !g || g->width == 0) {
                quad(pen, baseline, pen, baseline, nullptr, c);
            } else {
                quad(pen + g->left, baseline + g->top - g->height, pen + g->left + g->width, baseline + g->top, g, c);
            }
            if (g) pen += g->advance;
        }
        next = e;
        // The line feed that ends this line, at the pen's end.
        if (next < t.size() && t[next] == U'\n') {
            quad(pen, baseline, pen, baseline, nullptr, s.color);
            ++next;
        }
    }
    for (; next < t.size(); ++next) quad(0, 0, 0, 0, nullptr, s.color);
}

// Places lines and pen just as Build does, so the two must change together. Truncation is not
// applied: hidden lines get stops too.
std::vector<CaretStop> TextLayout::Carets(const std::u32string& t, Font& font, const TextSettings& s) {
    const float k = s.unitsPerPixel;
    const auto lines = BreakLines(t, font, s);
    const int n = static_cast<int>(lines.size());
    const Block block = BlockOf(font, s, n);
    const int top = block.top, step = block.step, asc = block.asc, desc = block.desc;
    std::vector<CaretStop> stops(t.size() + 1);
    auto stopAt = [&](int pen, int baseline, int li) {
        return CaretStop{s.rect.x + static_cast<float>(pen) * k, s.rect.y + static_cast<float>(baseline + desc) * k,
                         s.rect.y + static_cast<float>(baseline + asc) * k, li};
    };
    if (lines.empty()) {
        stops[0] = stopAt(LineStart(s, block, 0), top - asc, 0);
        return stops;
    }
    for (int li = 0; li < n; ++li) {
        auto [b, e] = lines[static_cast<std::size_t>(li)];
        const int baseline = top - asc - li * step;
        int pen = LineStart(s, block, Width(t, b, e, font, s));
        for (std::size_t i = b; i < e; ++i) {
            stops[i] = stopAt(pen, baseline, li);
            pen += Advance(t, i, font, s);
        }
        // At a wrap, e is also the next line's b, so the next pass overwrites this stop. At a line
        // feed the next line begins at e + 1, and the stop stays at the line's end.
        stops[e] = stopAt(pen, baseline, li);
    }
    // Empty hard lines (two line feeds in a row) were given no line of their own above when
    // the break is the last character: the caret after a final line feed starts a new line.
    if (!t.empty() && t.back() == U'\n' && lines.back().second < t.size()) {
        stops[t.size()] = stopAt(LineStart(s, block, 0), top - asc - n * step, n);
    }
    return stops;
}

std::u32string TextLayout::Decode(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the length; 0 marks a byte that cannot start a sequence,
        // such as a stray continuation byte.
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = len > 0 && i + len <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            ok = (c & 0xC0) == 0x80;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (c & 0x3F);
        }
        const char32_t minimum = len == 2 ? 0x80 : len == 3 ? 0x800 : len == 4 ? 0x10000 : 0;
        // Also refuses overlong forms (C0 80 decodes to 0, below 0x80) and surrogates. Only one
        // byte is skipped, so a valid character right after a broken lead byte survives, and a
        // cut-off E2 82 yields two replacements.
        if (!ok || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

}  // namespace engine
