// Layout groups, layout elements and fitters: where they put children, checked against
// positions worked out by hand for a 100 x 60 panel at the canvas origin (the screen is
// 200 x 100 pixels, the canvas unscaled, so screen rectangles are canvas units).
#include <string>
#include <vector>

#include "engine/core/RectTransform.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/Text.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/runtime/Engine.h"
#include "tests/engine_ui/UiFixture.h"
#include "tests/support/LogCapture.h"

namespace {

using engine::Rect;
using uitest::ElementJson;

// A child with an image (so its screen rectangle can be read), its own size and more components.
std::string Child(const std::string& name, float w = 10, float h = 10, const std::string& extra = "") {
    std::string json = R"({"name": ")" + name + R"(", "components": [{"type": "RectTransform", "sizeDelta": [)" +
                       std::to_string(w) + ", " + std::to_string(h) + R"(]}, {"type": "Image"})";
    if (!extra.empty()) json += ", " + extra;
    return json + "]}";
}

std::string Preferred(float w, float h) {
    return R"({"type": "LayoutElement", "preferredWidth": )" + std::to_string(w) +
           R"(, "preferredHeight": )" + std::to_string(h) + "}";
}

struct GroupCase {
    const char* name;
    std::string group;  // the panel's layout component
    std::vector<std::string> children;
    std::vector<Rect> expected;  // screen rectangles of the children, in order
};

class LayoutGroupTest : public uitest::UiTest, public ::testing::WithParamInterface<GroupCase> {};


TEST_P(LayoutGroupTest, PlacesChildrenWhereTheModeSays) {
    const GroupCase& c = GetParam();
    std::string children;
    for (const std::string& ch : c.children) children += (children.empty() ? "" : ", ") + ch;
    engine::GameObject* root = Build(uitest::CanvasJson(ElementJson("Panel", 0, 0, 100, 60, c.group, children)));
    Frames(1);
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
        auto* image = At(root, "Panel")->GetChild(i)->GetComponent<engine::Image>();
        const Rect r = image->screenRect();
        EXPECT_NEAR(r.x, c.expected[i].x, 1e-3) << c.name << " child " << i;
        EXPECT_NEAR(r.y, c.expected[i].y, 1e-3) << c.name << " child " << i;
        EXPECT_NEAR(r.width, c.expected[i].width, 1e-3) << c.name << " child " << i;
        EXPECT_NEAR(r.height, c.expected[i].height, 1e-3) << c.name << " child " << i;
    }
}

const char* FIXED_HORIZONTAL = R"({"type": "HorizontalLayoutGroup", "spacing": 5, "childAlignment": "MiddleCenter",
    "childControlWidth": false, "childControlHeight": false, "childForceExpandWidth": false,
    "childForceExpandHeight": false)";

INSTANTIATE_TEST_SUITE_P(
    Modes, LayoutGroupTest,
    ::testing::Values(
        // Defaults: sizes controlled and expanded, so three children share the height evenly.
        GroupCase{"vertical defaults",
                  R"({"type": "VerticalLayoutGroup"})",
                  {Child("A"), Child("B"), Child("C")},
                  {Rect(0, 40, 100, 20), Rect(0, 20, 100, 20), Rect(0, 0, 100, 20)}},
        // Preferred heights, padding and spacing; no expansion, so the column sits at the top.
        GroupCase{"vertical padded",
                  R"({"type": "VerticalLayoutGroup", "padding": {"left": 5, "right": 5, "top": 4, "bottom": 6},
                      "spacing": 2, "childForceExpandHeight": false})",
                  {Child("A", 10, 10, Preferred(0, 10)), Child("B", 10, 10, Preferred(0, 20))},
                  {Rect(5, 46, 90, 10), Rect(5, 24, 90, 20)}},
        // The same column aligned to the bottom.
        GroupCase{"vertical lower",
                  R"({"type": "VerticalLayoutGroup", "padding": {"left": 5, "right": 5, "top": 4, "bottom": 6},
                      "spacing": 2, "childForceExpandHeight": false, "childAlignment": "LowerCenter"})",
                  {Child("A", 10, 10, Preferred(0, 10)), Child("B", 10, 10, Preferred(0, 20))},
                  {Rect(5, 28, 90, 10), Rect(5, 6, 90, 20)}},
        // Children keep their own sizes; the row is centred both ways.
        GroupCase{"horizontal own sizes", std::string(FIXED_HORIZONTAL) + "}",
                  {Child("A", 20, 10), Child("B", 30, 10)},
                  {Rect(22.5f, 25, 20, 10), Rect(47.5f, 25, 30, 10)}},
        GroupCase{"horizontal reversed", std::string(FIXED_HORIZONTAL) + R"(, "reverseArrangement": true})",
                  {Child("A", 20, 10), Child("B", 30, 10)},
                  {Rect(57.5f, 25, 20, 10), Rect(22.5f, 25, 30, 10)}},
        // Min widths first, then the surplus by flexible weight (1 : 3).
        GroupCase{"horizontal flexible",
                  R"({"type": "HorizontalLayoutGroup", "childForceExpandWidth": false})",
                  {Child("A", 10, 10, R"({"type": "LayoutElement", "minWidth": 10, "flexibleWidth": 1})"),
                   Child("B", 10, 10, R"({"type": "LayoutElement", "minWidth": 10, "flexibleWidth": 3})")},
                  {Rect(0, 0, 30, 60), Rect(30, 0, 70, 60)}},
        // Less room than preferred: each child between its min and preferred by the same share.
        GroupCase{"horizontal squeezed",
                  R"({"type": "HorizontalLayoutGroup", "childForceExpandWidth": false})",
                  {Child("A", 10, 10, R"({"type": "LayoutElement", "minWidth": 20, "preferredWidth": 80})"),
                   Child("B", 10, 10, R"({"type": "LayoutElement", "minWidth": 40, "preferredWidth": 100})")},
                  // 100 of 60..180: a third of the way from min to preferred.
                  {Rect(0, 0, 40, 60), Rect(40, 0, 60, 60)}},
        // An ignored child keeps its own rectangle and takes no place in the row.
        GroupCase{"ignore layout",
                  R"({"type": "HorizontalLayoutGroup", "childForceExpandHeight": false, "childControlHeight": false})",
                  {ElementJson("Free", 70, 40, 5, 5, R"({"type": "Image"}, {"type": "LayoutElement", "ignoreLayout": true})"),
                   Child("A", 10, 10), Child("B", 10, 10)},
                  {Rect(70, 40, 5, 5), Rect(0, 50, 50, 10), Rect(50, 50, 50, 10)}},
        // Flexible grid: three 30-wide columns fit, filled row by row from the upper left.
        GroupCase{"grid flexible",
                  R"({"type": "GridLayoutGroup", "cellSize": [30, 20], "spacing": [5, 5]})",
                  {Child("A"), Child("B"), Child("C"), Child("D"), Child("E")},
                  {Rect(0, 40, 30, 20), Rect(35, 40, 30, 20), Rect(70, 40, 30, 20), Rect(0, 15, 30, 20),
                   Rect(35, 15, 30, 20)}},
        // Two fixed columns, filled column by column from the lower right.
        GroupCase{"grid lower right by column",
                  R"({"type": "GridLayoutGroup", "cellSize": [30, 20], "spacing": [5, 5], "startCorner": "LowerRight",
                      "startAxis": "Vertical", "constraint": "FixedColumnCount", "constraintCount": 2})",
                  {Child("A"), Child("B"), Child("C"), Child("D"), Child("E")},
                  {Rect(35, -10, 30, 20), Rect(35, 15, 30, 20), Rect(35, 40, 30, 20), Rect(0, -10, 30, 20),
                   Rect(0, 15, 30, 20)}},
        // A grid aligned in the middle: the block of two rows of three is centred.
        GroupCase{"grid centred rows",
                  R"({"type": "GridLayoutGroup", "cellSize": [20, 20], "constraint": "FixedRowCount",
                      "constraintCount": 2, "childAlignment": "MiddleCenter"})",
                  {Child("A"), Child("B"), Child("C")},
                  {Rect(30, 30, 20, 20), Rect(50, 30, 20, 20), Rect(30, 10, 20, 20)}}),
    [](const ::testing::TestParamInfo<GroupCase>& param) {
        std::string n = param.param.name;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

class FitterTest : public uitest::UiTest {};

TEST_F(FitterTest, ContentSizeFitterTakesTheGroupsPreferredSize) {
    engine::GameObject* root = Build(uitest::CanvasJson(ElementJson(
        "List", 0, 0, 10, 10,
        R"({"type": "VerticalLayoutGroup", "spacing": 10, "padding": {"top": 5, "bottom": 5},
            "childForceExpandHeight": false, "childForceExpandWidth": false},
           {"type": "ContentSizeFitter", "horizontalFit": "PreferredSize", "verticalFit": "PreferredSize"})",
        Child("A", 10, 10, Preferred(40, 15)) + ", " + Child("B", 10, 10, Preferred(70, 25)))));
    Frames(1);
    auto* list = At(root, "List")->GetComponent<engine::RectTransform>();
    EXPECT_EQ(list->sizeDelta(), engine::Vector2(70, 60));
    // The list grows from its lower-left pivot: the first item 5 below its top.
    EXPECT_EQ(At(root, "List/A")->GetComponent<engine::Image>()->screenRect(), Rect(0, 40, 40, 15));
    EXPECT_EQ(At(root, "List/B")->GetComponent<engine::Image>()->screenRect(), Rect(0, 5, 70, 25));
}

TEST_F(FitterTest, ContentSizeFitterOnATextTakesItsPreferredSize) {
    engine::GameObject* root = Build(uitest::CanvasJson(ElementJson(
        "Label", 0, 0, 1, 1,
        R"({"type": "Text", "text": "Hello layout", "fontSize": 14, "horizontalOverflow": "Overflow"},
           {"type": "ContentSizeFitter", "horizontalFit": "PreferredSize", "verticalFit": "PreferredSize"})")));
    Frames(1);
    auto* text = At(root, "Label")->GetComponent<engine::Text>();
    auto* rt = text->rectTransform();
    EXPECT_GT(rt->sizeDelta().x, 40);
    EXPECT_NEAR(rt->sizeDelta().x, text->preferredWidth(), 1e-3);
    EXPECT_NEAR(rt->sizeDelta().y, text->preferredHeight(), 1e-3);
    EXPECT_GT(rt->sizeDelta().y, 10);
}

struct AspectCase {
    const char* fields;
    Rect expected;
};

TEST_F(FitterTest, AspectRatioFitterModes) {
    const AspectCase cases[] = {
        {R"("aspectMode": "FitInParent", "aspectRatio": 1)", Rect(50, 0, 100, 100)},
        {R"("aspectMode": "EnvelopeParent", "aspectRatio": 1)", Rect(0, -50, 200, 200)},
        {R"("aspectMode": "WidthControlsHeight", "aspectRatio": 2)", Rect(10, 5, 80, 40)},
        {R"("aspectMode": "HeightControlsWidth", "aspectRatio": 0.5)", Rect(42.5f, 10, 15, 30)},
        {R"("aspectMode": "None", "aspectRatio": 3)", Rect(10, 10, 80, 30)},
    };
    for (const AspectCase& c : cases) {
        engine::Engine::Reset();
        SetUp();
        // Centred on its pivot, so a fitted rectangle stays centred where it was.
        engine::GameObject* root = Build(uitest::CanvasJson(
            std::string(R"({"name": "Box", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
                "anchorMax": [0, 0], "anchoredPosition": [50, 25], "sizeDelta": [80, 30]}, {"type": "Image"},
                {"type": "AspectRatioFitter", )") + c.fields + "}]}"));
        Frames(1);
        EXPECT_EQ(At(root, "Box")->GetComponent<engine::Image>()->screenRect(), c.expected) << c.fields;
    }
}

TEST_F(FitterTest, LayoutUtilityTakesTheHighestPriority) {
    engine::GameObject* root = Build(uitest::CanvasJson(ElementJson(
        "Box", 0, 0, 10, 10,
        R"({"type": "LayoutElement", "preferredWidth": 30, "minWidth": 50, "layoutPriority": 1},
           {"type": "LayoutElement", "preferredWidth": 90, "layoutPriority": 2},
           {"type": "LayoutElement", "flexibleWidth": 2, "layoutPriority": 1},
           {"type": "LayoutElement", "flexibleWidth": 5, "layoutPriority": 1})")));
    auto* rt = At(root, "Box")->GetComponent<engine::RectTransform>();
    EXPECT_EQ(engine::LayoutUtility::GetMinWidth(*rt), 50);
    EXPECT_EQ(engine::LayoutUtility::GetPreferredWidth(*rt), 90);  // priority 2 alone has a value
    EXPECT_EQ(engine::LayoutUtility::GetFlexibleWidth(*rt), 5);    // the largest among equals
    EXPECT_EQ(engine::LayoutUtility::GetPreferredHeight(*rt), 0);  // nobody says: 0
}

TEST_F(FitterTest, ForceRebuildAppliesAtOnceAndManyChildrenStayBounded) {
    engine::GameObject* root = Build(uitest::CanvasJson(ElementJson("Panel", 0, 0, 100, 60, R"({"type": "VerticalLayoutGroup"})")));
    Frames(1);
    engine::GameObject* panel = At(root, "Panel");
    auto tmpl = engine::ObjectTemplate::FromJson("child", Child("Row"));
    ASSERT_TRUE(tmpl);
    // Far more rows than anyone shows: arranged (the last one included) in one pass.
    constexpr int ROWS = 20000;
    for (int i = 0; i < ROWS; ++i) engine::Object::Instantiate(*tmpl, panel);
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*panel->GetComponent<engine::RectTransform>());
    auto* last = panel->GetChild(ROWS - 1)->GetComponent<engine::RectTransform>();
    EXPECT_NEAR(last->sizeDelta().y, 60.0f / ROWS, 1e-5);
    // Twenty thousand float steps add up to a little rounding.
    EXPECT_NEAR(last->anchoredPosition().y, -60 + 60.0f / ROWS / 2, 0.05);
}

}  // namespace
