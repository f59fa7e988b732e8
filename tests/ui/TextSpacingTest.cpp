/*
 * Checks how extra letter spacing moves the vertices of a text. The mesh tests compare x positions
 * from before and after the component is added, so they measure the shift alone and not the font's
 * layout. The split into lines is tested separately on plain strings, and a graphic without a text
 * must keep its mesh.
 */
#include "ui/TextSpacing.h"

#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/VertexHelper.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/TouchFixture.h"

namespace {

using engine::TextAnchor;

class TextSpacingTest : public TouchFixture {
protected:
    engine::Text* MakeText(const char* content, TextAnchor anchor) {
        auto* go = Element("Label", {0, 0, 300, 100}, false);
        auto* text = go->AddComponent<engine::Text>();
        text->SetText(content);
        text->SetAlignment(anchor);
        text->SetFontSize(20);
        Frames(1);
        return text;
    }
    static std::vector<float> Xs(const engine::VertexHelper& vh) {
        std::vector<float> xs;
        for (const auto& v : vh.vertices()) xs.push_back(v.position.x);
        return xs;
    }
};

TEST_F(TextSpacingTest, ShiftsPerCharacterForEachAlignmentOnTwoLines) {
    struct Case {
        const char* name;
        TextAnchor anchor;
        std::vector<float> shifts;  // a, b, line feed | c, d
    };
    // With spacing 2 a character moves by twice its index in the line, less none, half or all of
    // the shift of the line's last visible character. In "ab" that shift is 2, so the line starts
    // at 0, -1 or -2 for left, centre or right. The line feed, at index 2, gets 4, 3 or 2.
    const Case cases[] = {
        {"left", TextAnchor::UpperLeft, {0, 2, 4, 0, 2}},
        {"left, lower", TextAnchor::LowerLeft, {0, 2, 4, 0, 2}},
        {"centre", TextAnchor::MiddleCenter, {-1, 1, 3, -1, 1}},
        {"centre, upper", TextAnchor::UpperCenter, {-1, 1, 3, -1, 1}},
        {"right", TextAnchor::LowerRight, {-2, 0, 2, -2, 0}},
        {"right, middle", TextAnchor::MiddleRight, {-2, 0, 2, -2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Text* text = MakeText("ab\ncd", c.anchor);
        const std::vector<float> plain = Xs(text->mesh());
        // Five characters, the line feed included, with four vertices each. The loops below index
        // by this size, so a mismatch has to stop the test.
        ASSERT_EQ(plain.size(), 20u);
        auto* spacing = text->gameObject()->AddComponent<TextSpacing>();
        spacing->Spacing = 2;
        text->SetVerticesDirty();
        const std::vector<float> spaced = Xs(text->mesh());
        for (int ch = 0; ch < 5; ++ch)
            for (int corner = 0; corner < 4; ++corner) {
                SCOPED_TRACE(testing::Message() << "character " << ch << " corner " << corner);
                EXPECT_FLOAT_EQ(spaced[ch * 4 + corner] - plain[ch * 4 + corner], c.shifts[ch]);
            }
        engine::Object::DestroyImmediate(text->gameObject());
    }
}

TEST_F(TextSpacingTest, LinesCountTheirLineFeedsExceptTheLast) {
    struct Case {
        const char* text;
        std::vector<std::array<int, 3>> lines;  // start, end, count
    };
    // Ends are inclusive. In "ab\ncd" the first line holds a, b and the line feed at six indices
    // each, 0 to 17, and "cd" follows with 18 to 29. An empty line still has its line feed, hence
    // 12 to 17 in the third case. The accented text must match "abc", so bytes are not what is
    // counted.
    const Case cases[] = {
        {"abc", {{0, 23, 24}}},
        {"ab\ncd", {{0, 17, 18}, {18, 29, 12}}},
        {"a\n\nb", {{0, 11, 12}, {12, 17, 6}, {18, 23, 6}}},
        {"\xC3\xA9t\xC3\xA9", {{0, 23, 24}}},  // three characters in five bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto lines = TextSpacing::LinesOf(c.text);
        ASSERT_EQ(lines.size(), c.lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].StartVertexIndex, c.lines[i][0]);
            EXPECT_EQ(lines[i].EndVertexIndex, c.lines[i][1]);
            EXPECT_EQ(lines[i].VertexCount, c.lines[i][2]);
        }
    }
}

TEST_F(TextSpacingTest, WithoutATextItLogsAndLeavesTheMesh) {
    auto* go = Element("Picture", {0, 0, 50, 50}, false);
    auto* image = go->AddComponent<engine::Image>();
    const std::vector<float> plain = Xs(image->mesh());
    testsupport::LogCapture log;
    // A nonzero spacing, so that unchanged positions show the component backing off and not a
    // shift of zero.
    go->AddComponent<TextSpacing>()->Spacing = 5;
    image->SetVerticesDirty();
    EXPECT_EQ(Xs(image->mesh()), plain);
    EXPECT_TRUE(log.Contains("Missing Text component"));
}

}  // namespace
