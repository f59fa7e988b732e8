/*
 * Spreads letters by shifting whole quads sideways in the triangle stream. ModifyMesh splits the
 * text with LinesOf into vertex ranges, gets a shift for each stream vertex from ShiftOf, and
 * writes the moved vertices back to the four-vertex quads of the mesh. This relies on text and
 * stream agreeing on six vertices per code point, line feeds included; otherwise shifts land on
 * the wrong letters.
 */
#include "ui/TextSpacing.h"

#include "engine/core/GameObject.h"
#include "engine/runtime/Debug.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIVertex.h"
#include "engine/ui/VertexHelper.h"

namespace {

using Alignment = TextSpacing::HorizontalAligmentType;

Alignment AlignmentOf(engine::TextAnchor anchor) {
    switch (anchor) {
        case engine::TextAnchor::UpperLeft:
        case engine::TextAnchor::MiddleLeft:
        case engine::TextAnchor::LowerLeft: return Alignment::Left;
        case engine::TextAnchor::UpperCenter:
        case engine::TextAnchor::MiddleCenter:
        case engine::TextAnchor::LowerCenter: return Alignment::Center;
        default: return Alignment::Right;
    }
}

// Characters as the text mesh counts them: one per UTF-8 code point.
int CharacterCount(std::string_view s) {
    int n = 0;
    // Bytes of the form 10xxxxxx continue a code point and are not counted, so a two-byte letter
    // adds one.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

// "ab\ncd" gives vertices 0 to 17 (two letters and the feed) and 18 to 29. There is at least one
// line even for an empty text, and an empty last line ends before it starts, so loops over it do
// nothing.
std::vector<TextSpacing::Line> TextSpacing::LinesOf(std::string_view text) {
    std::vector<std::string_view> parts;
    for (std::size_t from = 0;;) {
        const std::size_t feed = text.find('\n', from);
        parts.push_back(text.substr(from, feed == std::string_view::npos ? std::string_view::npos : feed - from));
        if (feed == std::string_view::npos) break;
        from = feed + 1;
    }
    std::vector<Line> lines;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const int start = i == 0 ? 0 : lines.back().EndVertexIndex + 1;
        // The last line of several has no line feed after it; a single line counts one anyway.
        const bool last = i > 0 && i + 1 == parts.size();
        lines.emplace_back(start, CharacterCount(parts[i]) + (last ? 0 : 1));
    }
    return lines;
}

// For "ab\n" as a line that is not the last, c is 17, so c / 6 is the 2 visible letters. Centred,
// they move by -0.5 and 0.5 times Spacing; three letters would move by -1, 0 and 1. Right-aligned,
// they move by -1 and 0, so the last letter stays put. Integer division gives all six vertices of
// a letter the same shift.
float TextSpacing::ShiftOf(HorizontalAligmentType alignment, const Line& line, bool lastLine, int j) const {
    const int c = line.EndVertexIndex - line.StartVertexIndex + (lastLine ? 6 : 0);
    const int k = (j - line.StartVertexIndex) / 6;
    switch (alignment) {
        case Alignment::Left: return Spacing * static_cast<float>(k);
        case Alignment::Center: {
            const float h = (c / 6) % 2 == 0 ? 0.5f : 0.0f;
            return Spacing * (static_cast<float>(k - c / 12) + h);
        }
        default: return Spacing * static_cast<float>((j - line.StartVertexIndex - c) / 6 + 1);
    }
}

void TextSpacing::ModifyMesh(engine::VertexHelper& vh) {
    if (!isActiveAndEnabled() || vh.currentVertCount() == 0) return;
    auto* text = GetComponent<engine::Text>();
    if (!text) {
        engine::Debug::LogError("Missing Text component");
        return;
    }
    const Alignment alignment = AlignmentOf(text->alignment());
    std::vector<engine::UIVertex> stream;
    vh.GetUIVertexStream(stream);
    const std::vector<Line> lines = LinesOf(text->text());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        const bool last = i + 1 == lines.size();
        // A line's range can run past the stream, as a single line counts a feed it does not have,
        // so the stream size bounds the loop too.
        for (int j = line.StartVertexIndex; j <= line.EndVertexIndex && j < static_cast<int>(stream.size()); ++j) {
            stream[j].position.x += ShiftOf(alignment, line, last, j);
            // Stream vertices 3 and 5 of a quad repeat its vertices 2 and 0.
            const int corner = j % 6;
            if (corner <= 2) vh.SetUIVertex(stream[j], (j / 6) * 4 + corner);
            // Stream vertex 4 is the quad's fourth corner: j = 10 writes mesh vertex 7.
            if (corner == 4) vh.SetUIVertex(stream[j], (j / 6) * 4 + 3);
        }
    }
}

void TextSpacing::Serialize(engine::Value& fields) const { fields.Set("Spacing", Spacing); }

void TextSpacing::Deserialize(const engine::Value& fields) {
    Spacing = static_cast<float>(fields.GetFloat("Spacing", Spacing));
}
