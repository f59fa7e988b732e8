#include "engine/render/WorldRenderPass.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Framebuffer.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Screen.h"
#include "engine/ui/Sprite.h"

namespace {

using namespace engine;

constexpr Color32 RED{255, 0, 0}, GREEN{0, 255, 0}, BLUE{0, 0, 255}, WHITE{255, 255, 255}, BLACK{0, 0, 0};

// A 40 x 20 screen seen by an orthographic camera of size 10 at the origin: one world unit is
// one pixel and world (0, 0) is pixel (20, 10).
class WorldRenderPassTest : public ::testing::Test {
protected:
    // The screen resolution has to match the size of the target, since the tests use camera
    // coordinates as pixel positions. The texture has red and green in its bottom row, and blue
    // and white in its top row.
    void SetUp() override {
        Engine::Reset();
        RegisterRenderTypes();
        Screen::SetResolution(40, 20, true);
        camera = GameObject::Create("Camera")->AddComponent<Camera>();
        camera->orthographic = true;
        camera->orthographicSize = 10;
        camera->nearClipPlane = 0.3f;
        target.Clear(BLACK);
        sheet->SetPixel(0, 0, RED);
        sheet->SetPixel(1, 0, GREEN);
        sheet->SetPixel(0, 1, BLUE);
        sheet->SetPixel(1, 1, WHITE);
    }
    void TearDown() override { Engine::Reset(); }

    // Makes a new material for each quad, so a test can change scale, colour or queue without
    // touching another quad. Mesh::Quad() is one unit wide, so the scale is also the size in
    // pixels under the fixture's camera.
    MeshRenderer* Quad(const char* name, Vector3 position, Vector3 scale, int queue = Material::GEOMETRY_QUEUE) {
        auto* go = GameObject::Create(name);
        go->transform()->SetLocalPosition(position);
        go->transform()->SetLocalScale(scale);
        go->AddComponent<MeshFilter>()->sharedMesh = Mesh::Quad();
        auto* r = go->AddComponent<MeshRenderer>();
        auto m = std::make_shared<Material>(name);
        m->SetMainTexture(sheet);
        m->renderQueue = queue;
        r->SetSharedMaterial(m);
        return r;
    }

    // One letter per pixel of a row: R, G, B, W, K (black) or ? for anything else.
    std::string Row(int y, int x0, int x1) const {
        std::string out;
        for (int x = x0; x <= x1; ++x) {
            Color32 c = target.GetPixel(x, y);
            out += c == RED ? 'R' : c == GREEN ? 'G' : c == BLUE ? 'B' : c == WHITE ? 'W' : c == BLACK ? 'K' : '?';
        }
        return out;
    }

    Camera* camera = nullptr;
    Framebuffer target{40, 20};
    std::shared_ptr<Texture2D> sheet = std::make_shared<Texture2D>(2, 2);
};

TEST_F(WorldRenderPassTest, TextureScaleAndOffsetRepeatTheTexture) {
    struct Case {
        const char* name;
        Vector2 scale, offset;
        const char* bottomRow;  // pixels x 15..24 of row y 7
        const char* topRow;     // row y 12
    };
    // The quad covers x 16 to 23, so the first and last letters are background. With an offset of
    // 0.25, its eight pixel centres read u = 0.3125, 0.4375, 0.5625 and so on up to 1.1875. Values
    // below 0.5 are red, those up to 1 are green, and past 1 the texture starts again, which gives
    // RRGGGGRR.
    const Case cases[] = {
        {"whole texture", {1, 1}, {0, 0}, "KRRRRGGGGK", "KBBBBWWWWK"},
        {"twice across", {2, 1}, {0, 0}, "KRRGGRRGGK", "KBBWWBBWWK"},
        {"half a texture to the right", {1, 1}, {0.5f, 0}, "KGGGGRRRRK", "KWWWWBBBBK"},
        {"a quarter, wrapping", {1, 1}, {0.25f, 0}, "KRRGGGGRRK", "KBBWWWWBBK"},
        {"one row up", {1, 1}, {0, 0.5f}, "KBBBBWWWWK", "KRRRRGGGGK"},
    };
    MeshRenderer* quad = Quad("Sheet", {0, 0, 5}, {8, 8, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quad->sharedMaterial()->mainTextureScale = c.scale;
        quad->sharedMaterial()->mainTextureOffset = c.offset;
        target.Clear(BLACK);
        WorldRenderPass::Draw(*camera, target);
        EXPECT_EQ(Row(7, 15, 24), c.bottomRow);
        EXPECT_EQ(Row(12, 15, 24), c.topRow);
        // Rows 5 and 14 lie just outside the quad, which covers y 6 to 13, so they catch a square
        // drawn too tall or shifted.
        EXPECT_EQ(Row(5, 15, 24), "KKKKKKKKKK");
        EXPECT_EQ(Row(14, 15, 24), "KKKKKKKKKK");
    }
}

TEST_F(WorldRenderPassTest, TranslucentQuadBlendsEveryPixelOnce) {
    MeshRenderer* quad = Quad("Veil", {0, 0, 5}, {8, 8, 1});
    quad->sharedMaterial()->SetMainTexture(nullptr);
    quad->sharedMaterial()->color = Color(1, 1, 1, 0.5f);
    WorldRenderPass::Draw(*camera, target);
    for (int y = 6; y < 14; ++y)
        for (int x = 16; x < 24; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            // Half-transparent white over black gives 128. A pixel painted by both triangles of
            // the quad would be blended twice and come out near 192.
            EXPECT_EQ(target.GetPixel(x, y).r, 128);
        }
}

TEST_F(WorldRenderPassTest, QueueFirstThenFarthestFirst) {
    // The distances are chosen to contradict the queues: the nearest quad has the lowest queue and
    // the farthest the highest. Distance decides only between Far and Near, which share a queue.
    Quad("NearLowQueue", {0, 0, 2}, {4, 4, 1}, 1000);
    Quad("Far", {0, 0, 50}, {4, 4, 1});
    Quad("Near", {0, 0, 3}, {4, 4, 1});
    Quad("Overlay", {0, 0, 90}, {4, 4, 1}, 3000);
    MeshRenderer* off = Quad("Disabled", {0, 0, 4}, {4, 4, 1});
    off->SetEnabled(false);
    Quad("Hidden", {0, 0, 4}, {4, 4, 1})->gameObject()->SetActive(false);
    // It has a renderer but no mesh to draw, so it must be left out like the disabled and the
    // inactive quads.
    GameObject::Create("Meshless")->AddComponent<MeshRenderer>();

    std::string order;
    for (const auto& item : WorldRenderPass::Collect(*camera)) order += item.renderer->gameObject()->GetName() + " ";
    EXPECT_EQ(order, "NearLowQueue Far Near Overlay ");
}

TEST_F(WorldRenderPassTest, PerspectiveCameraAndClipping) {
    camera->orthographic = false;
    camera->fieldOfView = 90;  // at distance 10 the screen's height spans 20 world units
    auto* go = GameObject::Create("Sprite");
    go->transform()->SetLocalPosition({0, 0, 10});
    auto* sprite = go->AddComponent<SpriteRenderer>();
    // The 2 x 2 texture at a quarter pixel a unit: 8 x 8 world units.
    sprite->SetSprite(Sprite::Create(sheet, Rect(0, 0, 2, 2), {0.5f, 0.5f}, 0.25f));
    WorldRenderPass::Draw(*camera, target);
    EXPECT_EQ(Row(7, 15, 24), "KRRRRGGGGK");

    target.Clear(BLACK);
    go->transform()->SetLocalPosition({0, 0, 20});  // twice as far: half the size
    WorldRenderPass::Draw(*camera, target);
    // At distance 20 the 20 rows span 40 units, so 8 units shrink to 4 pixels, x 18 to 21.
    EXPECT_EQ(Row(9, 15, 24), "KKKRRGGKKK");

    target.Clear(BLACK);
    go->transform()->SetLocalPosition({0, 0, -5});  // behind the camera
    WorldRenderPass::Draw(*camera, target);
    EXPECT_EQ(Row(9, 15, 24), "KKKKKKKKKK");
}

}  // namespace

namespace {

// World units that are not whole pixels put the quad's diagonal between pixel centres at
// awkward places: every pixel inside is painted exactly once, none left out along it.
TEST_F(WorldRenderPassTest, TheDiagonalOfAQuadLeavesNoGap) {
    // Replaces the fixture's small screen, and the framebuffer below has to follow it. With size
    // 1, the 720 rows span two units, so one unit is 360 pixels and the quad is 180 pixels wide.
    Screen::SetResolution(1280, 720, true);
    camera->orthographicSize = 1;
    Framebuffer wide(1280, 720);
    for (Vector3 where : {Vector3(0.95f, -0.45f, 5), Vector3(-0.3f, 0.2f, 5), Vector3(0.123f, 0.456f, 5)}) {
        SCOPED_TRACE(where.x);
        wide.Clear(BLACK);
        MeshRenderer* quad = Quad("Veil", where, {0.5f, 0.5f, 1});
        quad->sharedMaterial()->SetMainTexture(nullptr);
        quad->sharedMaterial()->color = Color(1, 1, 1, 0.5f);
        WorldRenderPass::Draw(*camera, wide);
        const Vector3 lo = camera->WorldToScreenPoint(where - Vector3(0.25f, 0.25f, 0));
        const Vector3 hi = camera->WorldToScreenPoint(where + Vector3(0.25f, 0.25f, 0));
        int gaps = 0, twice = 0;
        // Leaves out the outermost pixels, whose coverage depends on how the edges fall between
        // pixel centres. Inside, 0 means never painted and more than 128 means blended twice.
        for (int y = static_cast<int>(lo.y) + 1; y < static_cast<int>(hi.y) - 1; ++y)
            for (int x = static_cast<int>(lo.x) + 1; x < static_cast<int>(hi.x) - 1; ++x) {
                const int r = wide.GetPixel(x, y).r;
                gaps += r == 0;
                twice += r > 128;
            }
        EXPECT_EQ(gaps, 0);
        EXPECT_EQ(twice, 0);
        // The quad must be gone before the next round, or it would be drawn again beside the new
        // one.
        GameObject::DestroyImmediate(quad->gameObject());
    }
}

}  // namespace

namespace {

// The texture's red corner is its lower left; a quarter turn counter-clockwise (about +z, seen
// by the camera looking along +z) takes it to the lower right.
TEST_F(WorldRenderPassTest, TurnedObjectsAndTheirChildrenPaintTurned) {
    MeshRenderer* q = Quad("Turned", {0, 0, 5}, {4, 4, 1});
    q->transform()->SetLocalEulerAngles({0, 0, 90});
    WorldRenderPass::Draw(*camera, target);
    EXPECT_EQ(Row(8, 17, 22), "KBBRRK");
    EXPECT_EQ(Row(11, 17, 22), "KWWGGK");

    // A child placed 6 units right of a parent turned a quarter: 6 units up.
    target.Clear(BLACK);
    q->transform()->SetLocalEulerAngles({});
    auto* parent = GameObject::Create("Parent");
    parent->transform()->SetLocalEulerAngles({0, 0, 90});
    q->transform()->SetParent(parent->transform(), false);
    q->transform()->SetLocalPosition({6, 0, 5});
    WorldRenderPass::Draw(*camera, target);
    EXPECT_EQ(Row(14, 17, 22), "KBBRRK");  // turned with its parent, 6 pixels higher
    EXPECT_EQ(Row(8, 17, 22), "KKKKKK");
}

TEST_F(WorldRenderPassTest, ACameraSeesAlongItsForwardAndOnlyTheLayersOfItsMask) {
    Quad("Behind", {0, 0, -5}, {4, 4, 1});
    MeshRenderer* ahead = Quad("Ahead", {0, 0, 5}, {4, 4, 1});
    std::string order;
    for (const auto& item : WorldRenderPass::Collect(*camera)) order += item.renderer->gameObject()->GetName() + " ";
    EXPECT_EQ(order, "Behind Ahead ");  // collected alike; the near plane clips the one behind
    WorldRenderPass::Draw(*camera, target);
    EXPECT_EQ(Row(8, 17, 22), "KRRGGK");

    // Turned round, the camera sees the other quad, mirrored left to right.
    target.Clear(BLACK);
    camera->transform()->SetLocalEulerAngles({0, 180, 0});
    ahead->gameObject()->SetActive(false);
    WorldRenderPass::Draw(*camera, target);
    EXPECT_EQ(Row(8, 17, 22), "KGGRRK");

    ahead->gameObject()->SetActive(true);
    camera->transform()->SetLocalEulerAngles({});
    ahead->gameObject()->SetLayer(5);
    camera->cullingMask = ~(1 << 5);
    order.clear();
    for (const auto& item : WorldRenderPass::Collect(*camera)) order += item.renderer->gameObject()->GetName() + " ";
    EXPECT_EQ(order, "Behind ");
}

TEST_F(WorldRenderPassTest, ScreenViewportAndWorldPointsOfATurnedCamera) {
    camera->transform()->SetLocalPosition({1, 2, 3});
    camera->transform()->SetLocalEulerAngles({0, 90, 0});  // looking along +x
    struct Case {
        Vector3 world, screen;
    };
    const Case cases[] = {
        {{11, 2, 3}, {20, 10, 10}},   // straight ahead, 10 units
        {{11, 7, 3}, {20, 15, 10}},   // up stays up
        {{11, 2, -2}, {25, 10, 10}},  // turned right, the camera has world -z on its right
    };
    for (const auto& c : cases) {
        const Vector3 s = camera->WorldToScreenPoint(c.world);
        EXPECT_NEAR(s.x, c.screen.x, 1e-3f);
        EXPECT_NEAR(s.y, c.screen.y, 1e-3f);
        EXPECT_NEAR(s.z, c.screen.z, 1e-3f);
        const Vector3 back = camera->ScreenToWorldPoint(c.screen);
        EXPECT_NEAR((back - c.world).magnitude(), 0, 1e-3f);
    }
    const Vector3 v = camera->WorldToViewportPoint({11, 2, 3});
    EXPECT_NEAR(v.x, 0.5f, 1e-5f);
    EXPECT_NEAR(v.y, 0.5f, 1e-5f);
    const Ray ray = camera->ScreenPointToRay({0, 0, 0});
    EXPECT_NEAR((ray.direction - Vector3(1, 0, 0)).magnitude(), 0, 1e-5f);  // orthographic: along forward
    EXPECT_EQ(Camera::main(), camera);
    ASSERT_EQ(Camera::allCameras().size(), 1u);
    // A camera tagged "MainCamera" is the main one, whatever the depths; untagged, the deepest.
    auto* second = GameObject::Create("Second")->AddComponent<Camera>();
    second->depth = 5;
    EXPECT_EQ(Camera::main(), second);
    camera->gameObject()->SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), camera);
    EXPECT_EQ(Camera::allCameras().size(), 2u);
}

}  // namespace
