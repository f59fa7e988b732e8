// Rich text markup, text effects and best fit: the tags' styles per character, the shadow and
// outline copies of a mesh, and the size best fit picks.
#include <string>

#include "engine/render/Framebuffer.h"
#include "engine/runtime/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "tests/engine_ui/ExpectedImage.h"
#include "tests/engine_ui/UiFixture.h"
#include "tests/support/LogCapture.h"

namespace {

using engine::CharStyle;
using engine::Color32;
using engine::FontStyle;
using engine::RichText;

// Parse takes whole characters rather than UTF-8 bytes, so positions in the text and in the styles
// count characters.
std::u32string U(const std::string& s) { return engine::TextLayout::Decode(s); }
// Cuts each character down to one char, which is right only for ASCII; keep the visible texts in
// these tests to that.
std::string Narrow(const std::u32string& s) { return std::string(s.begin(), s.end()); }

// What one character should look like after parsing. A pixelSize of 0 stands for no size tag, and
// color counts only when hasColor is set.
struct MarkupCase {
    const char* markup;
    const char* visible;
    int at;  // a character of the visible text whose style is checked
    FontStyle style;
    int pixelSize;
    bool hasColor;
    Color32 color;
};

class MarkupTest : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(MarkupTest, TagsLeaveTheTextAndStyleWhatTheyEnclose) {
    const MarkupCase& c = GetParam();
    // The 2 is the pixel density, by which the size tags are multiplied.
    const RichText::Parsed p = RichText::Parse(U(c.markup), 2);
    EXPECT_EQ(Narrow(p.text), c.visible);
    // There is one style per visible character, none for the tags. Checked with ASSERT because the
    // next line picks a style by position.
    ASSERT_EQ(p.styles.size(), p.text.size());
    const CharStyle& s = p.styles.at(static_cast<std::size_t>(c.at));
    EXPECT_EQ(s.style, c.style) << c.markup;
    EXPECT_EQ(s.pixelSize, c.pixelSize) << c.markup;
    EXPECT_EQ(s.hasColor, c.hasColor) << c.markup;
    if (c.hasColor) {
        EXPECT_EQ(s.color, c.color) << c.markup;
    }
}

const Color32 NONE{};
// Positions count in the visible text: in the first row 1 is the b, since its tag is gone. Where a
// tag stays as text its characters count too, so the x after the 12 characters of the rejected
// colour tag is at 12. The hex colour ends in 80, an alpha of 128; a colour without alpha is
// opaque.
INSTANTIATE_TEST_SUITE_P(
    Markup, MarkupTest,
    ::testing::Values(MarkupCase{"a<b>b</b>c", "abc", 1, FontStyle::Bold, 0, false, NONE},
                      MarkupCase{"a<b>b</b>c", "abc", 2, FontStyle::Normal, 0, false, NONE},
                      MarkupCase{"<b><i>x</i></b>", "x", 0, FontStyle::BoldAndItalic, 0, false, NONE},
                      MarkupCase{"<color=#ff000080>r</color>", "r", 0, FontStyle::Normal, 0, true, {255, 0, 0, 128}},
                      MarkupCase{"<color=yellow>y</color>", "y", 0, FontStyle::Normal, 0, true, {255, 255, 0, 255}},
                      // Sizes are in the text's units: twice as many pixels at a density of 2.
                      MarkupCase{"<size=20>big</size>", "big", 0, FontStyle::Normal, 40, false, NONE},
                      // Nested: the inner colour wins, the outer size stays.
                      MarkupCase{"<size=10><color=blue>n</color></size>", "n", 0, FontStyle::Normal, 20, true,
                                 {0, 0, 255, 255}},
                      // Unknown tags, bad values and stray closings stay as text.
                      MarkupCase{"<u>x</u>", "<u>x</u>", 3, FontStyle::Normal, 0, false, NONE},
                      MarkupCase{"<color=nope>x", "<color=nope>x", 12, FontStyle::Normal, 0, false, NONE},
                      MarkupCase{"x</b>", "x</b>", 0, FontStyle::Normal, 0, false, NONE},
                      // An unclosed tag runs to the end; closing an outer tag closes the inner.
                      MarkupCase{"<i>open", "open", 3, FontStyle::Italic, 0, false, NONE},
                      MarkupCase{"<b><i>a</b>b", "ab", 1, FontStyle::Normal, 0, false, NONE}));

// Tags past the depth limit must still be removed and paired with their closings. If they were
// forgotten, the surplus closings would be strays, which stay as text, and the result would no
// longer be just the two words.
TEST(MarkupLimits, DeepNestingIsBoundedAndClosesCleanly) {
    testsupport::LogCapture log;
    std::string markup;
    for (int i = 0; i < 10000; ++i) markup += "<b>";
    markup += "deep";
    for (int i = 0; i < 10000; ++i) markup += "</b>";
    markup += "after";
    const RichText::Parsed p = RichText::Parse(U(markup), 1);
    EXPECT_EQ(Narrow(p.text), "deepafter");
    EXPECT_EQ(p.styles[0].style, FontStyle::Bold);
    // Character 4 is the first of the second word: after as many closings as openings no bold may
    // be left over.
    EXPECT_EQ(p.styles[4].style, FontStyle::Normal);
    EXPECT_TRUE(log.Contains("nested deeper than"));
}

class RichTextTest : public uitest::UiTest {};

TEST_F(RichTextTest, StylesColoursAndSizesShowInThePixels) {
    engine::Screen::SetResolution(160, 64, false);
    // One label holds bold, italic, a hex and a named colour, a larger size and three nested tags,
    // so that a wrong advance or baseline after any of them shifts what follows it.
    Build(uitest::CanvasJson(
        uitest::ElementJson("Back", 0, 0, 160, 64, R"({"type": "Image", "color": [0.15, 0.15, 0.2, 1]})") + "," +
        uitest::ElementJson("Label", 2, 2, 156, 60,
                            R"({"type": "Text", "fontSize": 14, "alignment": "MiddleLeft",
            "text": "plain <b>bold</b> <i>italic</i>\n<color=#ff8000>orange</color> <size=20>big</size> <b><i><color=cyan>all</color></i></b>"})")));
    Frames(1);
    EXPECT_TRUE(uitest::MatchesExpectedImage("rich_text"));
}

TEST_F(RichTextTest, TheTextsFontStyleAddsToTheTags) {
    engine::GameObject* root = Build(uitest::CanvasJson(uitest::ElementJson(
        "Label", 0, 0, 200, 50, R"({"type": "Text", "text": "a<i>b</i>", "fontStyle": "Bold"})")));
    Frames(1);
    auto* text = At(root, "Label")->GetComponent<engine::Text>();
    // Asks the text again at each call, so the second reading has to reflect the new font style
    // with no frame in between.
    auto width = [&] { return text->preferredWidth(); };
    const float bold = width();
    text->SetFontStyle(engine::FontStyle::Normal);
    const float normal = width();
    EXPECT_GT(bold, normal);  // DejaVu Sans Bold is wider
    // Two visible characters with four vertices each; the tags add no quads.
    EXPECT_EQ(text->mesh().currentVertCount(), 2 * 4);
}

TEST_F(RichTextTest, RichTextOffShowsTheTags) {
    engine::GameObject* root = Build(uitest::CanvasJson(uitest::ElementJson(
        "Label", 0, 0, 200, 50, R"({"type": "Text", "text": "<b>x</b>", "supportRichText": false})")));
    Frames(1);
    auto* text = At(root, "Label")->GetComponent<engine::Text>();
    // All 8 characters of the string are drawn: three for the opening tag, the x, and four for the
    // closing tag. With rich text on only the x remains.
    EXPECT_EQ(text->mesh().currentVertCount(), 8 * 4);
    text->SetSupportRichText(true);
    EXPECT_EQ(text->mesh().currentVertCount(), 1 * 4);
}

TEST_F(RichTextTest, ShadowAndOutlineCopyTheMeshUnderneath) {
    engine::GameObject* root = Build(uitest::CanvasJson(
        uitest::ElementJson("S", 10, 10, 20, 20,
                            R"({"type": "Image", "color": [1, 1, 1, 0.5]},
                               {"type": "Shadow", "effectDistance": [3, -2], "effectColor": [1, 0, 0, 1]})") +
        "," +
        uitest::ElementJson("O", 50, 10, 20, 20, R"({"type": "Image"}, {"type": "Outline", "effectDistance": [2, 2]})")));
    Frames(1);
    // The stream lists whole triangles, so a quad takes 6 entries here and not the 4 it has in
    // vertices().
    auto stream = [](engine::Graphic* g) {
        std::vector<engine::UIVertex> v;
        g->mesh().GetUIVertexStream(v);
        return v;
    };
    const auto shadowed = stream(At(root, "S")->GetComponent<engine::Image>());
    ASSERT_EQ(shadowed.size(), 12u);
    // The shadow first (drawn under), moved and red at the graphic's half alpha; the quad last.
    EXPECT_FLOAT_EQ(shadowed[0].position.x - shadowed[6].position.x, 3);
    EXPECT_FLOAT_EQ(shadowed[0].position.y - shadowed[6].position.y, -2);
    // The effect's alpha of 1 times the graphic's 0.5 gives 128; a translucent graphic thus casts
    // a translucent shadow.
    EXPECT_EQ(shadowed[0].color, Color32(255, 0, 0, 128));
    EXPECT_EQ(shadowed[6].color, Color32(255, 255, 255, 128));
    const auto outlined = stream(At(root, "O")->GetComponent<engine::Image>());
    // Four copies and the original make 5 quads of 6 entries. The original comes last, from entry
    // 24, so that it is drawn over the copies.
    ASSERT_EQ(outlined.size(), 30u);
    // The copies go to the four diagonals in this order, which is also the order they have in the
    // mesh.
    const float dx[4] = {2, 2, -2, -2}, dy[4] = {2, -2, 2, -2};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(outlined[k * 6].position.x - outlined[24].position.x, dx[k]) << k;
        EXPECT_FLOAT_EQ(outlined[k * 6].position.y - outlined[24].position.y, dy[k]) << k;
    }
}

TEST_F(RichTextTest, BestFitTakesTheLargestSizeThatFits) {
    // The maximum of 80 is far more than the 30-unit box can hold, so it is the box that stops the
    // growth. Horizontal overflow keeps the text on one line.
    engine::GameObject* root = Build(uitest::CanvasJson(uitest::ElementJson(
        "Fit", 0, 0, 120, 30,
        R"({"type": "Text", "text": "Fit me", "fontSize": 12, "horizontalOverflow": "Overflow",
            "resizeTextForBestFit": true, "resizeTextMinSize": 4, "resizeTextMaxSize": 80})")));
    Frames(1);
    auto* text = At(root, "Fit")->GetComponent<engine::Text>();
    // Height of the drawn glyphs from the lowest to the highest vertex. The starting values lie
    // outside any real position, so the first vertex replaces both.
    auto height = [&] {
        float lo = 1e9f, hi = -1e9f;
        for (const auto& v : text->mesh().vertices()) lo = std::min(lo, v.position.y), hi = std::max(hi, v.position.y);
        return hi - lo;
    };
    const float fitted = height();
    // Turning best fit off brings back the given size of 12, so the next height is the one to
    // compare with.
    text->SetResizeTextForBestFit(false);
    const float plain = height();
    // Larger than the 12 it was given, yet inside the 30-unit box.
    EXPECT_GT(fitted, plain * 1.5f);
    // Half a unit of slack over the box height.
    EXPECT_LE(fitted, 30.5f);
}

}  // namespace
