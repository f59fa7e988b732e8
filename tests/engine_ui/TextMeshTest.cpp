// Text meshes: one quad per character in text order, line feeds included, placed by the anchor.
#include <algorithm>
#include <string>

#include "engine/core/RectTransform.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/VertexHelper.h"
#include "tests/engine_ui/UiFixture.h"
#include "tests/support/LogCapture.h"

namespace {

using engine::Rect;
using engine::TextAnchor;

// The corners start inverted, far beyond any mesh, so the first vertex replaces all four. An empty
// range leaves the box inverted, with x0 greater than x1.
struct Box {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};

// The bounding box of the quads of characters [from, to).
Box Bounds(const engine::VertexHelper& vh, int from, int to) {
    Box b;
    for (int q = from; q < to; ++q) {
        for (int k = 0; k < 4; ++k) {
            // Character q owns vertices q * 4 to q * 4 + 3, so character 3 reads 12 to 15. There
            // is no bounds check: `to` must not exceed the mesh's character count.
            const auto& p = vh.vertices()[q * 4 + k].position;
            b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y);
            b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
        }
    }
    return b;
}

class TextMeshTest : public uitest::UiTest {
protected:
    // `fields` is spliced into the component's JSON as raw members, so the caller supplies the
    // quotes and leaves out the outer commas. The separating comma is added only when there are
    // fields, because a trailing one would break the JSON. One frame is stepped before the
    // component is handed out.
    engine::Text* MakeText(const std::string& fields) {
        engine::GameObject* root = Build(uitest::CanvasJson(uitest::ElementJson(
            "T", 0, 0, 200, 100,
            R"({"type": "Text", "fontSize": 20)" + std::string(fields.empty() ? "" : ", ") + fields + "}")));
        Frames(1);
        return At(root, "T")->GetComponent<engine::Text>();
    }
};

TEST_F(TextMeshTest, OneQuadPerCharacterLineFeedsIncluded) {
    engine::Text* t = MakeText(R"("text": "ab\ncd e\n\nf")");
    const auto& mesh = t->mesh();
    // The JSON escapes decode to line feeds, giving a, b, LF, c, d, space, e, LF, LF, f: ten
    // characters at indices 0 to 9.
    ASSERT_EQ(mesh.currentVertCount(), 10 * 4);
    ASSERT_EQ(mesh.currentIndexCount(), 10 * 6);
    std::vector<engine::UIVertex> stream;
    mesh.GetUIVertexStream(stream);
    // The stream repeats quad vertices 0, 1, 2, 2, 3, 0.
    for (int q = 0; q < 10; ++q) {
        const int pick[6] = {0, 1, 2, 2, 3, 0};
        for (int k = 0; k < 6; ++k) EXPECT_EQ(stream[q * 6 + k], mesh.vertices()[q * 4 + pick[k]]) << q << "/" << k;
    }
    // Lines go down; characters of a line go right; the empty line still moves the next down.
    const Box a = Bounds(mesh, 0, 1), b = Bounds(mesh, 1, 2), c = Bounds(mesh, 3, 4), f = Bounds(mesh, 9, 10);
    EXPECT_LT(a.x1, b.x1);
    // Y grows upwards, so the second line's top must lie below the first line's bottom, give or
    // take one unit.
    EXPECT_GT(a.y0, c.y1 - 1);
    // Neither "a" nor "c" descends below the baseline, so the distance between their bottoms
    // measures one line. From "c" to "f" there are two line feeds, hence twice that distance.
    const float line = a.y0 - c.y0;
    EXPECT_NEAR(c.y0 - f.y0, 2 * line, 1.01f);
    // A line feed's quad is empty and sits at the end of its line.
    const Box lf = Bounds(mesh, 2, 3);
    EXPECT_EQ(lf.x0, lf.x1);
    EXPECT_GE(lf.x0, b.x1 - 1);
}

struct AnchorCase {
    TextAnchor anchor;
    int column;  // 0 left, 1 centre, 2 right
    int row;     // 0 upper, 1 middle, 2 lower
};

class TextAnchorTest : public TextMeshTest, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(TextAnchorTest, BlockSitsAtTheAnchor) {
    const AnchorCase& c = GetParam();
    // The alignment goes into the JSON as the enum's number. "Hi\nHi" is five characters, the line
    // feed included, which is why the box below covers quads 0 to 4.
    engine::Text* t = MakeText(R"("text": "Hi\nHi", "alignment": )" + std::to_string(static_cast<int>(c.anchor)));
    const Rect r = t->rect();
    const Box box = Bounds(t->mesh(), 0, 5);
    // These are the gaps between the text block and the rect's edges. A block 20 wide centred in
    // the 200 wide rect would leave 90 on both sides.
    const float left = box.x0 - r.x, right = r.x + r.width - box.x1;
    const float bottom = box.y0 - r.y, top = r.y + r.height - box.y1;
    switch (c.column) {
        case 0: EXPECT_LT(left, 3); break;
        case 1: EXPECT_NEAR(left, right, 3); break;
        case 2: EXPECT_LT(right, 3); break;
    }
    // Glyph boxes sit inside the line's ascender and descender, so allow a few pixels.
    switch (c.row) {
        case 0: EXPECT_LT(top, 8); break;
        case 1: EXPECT_NEAR(top, bottom, 8); break;
        case 2: EXPECT_LT(bottom, 8); break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Anchors, TextAnchorTest,
    ::testing::Values(AnchorCase{TextAnchor::UpperLeft, 0, 0}, AnchorCase{TextAnchor::UpperCenter, 1, 0},
                      AnchorCase{TextAnchor::UpperRight, 2, 0}, AnchorCase{TextAnchor::MiddleLeft, 0, 1},
                      AnchorCase{TextAnchor::MiddleCenter, 1, 1}, AnchorCase{TextAnchor::MiddleRight, 2, 1},
                      AnchorCase{TextAnchor::LowerLeft, 0, 2}, AnchorCase{TextAnchor::LowerCenter, 1, 2},
                      AnchorCase{TextAnchor::LowerRight, 2, 2}));

TEST_F(TextMeshTest, WrapBreaksAtSpacesWithinTheWidth) {
    engine::Text* t = MakeText(R"("text": "aaaa bbbb cccc dddd eeee ffff gggg hhhh")");
    // Eight words of four letters and seven spaces make 39 characters, so index 38 is the last
    // "h".
    const Box first = Bounds(t->mesh(), 0, 1), last = Bounds(t->mesh(), 38, 39);
    EXPECT_LT(last.y1, first.y0);  // more than one line
    const Box all = Bounds(t->mesh(), 0, 39);
    EXPECT_LE(all.x1, t->rect().x + t->rect().width + 0.5f);
    // The mesh is read again without stepping a frame, so the change of overflow mode must already
    // show in the next mesh() call.
    t->SetHorizontalOverflow(engine::HorizontalWrapMode::Overflow);
    const Box one = Bounds(t->mesh(), 0, 39);
    EXPECT_GT(one.x1, t->rect().x + t->rect().width);
    // Both letters stand on the baseline, so nearly equal bottoms mean one line. The tolerance of
    // 6 stays well below the font size of 20, so a second line could not pass.
    EXPECT_NEAR(Bounds(t->mesh(), 38, 39).y0, first.y0, 6);
}

TEST_F(TextMeshTest, MeshIsRebuiltOnlyWhenSomethingChanged) {
    engine::Text* t = MakeText(R"("text": "same")");
    // MakeText has already stepped a frame, so this count is the baseline and the checks below
    // look only at what is added to it.
    const int built = t->rebuildCount();
    Frames(3);
    // Setting the text it already has must not cause a rebuild, and neither may idle frames or
    // reading the mesh.
    t->SetText("same");
    (void)t->mesh();
    EXPECT_EQ(t->rebuildCount(), built);
    t->SetText("other");
    (void)t->mesh();
    EXPECT_EQ(t->rebuildCount(), built + 1);
    // The width shrinks from 200 to 150. Even though "other" is short, a changed size has to cost
    // exactly one more rebuild.
    t->rectTransform()->SetSizeDelta({150, 100});
    Frames(1);
    (void)t->mesh();
    EXPECT_EQ(t->rebuildCount(), built + 2);
}

TEST_F(TextMeshTest, AMegabyteOfTextIsCutAndLogged) {
    testsupport::LogCapture log;
    engine::Text* t = MakeText("");
    // This is 1,048,576 characters of one byte each, so the kept byte count and the character
    // count agree, and the vertex count below is simply four times the limit.
    t->SetText(std::string(1 << 20, 'x'));
    EXPECT_EQ(t->text().size(), engine::Text::MAX_TEXT_LENGTH);
    EXPECT_TRUE(log.Contains("is cut to its first"));
    EXPECT_EQ(t->mesh().currentVertCount(), static_cast<int>(engine::Text::MAX_TEXT_LENGTH) * 4);
}

TEST_F(TextMeshTest, UnknownFontFallsBackToTheDefault) {
    testsupport::LogCapture log;
    engine::Text* t = MakeText(R"("text": "x", "font": "Fonts/missing.ttf")");
    EXPECT_TRUE(log.Contains("font Fonts/missing.ttf not found"));
    // Comparing pointers proves that the shared default font itself is used, not an equal copy.
    EXPECT_EQ(t->font(), engine::Font::Default().get());
    EXPECT_EQ(t->mesh().currentVertCount(), 4);
    EXPECT_FALSE(engine::Font::FromBytes("junk", {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'}));
    EXPECT_TRUE(log.Contains("FreeType cannot open junk"));
}

TEST(TextDecodeTest, BadUtf8BecomesReplacementCharacters) {
    // One sequence of each length: "a" in one byte, C3 A9 for U+00E9, E2 82 AC for U+20AC and F0
    // 9F 98 80 for U+1F600.
    EXPECT_EQ(engine::TextLayout::Decode("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"),
              (std::u32string{U'a', 0xE9, 0x20AC, 0x1F600}));
    // A lead byte with nothing after it yields a single replacement character.
    EXPECT_EQ(engine::TextLayout::Decode("\xC3"), std::u32string{0xFFFD});
    // Read naively, C0 AF would give "/" and ED A0 80 below would give U+D800. Both are refused,
    // with one replacement per byte, not per sequence.
    EXPECT_EQ(engine::TextLayout::Decode("\xC0\xAF"), (std::u32string{0xFFFD, 0xFFFD}));              // overlong
    EXPECT_EQ(engine::TextLayout::Decode("\xED\xA0\x80"), (std::u32string{0xFFFD, 0xFFFD, 0xFFFD}));  // surrogate
}

}  // namespace
