// What the screen shows of the visual components: painted pixels, not meshes.
#include "engine/core/RectTransform.h"
#include "engine/render/Framebuffer.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRenderer.h"
#include "tests/ui/TouchFixture.h"
#include "ui/TextGradient.h"

namespace {

using engine::Color32;
using engine::Framebuffer;

// Frames() brings the scene up to date and Paint() then draws it, so tests call them in that order
// before reading pixels. Paint() returns a reference to the one screen buffer, which means a later
// call replaces the picture an earlier reference shows.
class PaintedComponentsTest : public TouchFixture {
protected:
    static Framebuffer& Paint() {
        Framebuffer& screen = Framebuffer::ScreenBuffer();
        engine::UIRenderer::PaintFrame(screen);
        return screen;
    }
    // A green quad covering the 400 x 300 view of a camera of orthographic size 150; its material.
    static engine::Material* GreenWorldQuad(float z) {
        auto* quad = engine::GameObject::Create("Quad");
        quad->transform()->SetLocalPosition({0, 0, z});
        quad->transform()->SetLocalScale({400, 300, 1});
        quad->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Mesh::Quad();
        auto material = std::make_shared<engine::Material>("Green");
        material->color = engine::Color(0, 1, 0, 1);
        quad->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
        // The caller gets a borrowed pointer. The local shared_ptr ends here, so the pointer is
        // good only while the renderer keeps its share of the material.
        return material.get();
    }
};

TEST_F(PaintedComponentsTest, AGradientTitleRunsFromItsBottomColourToItsTop) {
    auto* go = Element("Title", {50, 100, 300, 100}, false);
    auto* text = go->AddComponent<engine::Text>();
    text->SetText("IIII");
    text->SetFontSize(80);
    text->SetAlignment(engine::TextAnchor::MiddleCenter);
    auto* gradient = go->AddComponent<TextGradient>();
    gradient->bottomColor = Color32(255, 0, 0, 255);
    gradient->topColor = Color32(0, 0, 255, 255);
    Frames(1);
    const Framebuffer& screen = Paint();
    // Over the black background a painted pixel is the gradient times the glyph's coverage:
    // the lowest painted pixels are red rather than blue, the highest blue rather than red.
    int lowest = -1, highest = -1, column = -1;
    // Goes column by column from the left and stops at the first red or blue pixel. The break
    // leaves only the inner loop; the test on column in the outer condition ends the search.
    for (int x = 0; x < screen.width() && column < 0; ++x)
        for (int y = 0; y < screen.height(); ++y)
            if (screen.GetPixel(x, y).a > 0 && (screen.GetPixel(x, y).r > 0 || screen.GetPixel(x, y).b > 0)) {
                column = x + 2;  // inside the first stroke
                break;
            }
    ASSERT_GE(column, 0) << "nothing painted";
    for (int y = 0; y < screen.height(); ++y) {
        const Color32 c = screen.GetPixel(column, y);
        // Along the gradient red falls as blue rises, so at full coverage their sum stays near
        // 255: 255 + 0 at the bottom, about 127 + 127 halfway. An edge pixel with half coverage
        // sums to about 127 and is skipped, as is the black background.
        if (c.r + c.b < 200) continue;  // a fully covered part of the stroke
        if (lowest < 0) lowest = y;
        highest = y;
    }
    // Also catches a column without a fully covered pixel: lowest and highest would both still be
    // -1, their difference 0, and the reads below would use a negative row.
    ASSERT_GT(highest - lowest, 20);
    const Color32 bottom = screen.GetPixel(column, lowest), top = screen.GetPixel(column, highest);
    EXPECT_GT(bottom.r, bottom.b);
    EXPECT_GT(top.b, top.r);
    const Color32 middle = screen.GetPixel(column, (lowest + highest) / 2);
    EXPECT_NEAR(middle.r, middle.b, 40) << "about the halfway mix in the middle";
}

TEST_F(PaintedComponentsTest, WorldRenderersLieUnderTheCanvas) {
    auto* camera = engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 150;  // one unit per pixel on the 400 x 300 screen
    camera->backgroundColor = engine::Color(0, 0, 0, 1);
    GreenWorldQuad(10);
    auto* panel = Element("Panel", {0, 0, 200, 300});
    panel->GetComponent<engine::Image>()->SetColor(engine::Color(1, 0, 0, 1));
    Frames(1);
    const Framebuffer& screen = Paint();
    // The panel spans x from 0 to 200, so x = 100 samples inside it and x = 300 beside it, where
    // only the quad can give green.
    EXPECT_EQ(screen.GetPixel(100, 150), Color32(255, 0, 0, 255)) << "the canvas paints over the world";
    EXPECT_EQ(screen.GetPixel(300, 150), Color32(0, 255, 0, 255)) << "the world shows where the canvas is empty";
}

TEST_F(PaintedComponentsTest, LaterQueuesPaintOverCameraCanvasesButUnderOverlays) {
    auto* camera = engine::GameObject::Create("UICamera")->AddComponent<engine::Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 150;
    camera->transform()->SetLocalPosition({0, 0, -10});
    auto* seen = engine::GameObject::Create("CameraCanvas");
    seen->AddComponent<engine::RectTransform>();
    auto* seenCanvas = seen->AddComponent<engine::Canvas>();
    seenCanvas->SetRenderMode(engine::RenderMode::ScreenSpaceCamera);
    seenCanvas->SetWorldCamera(camera);
    // A blue image fills the camera canvas, while the red panel added below sits on the fixture's
    // overlay canvas and covers just the left half. The right half is thus left to the blue image
    // and the quad to compete for.
    auto* back = engine::GameObject::Create("Back", seen);
    back->AddComponent<engine::RectTransform>()->StretchToFill();
    back->AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 1, 1));
    Element("Panel", {0, 0, 200, 300})->GetComponent<engine::Image>()->SetColor(engine::Color(1, 0, 0, 1));
    // Kept so that the loop can change the queue alone and repaint the same scene.
    engine::Material* material = GreenWorldQuad(50);
    struct Case {
        int queue;
        Color32 right;
    };
    // At 2000 and 3000 the blue canvas hides the quad; at 3100 the quad's green comes out on top.
    // The left sample stays red in all three, because no queue lifts the quad over the overlay.
    for (const Case& c : {Case{2000, Color32(0, 0, 255, 255)}, Case{3000, Color32(0, 0, 255, 255)},
                          Case{3100, Color32(0, 255, 0, 255)}}) {
        SCOPED_TRACE(c.queue);
        material->renderQueue = c.queue;
        Frames(1);
        const Framebuffer& screen = Paint();
        EXPECT_EQ(screen.GetPixel(100, 150), Color32(255, 0, 0, 255)) << "the overlay goes over everything";
        EXPECT_EQ(screen.GetPixel(300, 150), c.right);
    }
}

}  // namespace
