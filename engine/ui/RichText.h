#pragma once
// engine::RichText: the markup of texts with rich text on. Tags: <b>, <i>, <color=#rrggbb>,
// <color=#rrggbbaa> or <color=name> (the usual colour names), <size=N> (N in the text's own
// size units), each closed by its closing tag (</b>, </i>, </color>, </size>); they nest. The
// tags leave the visible text; what they enclose takes their style. A tag that is not one of
// these, or a closing tag with nothing of its kind open, stays as text; tags left open apply to
// the end. Nesting deeper than MAX_DEPTH opens nothing more (the tags are dropped, logged once).
#include <string>
#include <vector>

#include "engine/render/Color32.h"
#include "engine/ui/Font.h"

namespace engine {

struct CharStyle {
    FontStyle style = FontStyle::Normal;
    int pixelSize = 0;  // 0: the text's own
    bool hasColor = false;
    Color32 color{};
};

class RichText {
public:
    static constexpr std::size_t MAX_DEPTH = 256;

    struct Parsed {
        std::u32string text;           // without the tags
        std::vector<CharStyle> styles;  // one per character of text
    };
    // sizeToPixels converts a <size=N> to rasterised pixels.
    static Parsed Parse(const std::u32string& markup, float sizeToPixels);
    // The markup without its tags (what a text with rich text shows).
    static std::u32string Strip(const std::u32string& markup);
};

}  // namespace engine
