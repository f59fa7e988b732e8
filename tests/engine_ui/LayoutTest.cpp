// The layout pass: scale factors, rectangles from anchors, canvases seen through a camera, moved
// elements, mesh modifiers; and what bad textures and sprites leave.
#include <zlib.h>

#include <cmath>
#include <string>

#include "engine/core/RectTransform.h"
#include "engine/render/Camera.h"
#include "engine/render/Framebuffer.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Screen.h"
#include "engine/ui/BaseMeshEffect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UILayout.h"
#include "tests/engine_ui/UiFixture.h"
#include "tests/support/LogCapture.h"

namespace {

using engine::CanvasScaler;
using engine::Rect;
using engine::Vector2;
using uitest::ElementJson;

// One row of the scale table. Fields that a mode has no use for are still filled in, so a row also
// shows that they leave the result alone.
struct ScaleCase {
    CanvasScaler::ScaleMode mode;
    CanvasScaler::ScreenMatchMode match;
    float weight;
    Vector2 screen;
    float expected;
};

class ScaleFactorTest : public ::testing::TestWithParam<ScaleCase> {};

// Every row gets the same 800 x 600 reference and a scaleFactor of 1.5, whatever its mode. A
// ScaleWithScreenSize row that let the 1.5 leak in would miss its expected value.
TEST_P(ScaleFactorTest, FromTheScreenAndTheReference) {
    const ScaleCase& c = GetParam();
    CanvasScaler s;
    s.uiScaleMode = c.mode;
    s.screenMatchMode = c.match;
    s.matchWidthOrHeight = c.weight;
    s.referenceResolution = {800, 600};
    s.scaleFactor = 1.5f;
    // For the ConstantPhysicalSize row neither the 10 x 10 screen (ratios 0.0125 and 0.0167) nor
    // the 1.5 can give the expected 2, so it has to come from the 192 passed here.
    EXPECT_NEAR(s.ComputeScaleFactor(c.screen, 192), c.expected, 1e-4);
}

using M = CanvasScaler::ScaleMode;
using Match = CanvasScaler::ScreenMatchMode;
// On a 1600 x 600 screen the ratios to the reference are 1600 / 800 = 2 and 600 / 600 = 1: weight
// 0 takes the width's, weight 1 the height's. At weight 0.5 the result is 1.4142; a plain average
// would be 1.5 and fail the 1e-4 tolerance. On 1600 x 900 the ratios are 2 and 1.5, of which
// Expand takes the smaller and Shrink the larger.
INSTANTIATE_TEST_SUITE_P(
    Modes, ScaleFactorTest,
    ::testing::Values(ScaleCase{M::ConstantPixelSize, Match::MatchWidthOrHeight, 0, {1600, 600}, 1.5f},
                      ScaleCase{M::ScaleWithScreenSize, Match::MatchWidthOrHeight, 0, {1600, 600}, 2},
                      ScaleCase{M::ScaleWithScreenSize, Match::MatchWidthOrHeight, 1, {1600, 600}, 1},
                      // Halfway in log space: sqrt(2 * 1).
                      ScaleCase{M::ScaleWithScreenSize, Match::MatchWidthOrHeight, 0.5f, {1600, 600}, std::sqrt(2.0f)},
                      ScaleCase{M::ScaleWithScreenSize, Match::Expand, 0, {1600, 900}, 1.5f},
                      ScaleCase{M::ScaleWithScreenSize, Match::Shrink, 0, {1600, 900}, 2},
                      ScaleCase{M::ConstantPhysicalSize, Match::MatchWidthOrHeight, 0, {10, 10}, 2}));

class LayoutTest : public uitest::UiTest {};

// Panel stretches with the canvas because its anchors lie on opposite corners; Corner hangs from
// Panel's upper right corner because both its anchors and its pivot are (1, 1). Resizing the
// screen therefore has to resize the first and only move the second.
TEST_F(LayoutTest, AnchorsOffsetsAndPivotsResolveInsideTheParent) {
    engine::GameObject* root = Build(uitest::CanvasJson(
        R"({"name": "Panel", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
            "offsetMin": [10, 20], "offsetMax": [-30, -10]}, {"type": "Image"}],
            "children": [{"name": "Corner", "components": [{"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1],
                "pivot": [1, 1], "anchoredPosition": [-5, -5], "sizeDelta": [20, 10]}, {"type": "Image"}]}]})",
        R"({"type": "CanvasScaler", "uiScaleMode": "ConstantPixelSize", "scaleFactor": 2})"));
    Frames(1);
    // The screen is 200 x 100 pixels, so the canvas is 100 x 50 units at scale 2.
    const auto* panel = At(root, "Panel")->GetComponent<engine::Image>();
    const auto* corner = At(root, "Panel/Corner")->GetComponent<engine::Image>();
    // In canvas units the panel is 100 - 10 - 30 = 60 wide and 50 - 20 - 10 = 20 high. rect() is
    // measured from the pivot, here the middle, hence the origin at (-30, -10).
    EXPECT_EQ(panel->rect(), Rect(-30, -10, 60, 20));
    // screenRect() is in pixels from the screen's lower left corner: the offsets (10, 20) and the
    // size 60 x 20, each times the scale of 2.
    EXPECT_EQ(panel->screenRect(), Rect(20, 40, 120, 40));
    // A bigger screen: the canvas grows to 200 x 150 units and the stretched panel with it.
    engine::Screen::SetResolution(400, 300, false);
    // The new resolution reaches the rectangles through the layout pass of this frame. The
    // component pointers fetched earlier stay in use, since a resize changes the elements in
    // place.
    Frames(1);
    EXPECT_EQ(panel->screenRect(), Rect(20, 40, 320, 240));
    // Panel's upper right corner is now at (170, 140) units. Corner's pivot sits 5 inside it at
    // (165, 135), so its lower left is (145, 125), which doubles to (290, 250).
    EXPECT_EQ(corner->screenRect(), Rect(290, 250, 40, 20));
}

// A canvas seen through a camera must land on the same pixels as one laid straight over the
// screen. The camera is off the origin, at (3, 4, -10), so a mapping that forgot its position
// would show up in the world point checked last.
TEST_F(LayoutTest, CameraCanvasMapsThroughTheCamera) {
    Build(R"({"name": "Cam", "components": [{"type": "Transform", "localPosition": [3, 4, -10]},
        {"type": "Camera", "orthographic": true, "orthographicSize": 5}]})");
    std::string json = uitest::CanvasJson(ElementJson("Box", 50, 25, 100, 50, R"({"type": "Image"})"));
    const std::string plain = R"({"type": "Canvas"})";
    // The search text must match what CanvasJson writes for the canvas, to the letter: if it is
    // not found, find returns npos and replace throws. The raw string needs the x delimiter
    // because the path ends in a parenthesis followed by a quote, which would close a plain one.
    json.replace(
        json.find(plain), plain.size(),
        R"x({"type": "Canvas", "renderMode": "ScreenSpaceCamera", "worldCamera": "/Cam(Clone)", "planeDistance": 20})x");
    engine::GameObject* root = Build(json);
    Frames(1);
    auto* box = At(root, "Box")->GetComponent<engine::Image>();
    const Rect r = box->screenRect();
    // These are the very numbers given to ElementJson. A tolerance is used because they have been
    // through the camera's world space and back in floating point.
    EXPECT_NEAR(r.x, 50, 1e-3);
    EXPECT_NEAR(r.y, 25, 1e-3);
    EXPECT_NEAR(r.width, 100, 1e-3);
    EXPECT_NEAR(r.height, 50, 1e-3);
    // The canvas stands 20 in front of the camera, filling its 10-unit-high view.
    EXPECT_NEAR(root->transform()->position().z, 10, 1e-4);
    // 10 world units of view height are spread over the screen's 100 pixels, so one canvas unit is
    // 0.1 world units.
    EXPECT_NEAR(root->transform()->lossyScale().y, 10.0f / 100, 1e-6);
    engine::Vector3 world;
    // (100, 50) is the middle of the 200 x 100 screen, where the camera looks straight ahead, so
    // the point must have the camera's own x and y. ASSERT stops the test before world is read if
    // the ray missed the rectangle.
    ASSERT_TRUE(engine::RectTransformUtility::ScreenPointToWorldPointInRectangle(*box->rectTransform(), {100, 50},
                                                                                 engine::Camera::main(), world));
    EXPECT_NEAR(world.x, 3, 1e-4);
    EXPECT_NEAR(world.y, 4, 1e-4);
}

// A position set in world space has to be taken over into anchoredPosition; otherwise the next
// layout pass would put the box back at (10, 10).
TEST_F(LayoutTest, AnElementMovedInWorldSpaceKeepsItsPlace) {
    engine::GameObject* root = Build(uitest::CanvasJson(ElementJson("Box", 10, 10, 20, 20, R"({"type": "Image"})")));
    Frames(1);
    engine::GameObject* box = At(root, "Box");
    box->transform()->SetPosition({120, 60, 0});  // what a drag does
    // The second frame shows that the new place holds through a further layout pass and not just
    // the first.
    Frames(2);
    auto* image = box->GetComponent<engine::Image>();
    EXPECT_EQ(image->screenRect(), Rect(120, 60, 20, 20));
    EXPECT_EQ(image->rectTransform()->anchoredPosition(), Vector2(120, 60));
}

// Makes every vertex red, counting its calls.
class Redden : public engine::BaseMeshEffect {
    // The name given here is the one the scene JSON uses as the component's type.
    ENGINE_TYPE(Redden, engine::BaseMeshEffect)
public:
    // Runs when the graphic builds its mesh, on the vertices made so far, and changes them in
    // place.
    void ModifyMesh(engine::VertexHelper& vh) override {
        ++calls;
        for (int i = 0; i < vh.currentVertCount(); ++i) {
            engine::UIVertex v;
            // Fills v with the stored vertex first, so that writing it back alters the colour and
            // keeps its position and the rest. v is a copy: without SetUIVertex the mesh would not
            // change.
            vh.PopulateUIVertex(v, i);
            v.color = engine::Color32(255, 0, 0, 255);
            vh.SetUIVertex(v, i);
        }
    }
    // Goes up once per mesh build, which lets the test tell a rebuild from a reused mesh.
    int calls = 0;
};

TEST_F(LayoutTest, MeshModifiersSeeEachRebuildAndLeaveWhenDisabled) {
    // Has to come before Build, which looks up the type named in the JSON.
    engine::RegisterType<Redden>();
    engine::GameObject* root =
        Build(uitest::CanvasJson(ElementJson("Box", 0, 0, 20, 20, R"({"type": "Image"}, {"type": "Redden"})")));
    Frames(1);
    auto* image = At(root, "Box")->GetComponent<engine::Image>();
    auto* redden = At(root, "Box")->GetComponent<Redden>();
    EXPECT_EQ(image->mesh().vertices()[0].color, engine::Color32(255, 0, 0, 255));
    // The count is remembered rather than compared with a fixed number, so the test does not
    // depend on how many builds the first frame took.
    const int calls = redden->calls;
    Frames(2);
    EXPECT_EQ(redden->calls, calls);  // nothing changed, nothing rebuilt
    redden->SetEnabled(false);
    // No frame runs after SetEnabled, so mesh() must already give the white quad: disabling a
    // modifier makes the graphic's mesh out of date at once.
    EXPECT_EQ(image->mesh().vertices()[0].color, engine::Color32(255, 255, 255, 255));
    // The rebuild that turned the quad white passed the disabled modifier by.
    EXPECT_EQ(redden->calls, calls);
}

// Big is 150 wide inside a mask 50 wide. At (25, 25) both cover the point; (100, 25) is still
// inside Big but beyond the mask, so nothing may be hit there.
TEST_F(LayoutTest, MasksClipHitsAsWellAsPixels) {
    engine::GameObject* es = Build(R"({"name": "ES", "components": [{"type": "EventSystem"}]})");
    engine::GameObject* root = Build(uitest::CanvasJson(ElementJson(
        "Mask", 0, 0, 50, 50, R"({"type": "RectMask2D"})", ElementJson("Big", 0, 0, 150, 50, R"({"type": "Image"})"))));
    auto* system = es->GetComponent<engine::EventSystem>();
    EXPECT_EQ(system->ObjectUnder({25, 25}), At(root, "Mask/Big"));
    EXPECT_EQ(system->ObjectUnder({100, 25}), nullptr);
}

TEST_F(LayoutTest, BadTexturesAndMissingSpritesLeaveNoGraphic) {
    testsupport::LogCapture log;
    // The bytes begin with a GIF signature, so the loader has to turn them down by content, with
    // the given name in the message.
    EXPECT_FALSE(engine::Texture2D::FromPNG("junk", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}));
    EXPECT_TRUE(log.Contains("Texture2D junk: cannot load the image: not a PNG file"));
    // A valid PNG header claiming 9000 x 10 pixels: refused before any pixel memory is taken.
    engine::Texture2D wide(1, 1);
    // Starting from a real encoded image keeps all of the file valid except for the bytes patched
    // below.
    auto png = wide.EncodeToPNG();
    // The width follows the 8-byte signature, the 4-byte chunk length and the 4-byte chunk type,
    // so it starts at byte 16. It is stored high byte first: 0x2328 is 9000.
    png[16] = 0, png[17] = 0, png[18] = 0x23, png[19] = 0x28;  // width 9000 in the IHDR chunk
    // A PNG checksum covers the chunk's type and data, here 4 + 13 = 17 bytes from byte 12. It
    // must be made anew after the patch, or the file could be refused for a bad checksum and the
    // size limit would go untested.
    const uLong crc = crc32(crc32(0, nullptr, 0), png.data() + 12, 17);
    // The checksum is stored high byte first right after the data, at bytes 29 to 32: i = 0 takes
    // the top 8 bits, i = 3 the lowest.
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    EXPECT_FALSE(engine::Texture2D::FromPNG("wide", png));
    EXPECT_TRUE(log.Contains("exceeds the limit of 8192 per side"));
    engine::GameObject* root =
        Build(uitest::CanvasJson(ElementJson("Box", 0, 0, 20, 20, R"({"type": "Image", "sprite": "nowhere"})")));
    EXPECT_TRUE(log.Contains("Image: sprite nowhere not found"));
    // An Image naming an unknown sprite draws nothing, unlike one with no sprite at all, which the
    // other tests see as a plain coloured quad.
    EXPECT_EQ(At(root, "Box")->GetComponent<engine::Image>()->mesh().currentVertCount(), 0);
}

}  // namespace

namespace {

// Two canvases over the same spot: the higher sorting order paints over and takes the press,
// wherever it stands in the scene; a nested canvas that overrides sorting leaves its parent's.
TEST_F(LayoutTest, CanvasesPaintAndHitInSortingOrder) {
    // Writes one canvas with a 100 x 100 box named after it. Further children come as ready JSON,
    // and the comma before them is added only when there are some, since an empty entry would
    // break the array.
    auto canvas = [](const std::string& name, int order, const std::string& color, const std::string& children = "") {
        return R"({"name": ")" + name +
               R"(", "components": [{"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": )" +
               std::to_string(order) + R"(}, {"type": "GraphicRaycaster"}], "children": [)" +
               ElementJson(name + "Box", 0, 0, 100, 100, R"({"type": "Image", "color": )" + color + "}") +
               (children.empty() ? "" : "," + children) + "]}";
    };
    engine::GameObject* es = Build(R"({"name": "ES", "components": [{"type": "EventSystem"}]})");
    // High is built before Low, so painting in scene order would put Low's blue on top; only the
    // sorting order 5 against 1 gives red.
    Build(canvas("High", 5, "[1, 0, 0, 1]"));
    // Top is a child of the canvas with order 1, yet its own order 9 has to lift it over High's 5.
    Build(canvas("Low", 1, "[0, 0, 1, 1]",
                 R"({"name": "Top", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
                     "pivot": [0, 0], "sizeDelta": [20, 20]}, {"type": "Canvas", "overrideSorting": true, "sortingOrder": 9},
                     {"type": "GraphicRaycaster"}, {"type": "Image", "color": [0, 1, 0, 1]}]})"));
    Frames(1);
    const auto& fb = engine::Framebuffer::ScreenBuffer();
    // (50, 50) lies in both boxes but outside the 20 x 20 Top, while (10, 10) lies in all three.
    EXPECT_EQ(fb.GetPixel(50, 50), engine::Color32(255, 0, 0, 255));
    EXPECT_EQ(fb.GetPixel(10, 10), engine::Color32(0, 255, 0, 255));
    auto* system = es->GetComponent<engine::EventSystem>();
    EXPECT_EQ(system->ObjectUnder({50, 50})->GetName(), "HighBox");
    EXPECT_EQ(system->ObjectUnder({10, 10})->GetName(), "Top");
}

}  // namespace

namespace {

// A 40 x 20 element (pivot in its centre) turned a quarter about z: it stands 20 wide and 40
// high around the same centre, and hits and paints there.
TEST_F(LayoutTest, ATurnedElementPaintsAndHitsTurned) {
    engine::GameObject* es = Build(R"({"name": "ES", "components": [{"type": "EventSystem"}]})");
    engine::GameObject* root =
        Build(uitest::CanvasJson(ElementJson("Bar", 80, 30, 40, 20, R"({"type": "Image", "color": [1, 0, 0, 1]})")));
    Frames(1);
    engine::GameObject* bar = At(root, "Bar");
    auto* rt = static_cast<engine::RectTransform*>(bar->transform());
    rt->SetPivot({0.5f, 0.5f});
    // With the pivot moved from the corner to the middle, the position has to move by half the
    // size, (80 + 20, 30 + 10), for the bar to stay where it was. The check after the next frame
    // makes sure of that before the turn.
    rt->SetAnchoredPosition({100, 40});
    Frames(1);
    auto* image = bar->GetComponent<engine::Image>();
    EXPECT_EQ(image->screenRect(), Rect(80, 30, 40, 20));
    rt->SetLocalEulerAngles({0, 0, 90});
    Frames(1);
    const Rect turned = image->screenRect();
    // Turning about (100, 40) swaps the half sizes 20 and 10: the bar now spans 90 to 110 across
    // and 20 to 60 up.
    EXPECT_NEAR(turned.x, 90, 1e-3f);
    EXPECT_NEAR(turned.y, 20, 1e-3f);
    EXPECT_NEAR(turned.width, 20, 1e-3f);
    EXPECT_NEAR(turned.height, 40, 1e-3f);
    const engine::Framebuffer& screen = engine::Framebuffer::ScreenBuffer();
    EXPECT_EQ(screen.GetPixel(100, 55), engine::Color32(255, 0, 0, 255));
    EXPECT_EQ(screen.GetPixel(115, 40), engine::Color32(0, 0, 0, 255));
    auto* system = es->GetComponent<engine::EventSystem>();
    EXPECT_EQ(system->ObjectUnder({100, 55}), bar);      // above the unturned bar, inside the turned one
    EXPECT_EQ(system->ObjectUnder({115, 40}), nullptr);  // inside the unturned bar only
    Vector2 local;
    ASSERT_TRUE(engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, {100, 55}, local));
    EXPECT_NEAR(local.x, 15, 1e-3f);  // 15 up on screen is 15 along the element's own x
    EXPECT_NEAR(local.y, 0, 1e-3f);
}

// An element turned by a quarter inside a 45-degree turned parent: the turns add up.
TEST_F(LayoutTest, TurnsOfParentsAddUp) {
    // Outer carries no graphic; it only passes its turn on to Inner.
    engine::GameObject* root = Build(uitest::CanvasJson(
        ElementJson("Outer", 50, 50, 20, 20, "", ElementJson("Inner", 0, 0, 10, 10, R"({"type": "Image"})"))));
    Frames(1);
    At(root, "Outer")->transform()->SetLocalEulerAngles({0, 0, 45});
    At(root, "Outer/Inner")->transform()->SetLocalEulerAngles({0, 0, 45});
    Frames(1);
    const engine::ScreenMapping m = At(root, "Outer/Inner")->GetComponent<engine::Image>()->screenMapping();
    // 45 + 45 = 90 degrees: the element's x axis points up the screen and its y axis to the left.
    // The scale stays 1, so the turn is held in the axes alone.
    EXPECT_NEAR(m.xAxis.x, 0, 1e-5f);
    EXPECT_NEAR(m.xAxis.y, 1, 1e-5f);
    EXPECT_NEAR(m.yAxis.x, -1, 1e-5f);
    EXPECT_NEAR(m.scale.x, 1, 1e-5f);
}

}  // namespace
