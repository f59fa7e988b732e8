/*
 * Turns marked-up text into plain characters plus one style per character, in one pass from left
 * to right. Parse asks ReadTag at each '<'; an accepted tag changes the current style or restores
 * an earlier one, and the rest is copied out with the style of the moment. The stack's entries are
 * cumulative, so closing a tag means reading the entry below it. ParseColor and ParseSize judge a
 * tag's value, and a refusal leaves the tag visible as text.
 */
#include "engine/ui/RichText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string_view>

#include "engine/runtime/Debug.h"

namespace engine {

namespace {

enum class TagKind { Bold, Italic, Color, Size };

struct Open {
    TagKind kind;
    CharStyle style;  // the style in force inside the tag
};

// The longest tag read: longer runs between '<' and '>' are text.
constexpr std::size_t MAX_TAG = 64;

std::optional<Color32> NamedColor(std::string_view name) {
    struct Entry {
        const char* name;
        Color32 color;
    };
    static const Entry colors[] = {
        {"black", {0, 0, 0, 255}},       {"white", {255, 255, 255, 255}}, {"red", {255, 0, 0, 255}},
        {"green", {0, 128, 0, 255}},     {"lime", {0, 255, 0, 255}},      {"blue", {0, 0, 255, 255}},
        {"yellow", {255, 255, 0, 255}},  {"cyan", {0, 255, 255, 255}},    {"aqua", {0, 255, 255, 255}},
        {"magenta", {255, 0, 255, 255}}, {"fuchsia", {255, 0, 255, 255}}, {"grey", {128, 128, 128, 255}},
        {"gray", {128, 128, 128, 255}},  {"orange", {255, 165, 0, 255}},  {"purple", {128, 0, 128, 255}},
        {"brown", {165, 42, 42, 255}},   {"navy", {0, 0, 128, 255}},      {"teal", {0, 128, 128, 255}},
        {"olive", {128, 128, 0, 255}},   {"silver", {192, 192, 192, 255}}, {"maroon", {128, 0, 0, 255}},
        {"darkblue", {0, 0, 160, 255}},  {"lightblue", {173, 216, 230, 255}},
    };
    for (const Entry& e : colors)
        if (name == e.name) return e.color;
    return std::nullopt;
}

// Accepts a name or # with 6 or 8 hex digits, with or without matching quotes around it. "#ff8000"
// gives 255, 128, 0, and alpha keeps its preset 255; a three-digit form is refused.
std::optional<Color32> ParseColor(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    if (v.empty()) return std::nullopt;
    if (v.front() != '#') return NamedColor(v);
    v.remove_prefix(1);
    if (v.size() != 6 && v.size() != 8) return std::nullopt;
    std::uint8_t channels[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < v.size() / 2; ++i) {
        int value = 0;
        for (char ch : v.substr(i * 2, 2)) {
            int d = -1;
            if (ch >= '0' && ch <= '9') d = ch - '0';
            if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
            if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
            if (d < 0) return std::nullopt;
            value = value * 16 + d;
        }
        channels[i] = static_cast<std::uint8_t>(value);
    }
    return Color32(channels[0], channels[1], channels[2], channels[3]);
}

// Digits only, so a sign, a point or a unit is refused, as is zero. At most 8 digits keep n at
// 99999999 or less, which fits an int. "20" at 1.5 pixels per unit gives 30; a tiny result is
// raised to 1, because a pixelSize of 0 means the text's own size.
std::optional<int> ParseSize(std::string_view v, float sizeToPixels) {
    if (v.empty() || v.size() > 8) return std::nullopt;
    int n = 0;
    for (char ch : v) {
        if (ch < '0' || ch > '9') return std::nullopt;
        n = n * 10 + (ch - '0');
    }
    if (n <= 0) return std::nullopt;
    return std::clamp(static_cast<int>(std::lround(static_cast<float>(n) * sizeToPixels)), 1, Font::MAX_PIXEL_SIZE);
}

// Adds a bit to the present style, 1 for bold and 2 for italic, so italic inside bold gives 3 and
// neither replaces the other.
FontStyle With(FontStyle s, TagKind k) {
    int bits = static_cast<int>(s);
    bits |= k == TagKind::Bold ? 1 : 2;
    return static_cast<FontStyle>(bits);
}

struct Tag {
    bool closing = false;
    TagKind kind{};
    std::string value;
    std::size_t end = 0;  // index after the '>'
};

// The tag starting at markup[at] ('<'), or none when it is no tag we know.
std::optional<Tag> ReadTag(const std::u32string& m, std::size_t at) {
    std::string body;
    std::size_t i = at + 1;
    for (; i < m.size() && m[i] != U'>' && body.size() <= MAX_TAG; ++i) {
        // A second '<' ends the attempt, so a stray '<' before a real tag becomes text and the tag
        // is still found. The limit of 0x7E makes the narrowing cast below lossless.
        if (m[i] == U'<' || m[i] > 0x7E) return std::nullopt;
        body.push_back(static_cast<char>(m[i]));
    }
    if (i >= m.size() || m[i] != U'>') return std::nullopt;
    Tag t;
    t.end = i + 1;
    std::string_view b = body;
    if (!b.empty() && b.front() == '/') {
        t.closing = true;
        b.remove_prefix(1);
    }
    std::string_view name = b, value;
    if (auto eq = b.find('='); eq != std::string_view::npos) {
        name = b.substr(0, eq);
        value = b.substr(eq + 1);
    }
    if (name == "b" && value.empty() && b.find('=') == std::string_view::npos) t.kind = TagKind::Bold;
    else if (name == "i" && value.empty() && b.find('=') == std::string_view::npos) t.kind = TagKind::Italic;
    else if (name == "color") t.kind = TagKind::Color;
    else if (name == "size") t.kind = TagKind::Size;
    else return std::nullopt;
    if (t.closing && !value.empty()) return std::nullopt;
    if (!t.closing && (t.kind == TagKind::Color || t.kind == TagKind::Size) && value.empty()) return std::nullopt;
    t.value = std::string(value);
    return t;
}

}  // namespace

// text and styles grow together, one entry each per copied character, so their indexes match. Each
// turn of the loop moves i on by a whole tag or by one character, so the reserve covers the
// longest result.
RichText::Parsed RichText::Parse(const std::u32string& m, float sizeToPixels) {
    Parsed out;
    out.text.reserve(m.size());
    out.styles.reserve(m.size());
    std::vector<Open> stack;
    CharStyle current{};
    bool warned = false;
    std::array<std::size_t, 4> dropped{};  // tags past the depth limit, by kind, still to close
    for (std::size_t i = 0; i < m.size();) {
        if (m[i] == U'<') {
            if (auto tag = ReadTag(m, i)) {
                // A closing tag first pays off a dropped opening one of its kind. Without this,
                // the end of a bold tag past the depth limit would close a bold tag still on the
                // stack.
                if (tag->closing && dropped[static_cast<std::size_t>(tag->kind)] > 0) {
                    --dropped[static_cast<std::size_t>(tag->kind)];
                    i = tag->end;
                    continue;
                }
                if (tag->closing) {
                    // Searches from the innermost tag outwards. With bold, colour and italic open,
                    // closing the colour removes colour and italic, and bold's style is in force
                    // again. std::next(it).base() is the forward iterator to the element found.
                    auto it = std::find_if(stack.rbegin(), stack.rend(), [&](const Open& o) { return o.kind == tag->kind; });
                    if (it != stack.rend()) {
                        // Closing an outer tag closes the ones opened inside it too.
                        stack.erase(std::next(it).base(), stack.end());
                        current = stack.empty() ? CharStyle{} : stack.back().style;
                        i = tag->end;
                        continue;
                    }
                } else {
                    CharStyle next = current;
                    bool ok = true;
                    switch (tag->kind) {
                        case TagKind::Bold:
                        case TagKind::Italic: next.style = With(next.style, tag->kind); break;
                        case TagKind::Color:
                            if (auto c = ParseColor(tag->value)) next.hasColor = true, next.color = *c;
                            else ok = false;
                            break;
                        case TagKind::Size:
                            if (auto px = ParseSize(tag->value, sizeToPixels)) next.pixelSize = *px;
                            else ok = false;
                            break;
                    }
                    if (ok) {
                        if (stack.size() < MAX_DEPTH) {
                            stack.push_back({tag->kind, next});
                            current = next;
                        } else {
                            // The tag still leaves the text and is counted, but current stays
                            // unchanged. warned is local, so one Parse call logs at most once.
                            ++dropped[static_cast<std::size_t>(tag->kind)];
                            if (!warned)
                                Debug::LogWarning("Text: rich text nested deeper than " + std::to_string(MAX_DEPTH) +
                                                  " tags; the deeper tags have no effect");
                            warned = true;
                        }
                        i = tag->end;
                        continue;
                    }
                }
            }
        }
        // Even for a refused tag only one character is copied: the scan resumes right after the
        // '<', and the rest goes out on later turns.
        out.text.push_back(m[i]);
        out.styles.push_back(current);
        ++i;
    }
    return out;
}

// The scale affects only pixelSize and not which tags are accepted, so 1 gives the same text as
// another scale would.
std::u32string RichText::Strip(const std::u32string& markup) { return Parse(markup, 1).text; }

}  // namespace engine
