// Scroll views over stepped frames: drags injected through the event system move the content,
// clamped or elastic at the edges, gliding on with inertia after the release; the wheel, the
// normalized position and a bound scroll bar move it too.
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/RectTransform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "tests/engine_ui/UiFixture.h"
#include "tests/support/LogCapture.h"

namespace {

using engine::PointerPhase;
using engine::Vector2;

class ScrollViewTest : public uitest::UiTest {
protected:
    // A 100 x 50 view at the lower left whose content, a 100 x `height` column anchored at the
    // view's top, scrolls vertically.
    void BuildView(const std::string& scrollFields, float height = 200, const std::string& extraChildren = "") {
        Build(R"({"name": "EventSystem", "components": [{"type": "EventSystem"}]})");
        const std::string content = R"({"name": "Content", "components": [{"type": "RectTransform", "anchorMin": [0, 1],
            "anchorMax": [0, 1], "pivot": [0, 1], "sizeDelta": [100, )" +
                                    std::to_string(height) + R"(]}]})";
        root = Build(uitest::CanvasJson(uitest::ElementJson(
            "View", 0, 0, 100, 50,
            R"({"type": "Image"}, {"type": "RectMask2D"}, {"type": "ScrollRect", "content": "Content",
                "horizontal": false)" + scrollFields + "}",
            content + extraChildren)));
        Frames(1);
        scroll = At(root, "View")->GetComponent<engine::ScrollRect>();
        contentRect = At(root, "View/Content")->GetComponent<engine::RectTransform>();
    }
    float y() const { return contentRect->anchoredPosition().y; }
    static engine::EventSystem& Events() { return *engine::EventSystem::current(); }
    // Down at (50, from), through the drag threshold, then to each point with a frame between.
    void DragThrough(float from, const std::vector<float>& points, bool release = true) {
        Events().InjectPointer(1, PointerPhase::Down, {50, from});
        Events().InjectPointer(1, PointerPhase::Move, {50, from + 12});
        for (float p : points) {
            Frames(1);
            Events().InjectPointer(1, PointerPhase::Move, {50, p});
        }
        if (release) Events().InjectPointer(1, PointerPhase::Up, {50, points.back()});
    }

    engine::GameObject* root = nullptr;
    engine::ScrollRect* scroll = nullptr;
    engine::RectTransform* contentRect = nullptr;
};

TEST_F(ScrollViewTest, ClampedDragFollowsThePointerAndStopsAtTheEnd) {
    BuildView(R"(, "movementType": "Clamped", "inertia": false)");
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);  // at the top
    DragThrough(10, {42, 1000});
    Frames(1);
    // 30 units from the first move; the second would go far past the end, 150.
    EXPECT_FLOAT_EQ(y(), 150);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);
    DragThrough(40, {22});
    Frames(1);
    EXPECT_FLOAT_EQ(y(), 150 - 30);
}

TEST_F(ScrollViewTest, ElasticPullStretchesLessAndSpringsBack) {
    BuildView(R"(, "movementType": "Elastic", "elasticity": 0.1, "inertia": false)");
    // Pulled 42 units down past the top (the drag starts past the threshold, at 52): the content
    // follows by the rubber band's share.
    DragThrough(40, {10}, false);
    const float stretched = (1 - 1 / (42 * 0.55f / 50 + 1)) * 50;
    EXPECT_NEAR(y(), -stretched, 1e-3);
    Events().InjectPointer(1, PointerPhase::Up, {50, 10});
    float last = y();
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        EXPECT_GE(y(), last - 1e-4) << "frame " << i;  // back towards the top, never past it
        EXPECT_LE(y(), 1e-3) << "frame " << i;
        last = y();
    }
    EXPECT_NEAR(y(), 0, 0.01);
}

TEST_F(ScrollViewTest, InertiaGlidesAndSlowsDownAfterTheRelease) {
    BuildView(R"(, "movementType": "Unrestricted", "decelerationRate": 0.135)", 2000);
    DragThrough(10, {30, 50, 70, 90});
    const float atRelease = y();
    std::vector<float> steps;
    float last = atRelease;
    for (int i = 0; i < 240 && scroll->velocity().y != 0; ++i) {
        Frames(1);
        steps.push_back(y() - last);
        last = y();
    }
    ASSERT_GT(steps.size(), 10u);
    EXPECT_GT(steps.front(), 0);
    for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_LE(steps[i], steps[i - 1] + 1e-4) << "step " << i;
    EXPECT_EQ(scroll->velocity().y, 0);  // it stops within four seconds
    const float stopped = y();
    Frames(5);
    EXPECT_EQ(y(), stopped);
}

TEST_F(ScrollViewTest, WithoutInertiaTheContentStopsAtTheRelease) {
    BuildView(R"(, "movementType": "Unrestricted", "inertia": false)", 2000);
    DragThrough(10, {30, 50, 70, 90});
    const float atRelease = y();
    Frames(10);
    EXPECT_EQ(y(), atRelease);
}

TEST_F(ScrollViewTest, WheelNormalizedPositionAndEventMoveTheContent) {
    BuildView(R"(, "movementType": "Clamped", "scrollSensitivity": 10)");
    std::vector<Vector2> heard;
    scroll->onValueChanged().AddListener([&](Vector2 p) { heard.push_back(p); });
    // The wheel towards the user scrolls the list on: the content moves up.
    Events().InjectScroll({50, 25}, {0, -1});
    EXPECT_FLOAT_EQ(y(), 10);
    Events().InjectScroll({150, 25}, {0, -1});  // not over the view
    EXPECT_FLOAT_EQ(y(), 10);
    scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_FLOAT_EQ(y(), 75);
    Frames(1);
    ASSERT_FALSE(heard.empty());
    EXPECT_NEAR(heard.back().y, 0.5f, 1e-5);
}

TEST_F(ScrollViewTest, BoundScrollbarShowsAndSetsThePosition) {
    const std::string bar = R"(, {"name": "Bar", "components": [{"type": "RectTransform", "anchorMin": [1, 0],
        "anchorMax": [1, 1], "pivot": [1, 0.5], "sizeDelta": [10, 0]}, {"type": "Image"},
        {"type": "Scrollbar", "direction": "BottomToTop", "handleRect": "Area/Handle"}],
        "children": [{"name": "Area", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
            "sizeDelta": [0, 0]}], "children": [{"name": "Handle", "components": [{"type": "RectTransform",
            "sizeDelta": [0, 0]}, {"type": "Image"}]}]}]})";
    BuildView(R"(, "movementType": "Clamped", "verticalScrollbar": "Bar")", 200, bar);
    auto* scrollbar = At(root, "View/Bar")->GetComponent<engine::Scrollbar>();
    Frames(1);
    EXPECT_FLOAT_EQ(scrollbar->size(), 0.25f);
    EXPECT_FLOAT_EQ(scrollbar->value(), 1);
    auto* handle = At(root, "View/Bar/Area/Handle")->GetComponent<engine::RectTransform>();
    EXPECT_FLOAT_EQ(handle->anchorMin().y, 0.75f);
    scrollbar->SetValue(0);
    EXPECT_FLOAT_EQ(y(), 150);
    Frames(1);
    EXPECT_FLOAT_EQ(handle->anchorMax().y, 0.25f);
}

TEST_F(ScrollViewTest, AHugeContentIsClampedAndStaysFinite) {
    testsupport::LogCapture log;
    BuildView(R"(, "movementType": "Elastic")", 1e9f);
    DragThrough(10, {30, 50});
    Frames(30);
    EXPECT_TRUE(std::isfinite(y()));
    EXPECT_GT(y(), 0);
    const float n = scroll->verticalNormalizedPosition();
    EXPECT_TRUE(std::isfinite(n));
    EXPECT_TRUE(log.Contains("content beyond"));
}

class ScrollbarTest : public uitest::UiTest {};

TEST_F(ScrollbarTest, StepsDragAndPaging) {
    Build(R"({"name": "EventSystem", "components": [{"type": "EventSystem"}]})");
    engine::GameObject* root = Build(uitest::CanvasJson(uitest::ElementJson(
        "Bar", 0, 0, 100, 10, R"({"type": "Image"}, {"type": "Scrollbar", "size": 0.2, "handleRect": "Handle"})",
        R"({"name": "Handle", "components": [{"type": "RectTransform", "sizeDelta": [0, 0]}, {"type": "Image"}]})")));
    Frames(1);
    auto* bar = At(root, "Bar")->GetComponent<engine::Scrollbar>();
    std::vector<float> heard;
    bar->onValueChanged().AddListener([&](float v) { heard.push_back(v); });
    // The handle covers 0..20; grabbed in its middle and moved 40 to the right: 40 of 80 to go.
    auto& es = *engine::EventSystem::current();
    es.InjectPointer(1, PointerPhase::Down, {10, 5});
    es.InjectPointer(1, PointerPhase::Move, {50, 5});
    es.InjectPointer(1, PointerPhase::Up, {50, 5});
    EXPECT_NEAR(bar->value(), 0.5f, 1e-5);
    // A press right of the handle pages on by its size.
    es.Click({95, 5});
    EXPECT_NEAR(bar->value(), 0.7f, 1e-5);
    bar->SetNumberOfSteps(3);  // 0, 0.5, 1
    EXPECT_FLOAT_EQ(bar->value(), 0.5f);
    bar->SetValueWithoutNotify(0.9f);
    EXPECT_FLOAT_EQ(bar->value(), 1);
    ASSERT_FALSE(heard.empty());
    EXPECT_FLOAT_EQ(heard.back(), 0.5f);
}

}  // namespace
