// Frames that repaint only what changed against full repaints of the same scene, over a
// scripted sequence of changes: every pixel must agree, and the changed area must be small.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Framebuffer.h"
#include "engine/render/Shader.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Screen.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIAssets.h"
#include "engine/ui/UIRenderer.h"
#include "tests/engine_ui/UiFixture.h"

namespace {

using engine::Color32;
using engine::GameObject;
using uitest::ElementJson;

// Builds an 8 x 8 test texture with no two texels alike: red grows with x and green with y in
// steps of 32, so the far corner is (224, 224, 90). A sprite drawn even one texel off its place
// therefore shows up in a pixel comparison.
std::shared_ptr<engine::Texture2D> Stripes(std::uint8_t alpha) {
    auto t = std::make_shared<engine::Texture2D>(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            t->SetPixel(x, y, Color32(static_cast<std::uint8_t>(x * 32), static_cast<std::uint8_t>(y * 32), 90, alpha));
    t->Apply();
    return t;
}

// Sets up one small scene in which opaque, translucent, grouped, clipped and world-space drawing
// overlap, so repainting one part wrongly disturbs its neighbours. The pointers are borrowed from
// the scene and are set anew for each test.
class IncrementalPaintTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The height goes with the camera's orthographicSize of 48, which is half the visible
        // height: 96 units over 96 rows. The pixel counts in the tests are worked out from this
        // size too.
        engine::Screen::SetResolution(160, 96, false);
        // Both sprites must be registered before the scene is built, since the world sprite and
        // the JSON below look them up by name. Their colours are the same; "glass" has alpha 140
        // of 255, so what lies behind it shows through and has to be repainted with it.
        engine::UIAssets::RegisterSprite("stripes", engine::Sprite::FromTexture(Stripes(255)));
        engine::UIAssets::RegisterSprite("glass", engine::Sprite::FromTexture(Stripes(140)));
        auto* cam = GameObject::Create("Camera")->AddComponent<engine::Camera>();
        cam->orthographic = true;
        cam->orthographicSize = 48;  // one world unit per pixel
        cam->nearClipPlane = 0.3f;
        cam->transform()->SetLocalPosition({0, 0, -10});
        camera = cam;
        auto* spriteObject = GameObject::Create("WorldSprite");
        sprite = spriteObject->AddComponent<engine::SpriteRenderer>();
        sprite->SetSprite(engine::UIAssets::FindSprite("glass"), "glass");
        spriteObject->transform()->SetLocalScale({3, 3, 1});
        // Positions count from the parent's lower left corner. "Top" covers x 60 to 80 and y 30 to
        // 50, half over "Back". "Inside" starts 10 left of and 10 below the mask, so clipping
        // matters, and it shares a 10 x 10 corner with "Slanted".
        root = Build(uitest::CanvasJson(
            ElementJson("Back", 0, 0, 160, 40, R"({"type": "Image", "sprite": "stripes"})") + "," +
            ElementJson(
                "Group", 10, 50, 60, 40, R"({"type": "CanvasGroup", "alpha": 0.8})",
                ElementJson("Red", 0, 0, 30, 20, R"({"type": "Image", "color": [1, 0, 0, 0.7]})") + "," +
                    ElementJson("Label", 0, 20, 60, 20,
                                R"({"type": "Text", "fontSize": 12, "text": "Score 10", "color": [0, 0, 0, 1]})")) +
            "," +
            ElementJson("Mask", 90, 10, 50, 50, R"({"type": "RectMask2D"})",
                        ElementJson("Inside", -10, -10, 40, 40, R"({"type": "Image", "sprite": "glass"})") + "," +
                            ElementJson("Slanted", 20, 20, 30, 30, R"({"type": "Image", "color": [0, 0.5, 1, 0.6]})")) +
            "," + ElementJson("Top", 60, 30, 20, 20, R"({"type": "Image", "color": [1, 1, 0, 0.5]})")));
    }

    // Steps one frame (painting what changed) and compares the screen with a full repaint.
    void ExpectSameAsFullRepaint(const std::string& step) {
        // The frame has to run first: it brings the screen up to date by repainting what changed,
        // and the full repaint below then draws the same state into a buffer of its own.
        Frames(1);
        const engine::Framebuffer& screen = engine::Framebuffer::ScreenBuffer();
        engine::Framebuffer full(screen.width(), screen.height());
        engine::UIRenderer::RepaintFrame(full);
        std::size_t differ = 0;
        // Each comparison adds 0 or 1, so a failure reports how many pixels are off. The shared
        // index is valid because the second buffer was made with the screen's current size.
        for (std::size_t i = 0; i < screen.pixels().size(); ++i) differ += screen.pixels()[i] != full.pixels()[i];
        EXPECT_EQ(differ, 0u) << "after: " << step;
    }
    // Read after ExpectSameAsFullRepaint, this still has to tell about the stepped frame: the idle
    // checks expect 0 although a full repaint into the other buffer has just run.
    std::uint64_t Repainted() const { return engine::UIRenderer::lastRepaintedPixels(); }

    GameObject* root = nullptr;
    engine::Camera* camera = nullptr;
    engine::SpriteRenderer* sprite = nullptr;
};

TEST_F(IncrementalPaintTest, ChangedFramesEqualFullRepaints) {
    const std::uint64_t all = 160 * 96;
    ExpectSameAsFullRepaint("the first frame");
    ExpectSameAsFullRepaint("an idle frame");
    EXPECT_EQ(Repainted(), 0u) << "an unchanged screen repaints nothing";

    struct Step {
        const char* name;
        std::function<void()> change;
    };
    // The path is looked up at the time of the call, so a step finds the scene as the earlier
    // steps left it. A wrong path or an element without a RectTransform would be a null
    // dereference here.
    auto rect = [&](const char* path) { return dynamic_cast<engine::RectTransform*>(At(root, path)->transform()); };
    auto graphic = [&](const char* path) { return At(root, path)->GetComponent<engine::Graphic>(); };
    // The changes pile up, so their order matters: the mask goes off before it comes back on, and
    // "Top" is active again before it is tinted. "Slanted" is destroyed late, when no further step
    // needs it.
    const std::vector<Step> steps = {
        {"a move",
         [&] {
             // The new rectangle, x 64.5 to 84.5, overlaps the old one, x 60 to 80, so both the
             // uncovered and the newly covered strip must be painted. The half pixel puts the side
             // edges between pixel columns.
             rect("Top")->SetAnchoredPosition({64.5f, 33});
         }},
        {"a colour change", [&] { graphic("Group/Red")->SetColor(engine::Color(0.2f, 1, 0.2f, 0.5f)); }},
        {"a text change", [&] { At(root, "Group/Label")->GetComponent<engine::Text>()->SetText("Score 12345"); }},
        {"a canvas group's alpha", [&] { At(root, "Group")->GetComponent<engine::CanvasGroup>()->SetAlpha(0.3f); }},
        {"a mask moved",
         [&] {
             // Moves the clipping area and both children together, 6 to the left and 4 up.
             rect("Mask")->SetAnchoredPosition({84, 14});
         }},
        {"a masked child moved",
         [&] {
             rect("Mask/Inside")->SetAnchoredPosition({-4, 6});
         }},
        {"a mask turned off", [&] { At(root, "Mask")->GetComponent<engine::RectMask2D>()->SetEnabled(false); }},
        {"a mask turned on", [&] { At(root, "Mask")->GetComponent<engine::RectMask2D>()->SetEnabled(true); }},
        {"deactivation", [&] { At(root, "Top")->SetActive(false); }},
        {"activation", [&] { At(root, "Top")->SetActive(true); }},
        {"a tint", [&] { graphic("Top")->CrossFadeColor(engine::Color(0.5f, 0.5f, 1, 1), 0, true, true); }},
        {"a turn",
         [&] {
             At(root, "Group/Red")->transform()->SetLocalEulerAngles({0, 0, 30});
         }},
        {"a world sprite turned",
         [&] {
             sprite->transform()->SetLocalEulerAngles({0, 0, 20});
         }},
        {"a world sprite moved",
         [&] {
             sprite->transform()->SetLocalPosition({-20, 5, 0});
         }},
        {"a world sprite's colour", [&] { sprite->color = engine::Color(1, 0.5f, 0.5f, 0.8f); }},
        {"a world sprite's shader", [&] { sprite->material()->shader = engine::Shader::Find("Particles/Additive"); }},
        {"a sibling order change", [&] { At(root, "Top")->transform()->SetAsFirstSibling(); }},
        {"a destruction", [&] { engine::Object::DestroyImmediate(At(root, "Mask/Slanted")); }},
        {"the camera's background", [&] { camera->backgroundColor = engine::Color(0.1f, 0.2f, 0.3f, 1); }},
    };
    // Two frames per step: the first must show the change correctly, the second must repaint
    // nothing. A change that stayed marked as pending would pass the pixel comparison but fail the
    // count.
    for (const Step& s : steps) {
        s.change();
        ExpectSameAsFullRepaint(s.name);
        ExpectSameAsFullRepaint(std::string("the frame after ") + s.name);
        EXPECT_EQ(Repainted(), 0u) << "after " << s.name << " and an idle frame";
    }

    // Small changes repaint small areas.
    rect("Group/Red")->SetAnchoredPosition({2, 1});
    ExpectSameAsFullRepaint("a small move");
    EXPECT_GT(Repainted(), 0u);
    // "Red" is 30 x 20 and still turned by 30 degrees, so its bounding box is about 36 x 32
    // pixels. Even with the old and new places joined, that is far below a quarter of the screen,
    // 3840 pixels.
    EXPECT_LT(Repainted(), all / 4);
}

TEST_F(IncrementalPaintTest, WritesByOthersAndAResizeRepaintEverything) {
    ExpectSameAsFullRepaint("the first frame");
    // Draws straight into the screen buffer, past the UI renderer. No scene object has changed, so
    // without noticing the foreign write the next frame would leave the magenta square standing.
    engine::Framebuffer::ScreenBuffer().FillRect(0, 0, 20, 20, Color32(255, 0, 255));
    ExpectSameAsFullRepaint("a write by someone else");
    // The whole screen is counted, 15360 pixels, although the square covers just 400.
    EXPECT_EQ(Repainted(), 160u * 96u);
    engine::Screen::SetResolution(120, 80, false);
    ExpectSameAsFullRepaint("a resize");
    EXPECT_EQ(Repainted(), 120u * 80u);
}

}  // namespace
