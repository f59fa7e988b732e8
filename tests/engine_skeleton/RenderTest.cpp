// The renderers' pixels: blend modes, draw order and clipping through the world pass, the
// character against expected images (tests/data/ui/skeleton_*.png, looked at before check-in),
// the canvas variant under a mask and a canvas group's alpha, and a bone follower.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Framebuffer.h"
#include "engine/render/Painter.h"
#include "engine/render/Texture2D.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/Bone.h"
#include "engine/skeleton/BoneFollower.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonDataAsset.h"
#include "engine/skeleton/SkeletonGraphic.h"
#include "engine/skeleton/SkeletonJson.h"
#include "engine/skeleton/SkeletonSubmeshGraphic.h"
#include "engine/ui/UIRenderer.h"
#include "tests/engine_skeleton/TestCharacter.h"
#include "tests/engine_ui/ExpectedImage.h"
#include "tests/engine_ui/UiFixture.h"

namespace {

using engine::Color32;
using engine::GameObject;
using engine::SkeletonAnimation;

// The interface fixture's 200 x 100 screen seen by an orthographic camera of size 50: one world
// unit is one pixel and world (0, 0) is pixel (100, 50). The background is mid grey.
class SkeletonRenderTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        engine::RegisterSkeletonTypes();  // templates name the skeleton components before the first frame
        auto* cam = GameObject::Create("Camera")->AddComponent<engine::Camera>();
        cam->orthographic = true;
        cam->orthographicSize = 50;
        cam->backgroundColor = engine::Color(0.5f, 0.5f, 0.5f, 1);
    }
    static SkeletonAnimation* Place(std::shared_ptr<engine::SkeletonDataAsset> asset, engine::Vector3 at) {
        auto* go = GameObject::Create("Skeleton");
        go->transform()->SetLocalPosition(at);
        auto* r = go->AddComponent<SkeletonAnimation>();
        r->SetSkeletonDataAsset(std::move(asset));
        EXPECT_TRUE(r->Initialize());
        return r;
    }
    static Color32 Pixel(int x, int y) { return engine::Framebuffer::ScreenBuffer().GetPixel(x, y); }
};

// One 10 x 10 square per blend mode, all of colour (200, 100, 50).
std::shared_ptr<engine::SkeletonDataAsset> BlendSquares() {
    auto texture = std::make_shared<engine::Texture2D>(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) texture->SetPixel(x, y, Color32(200, 100, 50));
    texture->Apply();
    auto atlas = engine::spine::Atlas::Make(texture, {engine::spine::AtlasRegion{"sq", 0, 0, 0, 2, 2}});
    std::string json = R"({"bones": [{"name": "root"}], "slots": [)";
    const char* modes[] = {"normal", "additive", "multiply", "screen"};
    for (int i = 0; i < 4; ++i)
        json += std::string(i ? "," : "") + R"({"name": ")" + modes[i] +
                R"(", "bone": "root", "attachment": "sq", "blend": ")" + modes[i] + "\"}";
    json += R"(], "skins": [{"name": "default", "attachments": {)";
    for (int i = 0; i < 4; ++i)
        json += std::string(i ? "," : "") + "\"" + modes[i] +
                R"(": {"sq": {"path": "sq", "width": 10, "height": 10, "x": )" + std::to_string(-30 + 20 * i) + "}}";
    json += "}}]}";
    std::string error;
    auto data = engine::spine::SkeletonJson::Read(json, atlas.get(), 1, error);
    EXPECT_TRUE(data) << error;
    return engine::SkeletonDataAsset::FromData("squares", data, atlas);
}

TEST_F(SkeletonRenderTest, SlotBlendModes) {
    Place(BlendSquares(), {0, 0, 10});
    Frames(1);
    const Color32 grey = Pixel(0, 0);
    ASSERT_EQ(grey, Color32(128, 128, 128));
    // Normal: the colour; additive: grey + colour, saturating; multiply: colour x grey / 255;
    // screen: 255 - (255 - colour)(255 - grey) / 255.
    EXPECT_EQ(Pixel(70, 50), Color32(200, 100, 50));
    EXPECT_EQ(Pixel(90, 50), Color32(255, 228, 178));
    EXPECT_EQ(Pixel(110, 50), Color32(100, 50, 25));
    EXPECT_EQ(Pixel(130, 50), Color32(228, 178, 153));
    EXPECT_EQ(Pixel(140, 50), grey);
}

TEST_F(SkeletonRenderTest, ClippingCutsTheSlotsUpToItsEnd) {
    // A clipping triangle (0, -20), (20, -20), (0, 20) cuts "in" but not "after" (drawn after the
    // end slot).
    auto texture = std::make_shared<engine::Texture2D>(1, 1);
    texture->SetPixel(0, 0, Color32(255, 255, 255));
    texture->Apply();
    auto atlas = engine::spine::Atlas::Make(texture, {engine::spine::AtlasRegion{"w", 0, 0, 0, 1, 1}});
    std::string error;
    auto data = engine::spine::SkeletonJson::Read(R"({"bones": [{"name": "root"}],
      "slots": [{"name": "clip", "bone": "root", "attachment": "c"}, {"name": "in", "bone": "root", "attachment": "w", "color": "ff0000ff"},
                {"name": "after", "bone": "root", "attachment": "w", "color": "0000ffff"}],
      "skins": [{"name": "default", "attachments": {
        "clip": {"c": {"type": "clipping", "end": "in", "vertexCount": 3, "vertices": [0, -20, 20, -20, 0, 20]}},
        "in": {"w": {"width": 40, "height": 40}},
        "after": {"w": {"width": 10, "height": 10, "x": -30}}}}]})",
                                                  atlas.get(), 1, error);
    ASSERT_TRUE(data) << error;
    Place(engine::SkeletonDataAsset::FromData("clip", data, atlas), {0, 0, 10});
    Frames(1);
    EXPECT_EQ(Pixel(102, 40), Color32(255, 0, 0));      // inside the triangle
    EXPECT_EQ(Pixel(95, 40), Color32(128, 128, 128));   // left of it: cut
    EXPECT_EQ(Pixel(115, 60), Color32(128, 128, 128));  // above its slanted edge
    EXPECT_EQ(Pixel(70, 50), Color32(0, 0, 255));       // the slot after the end, whole
}

TEST_F(SkeletonRenderTest, ClippingByAPolygonThatIsNotConvex) {
    // An L: x 0..20 for y -20..-10, x 0..10 up to y 20; its notch (x 10..20 above y -10) is cut.
    auto texture = std::make_shared<engine::Texture2D>(1, 1);
    texture->SetPixel(0, 0, Color32(255, 255, 255));
    texture->Apply();
    auto atlas = engine::spine::Atlas::Make(texture, {engine::spine::AtlasRegion{"w", 0, 0, 0, 1, 1}});
    std::string error;
    auto data = engine::spine::SkeletonJson::Read(R"({"bones": [{"name": "root"}],
      "slots": [{"name": "clip", "bone": "root", "attachment": "c"}, {"name": "in", "bone": "root", "attachment": "w", "color": "ff0000ff"}],
      "skins": [{"name": "default", "attachments": {
        "clip": {"c": {"type": "clipping", "end": "in", "vertexCount": 6, "vertices": [0, -20, 20, -20, 20, -10, 10, -10, 10, 20, 0, 20]}},
        "in": {"w": {"width": 40, "height": 40}}}}]})",
                                                  atlas.get(), 1, error);
    ASSERT_TRUE(data) << error;
    Place(engine::SkeletonDataAsset::FromData("clipL", data, atlas), {0, 0, 10});
    Frames(1);
    const struct {
        int x, y;
        bool red;
    } cases[] = {{105, 60, true},  {105, 35, true},  {115, 35, true},
                 {115, 60, false}, {112, 45, false}, {95, 40, false}};
    int red = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(Pixel(c.x, c.y), c.red ? Color32(255, 0, 0) : Color32(128, 128, 128)) << c.x << ", " << c.y;
    }
    // The L covers 500 pixels: none lost along the cut between its convex pieces.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) red += Pixel(x, y) == Color32(255, 0, 0);
    EXPECT_EQ(red, 500);
}

// Texels black, mid grey and white (10 pixels each from x 85), and a white texel at half alpha
// (x 115..125), under a slot of light colour (255, 128, 0) and dark colour (0, 0, 255).
std::shared_ptr<engine::SkeletonDataAsset> TintBlackStrip() {
    auto texture = std::make_shared<engine::Texture2D>(4, 1);
    texture->SetPixel(0, 0, Color32(0, 0, 0));
    texture->SetPixel(1, 0, Color32(128, 128, 128));
    texture->SetPixel(2, 0, Color32(255, 255, 255));
    texture->SetPixel(3, 0, Color32(255, 255, 255, 128));
    texture->Apply();
    auto atlas = engine::spine::Atlas::Make(texture, {engine::spine::AtlasRegion{"strip", 0, 0, 0, 4, 1}});
    std::string error;
    auto data = engine::spine::SkeletonJson::Read(R"({"bones": [{"name": "root"}],
      "slots": [{"name": "s", "bone": "root", "attachment": "strip", "color": "ff8000ff", "dark": "0000ff"}],
      "skins": [{"name": "default", "attachments": {"s": {"strip": {"width": 40, "height": 10, "x": 5}}}}]})",
                                                  atlas.get(), 1, error);
    EXPECT_TRUE(data) << error;
    return engine::SkeletonDataAsset::FromData("strip", data, atlas);
}

TEST_F(SkeletonRenderTest, TintBlackPaintsTheDarkColourWhereTheTexelIsDark) {
    // c = (light * texel + dark * (255 - texel)) / 255 per channel; off, the dark colour is not
    // used. The half-alpha texel is blended over the grey (128) background.
    auto half = [](int src) { return static_cast<std::uint8_t>((src * 128 + 128 * 127 + 127) / 255); };
    const struct {
        bool tintBlack;
        Color32 black, grey, white, halfWhite;
    } cases[] = {
        {false, Color32(0, 0, 0), Color32(128, 64, 0), Color32(255, 128, 0), Color32(half(255), half(128), half(0))},
        {true, Color32(0, 0, 255), Color32(128, 64, 127), Color32(255, 128, 0), Color32(half(255), half(128), half(0))},
    };
    for (const auto& c : cases) {
        SetUp();
        SkeletonAnimation* r = Place(TintBlackStrip(), {0, 0, 10});
        r->tintBlack = c.tintBlack;
        Frames(1);
        EXPECT_EQ(Pixel(90, 50), c.black) << c.tintBlack;
        EXPECT_EQ(Pixel(100, 50), c.grey) << c.tintBlack;
        EXPECT_EQ(Pixel(110, 50), c.white) << c.tintBlack;
        EXPECT_EQ(Pixel(120, 50), c.halfWhite) << c.tintBlack;
        TearDown();
    }
}

TEST(TintBlackPainterTest, BlackDarkColoursPaintAsNone) {
    // A turned, textured, vertex-coloured quad with every blend mode: black dark colours give
    // exactly the pixels of painting without them (a blue one changes them).
    auto texture = std::make_shared<engine::Texture2D>(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            texture->SetPixel(x, y,
                              Color32(static_cast<std::uint8_t>(60 * x), static_cast<std::uint8_t>(60 * y), 90,
                                      static_cast<std::uint8_t>(255 - 40 * x)));
    texture->Apply();
    const engine::PaintVertex quad[4] = {{10, 5, Color32(255, 0, 0), 0, 0},
                                         {60, 12, Color32(0, 255, 0), 1, 0},
                                         {52, 58, Color32(0, 0, 255, 200), 1, 1},
                                         {4, 47, Color32(255, 255, 255), 0, 1}};
    const int indices[6] = {0, 1, 2, 2, 3, 0};
    const Color32 black[4] = {Color32(0, 0, 0, 255), Color32(0, 0, 0, 0), Color32(0, 0, 0, 255), Color32(0, 0, 0)};
    const Color32 blue[4] = {Color32(0, 0, 255), Color32(0, 0, 255), Color32(0, 0, 255), Color32(0, 0, 255)};
    for (engine::PaintBlend blend : {engine::PaintBlend::Normal, engine::PaintBlend::Additive,
                                     engine::PaintBlend::Multiply, engine::PaintBlend::Screen}) {
        engine::Framebuffer plain(64, 64), dark(64, 64), tinted(64, 64);
        for (engine::Framebuffer* f : {&plain, &dark, &tinted}) f->Clear(Color32(100, 150, 200));
        engine::Painter(plain).DrawTriangles(quad, 4, indices, 6, texture.get(), {0, 0, 64, 64}, blend);
        engine::Painter(dark).DrawTriangles(quad, 4, indices, 6, texture.get(), {0, 0, 64, 64}, blend, black);
        engine::Painter(tinted).DrawTriangles(quad, 4, indices, 6, texture.get(), {0, 0, 64, 64}, blend, blue);
        int differs = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                ASSERT_EQ(plain.GetPixel(x, y), dark.GetPixel(x, y)) << x << ", " << y;
                differs += !(plain.GetPixel(x, y) == tinted.GetPixel(x, y));
            }
        EXPECT_GT(differs, 100) << static_cast<int>(blend);
    }
}

TEST_F(SkeletonRenderTest, CharacterIdleAndWaveMixed) {
    auto asset = skeltest::CharacterAsset();
    SkeletonAnimation* left = Place(asset, {-40, -30, 10});
    SkeletonAnimation* right = Place(asset, {40, -30, 10});
    ASSERT_TRUE(left->valid() && right->valid());
    left->state()->SetAnimation(0, "idle", true);
    right->state()->SetAnimation(0, "idle", true);
    right->state()->SetAnimation(1, "wave", true);
    right->skeleton()->SetFlipX(true);
    right->skeleton()->scaleX *= 2, right->skeleton()->scaleY *= 2;
    left->skeleton()->scaleX *= 2, left->skeleton()->scaleY *= 2;
    for (int i = 0; i < 9; ++i) Frames(1);  // 0.15 s
    EXPECT_TRUE(uitest::MatchesExpectedImage("skeleton_character"));
}

// Frames that repaint only what changed: an animated character (the renderer paints itself)
// and a moving one, each frame equal to a full repaint, the frames in between repainting less
// than the whole screen.
TEST_F(SkeletonRenderTest, IncrementalFramesEqualFullRepaints) {
    auto asset = skeltest::CharacterAsset();
    SkeletonAnimation* still = Place(asset, {-60, -30, 10});
    SkeletonAnimation* waving = Place(asset, {40, -30, 10});
    still->state()->SetAnimation(0, "idle", true);
    waving->state()->SetAnimation(1, "wave", true);
    for (int i = 0; i < 12; ++i) {
        if (i == 6) waving->transform()->SetLocalPosition({30, -25, 10});
        if (i == 9) still->skeleton()->SetFlipX(true);
        Frames(1);
        const engine::Framebuffer& screen = engine::Framebuffer::ScreenBuffer();
        engine::Framebuffer full(screen.width(), screen.height());
        engine::UIRenderer::RepaintFrame(full);
        EXPECT_EQ(screen.pixels(), full.pixels()) << "frame " << i;
        if (i > 0) {
            EXPECT_LT(engine::UIRenderer::lastRepaintedPixels(), 200u * 100u) << "frame " << i;
        }
    }
}

TEST_F(SkeletonRenderTest, CanvasGraphicUnderAMaskAndAGroupAlpha) {
    auto asset = skeltest::CharacterAsset("hero");  // held: the registry keeps assets weakly
    // The character's body spans x -8..8 around the element's pivot at (100, 10); the mask's
    // right edge at 100 cuts it in half; the group halves its alpha over the black overlay
    // canvas background (the camera clears to grey).
    Build(uitest::CanvasJson(uitest::ElementJson(
        "Mask", 0, 0, 100, 100, R"({"type": "RectMask2D"}, {"type": "CanvasGroup", "alpha": 0.5})",
        uitest::ElementJson("Hero", 100, 10, 0, 0, R"({"type": "SkeletonGraphic", "skeletonDataAsset": "hero"})"))));
    Frames(1);
    // Body centre at (100, 20); left of it inside the mask: half-alpha blue over grey.
    const Color32 inside = Pixel(95, 20);
    EXPECT_EQ(inside, Color32((60 + 128 + 1) / 2, (120 + 128 + 1) / 2, (230 + 128 + 1) / 2));
    EXPECT_EQ(Pixel(104, 20), Color32(128, 128, 128));
}

// Four slots in draw order: red (page 0) x 80..100, green (page 1) x 95..115 over it, blue
// (page 0) x 110..120 over that, and an additive (0, 0, 128) square (page 0) x 75..85 over the red;
// all 20 high around the element's pivot at (100, 50). Four runs of one page and blend mode.
std::shared_ptr<engine::SkeletonDataAsset> TwoPageSkeleton() {
    auto white = [] {
        auto t = std::make_shared<engine::Texture2D>(1, 1);
        t->SetPixel(0, 0, Color32(255, 255, 255));
        t->Apply();
        return t;
    };
    auto atlas = engine::spine::Atlas::Make({white(), white()}, {engine::spine::AtlasRegion{"a", 0, 0, 0, 1, 1},
                                                                 engine::spine::AtlasRegion{"b", 1, 0, 0, 1, 1}});
    std::string error;
    auto data = engine::spine::SkeletonJson::Read(R"({"bones": [{"name": "root"}],
      "slots": [{"name": "red", "bone": "root", "attachment": "a", "color": "ff0000ff"},
                {"name": "green", "bone": "root", "attachment": "b", "color": "00ff00ff"},
                {"name": "blue", "bone": "root", "attachment": "a", "color": "0000ffff"},
                {"name": "add", "bone": "root", "attachment": "a", "color": "000080ff", "blend": "additive"}],
      "skins": [{"name": "default", "attachments": {
        "red": {"a": {"width": 20, "height": 20, "x": -10}}, "green": {"b": {"width": 20, "height": 20, "x": 5}},
        "blue": {"a": {"width": 10, "height": 20, "x": 15}}, "add": {"a": {"width": 10, "height": 20, "x": -20}}}}]})",
                                                  atlas.get(), 1, error);
    EXPECT_TRUE(data) << error;
    auto asset = engine::SkeletonDataAsset::FromData("twopages", data, atlas);
    engine::SkeletonDataAsset::Remember(asset);
    return asset;
}

TEST_F(SkeletonRenderTest, CanvasGraphicSplitsByPageAndBlendModeInDrawOrder) {
    auto asset = TwoPageSkeleton();  // held: the registry keeps assets weakly
    Build(uitest::CanvasJson(
        uitest::ElementJson("Hero", 100, 50, 0, 0, R"({"type": "SkeletonGraphic", "skeletonDataAsset": "twopages"})")));
    Frames(3);
    GameObject* hero = GameObject::Find("Hero");
    ASSERT_TRUE(hero);
    int separators = 0;
    for (std::size_t i = 0; i < hero->childCount(); ++i)
        separators += hero->GetChild(i)->GetComponent<engine::SkeletonSubmeshGraphic>() != nullptr;
    EXPECT_EQ(separators, 3);  // made once, reused every frame
    const struct {
        int x;
        Color32 want;
    } cases[] = {
        {90, Color32(255, 0, 0)},     {97, Color32(0, 255, 0)},      {105, Color32(0, 255, 0)},
        {112, Color32(0, 0, 255)},    {117, Color32(0, 0, 255)},     {82, Color32(255, 0, 128)},
        {77, Color32(128, 128, 255)}, {125, Color32(128, 128, 128)},
    };
    for (const auto& c : cases) EXPECT_EQ(Pixel(c.x, 50), c.want) << "x " << c.x;
    EXPECT_TRUE(uitest::MatchesExpectedImage("skeleton_graphic_pages"));
}

TEST_F(SkeletonRenderTest, CanvasSeparatorsUnderAMaskAndAGroupAlpha) {
    auto asset = TwoPageSkeleton();
    // The mask ends at x 100 and the group halves the alpha: the separators' runs are cut and
    // faded as the graphic's own.
    Build(uitest::CanvasJson(
        uitest::ElementJson("Mask", 0, 0, 100, 100, R"({"type": "RectMask2D"}, {"type": "CanvasGroup", "alpha": 0.5})",
                            uitest::ElementJson("Hero", 100, 50, 0, 0,
                                                R"({"type": "SkeletonGraphic", "skeletonDataAsset": "twopages"})"))));
    Frames(1);
    const struct {
        int x;
        Color32 want;
    } cases[] = {
        {90, Color32(192, 64, 64)},     // red at alpha 128 over grey
        {97, Color32(96, 160, 32)},     // green at alpha 128 over that
        {105, Color32(128, 128, 128)},  // cut by the mask
        {112, Color32(128, 128, 128)},
    };
    for (const auto& c : cases) EXPECT_EQ(Pixel(c.x, 50), c.want) << "x " << c.x;
}

TEST_F(SkeletonRenderTest, BoneFollowerStaysOnTheBone) {
    auto asset = skeltest::CharacterAsset();
    SkeletonAnimation* hero = Place(asset, {10, 5, 10});
    ASSERT_TRUE(hero->valid());
    hero->state()->SetAnimation(0, "wave", true);
    auto* follower = GameObject::Create("Hat")->AddComponent<engine::BoneFollower>();
    follower->SetSkeletonRenderer(hero);
    EXPECT_TRUE(follower->SetBone("armR"));
    EXPECT_FALSE(follower->SetBone("tail"));
    follower->SetBone("armR");
    Frames(3);
    const engine::spine::Bone* b = follower->bone();
    ASSERT_TRUE(b);
    const engine::Vector3 p = follower->transform()->position();
    EXPECT_NEAR(p.x, 10 + b->worldX, 1e-4f);
    EXPECT_NEAR(p.y, 5 + b->worldY, 1e-4f);
    EXPECT_NEAR(follower->transform()->eulerAngles().z, std::fmod(b->WorldRotationX() + 360, 360.0f), 1e-2f);
}

TEST_F(SkeletonRenderTest, BoneFollowerAsAnInterfaceElement) {
    auto asset = skeltest::CharacterAsset("hero");
    GameObject* canvas = Build(uitest::CanvasJson(
        uitest::ElementJson(
            "Hero", 100, 10, 0, 0,
            R"({"type": "SkeletonGraphic", "skeletonDataAsset": "hero", "startingAnimation": "wave"})") +
        "," +
        uitest::ElementJson(
            "Badge", 0, 0, 4, 4,
            R"({"type": "BoneFollower", "skeletonRenderer": "Canvas(Clone)/Hero", "boneName": "head", "followBoneRotation": false})")));
    ASSERT_TRUE(canvas);
    Frames(3);
    auto* hero = At(canvas, "Hero")->GetComponent<engine::SkeletonGraphic>();
    auto* badge = At(canvas, "Badge")->GetComponent<engine::BoneFollower>();
    ASSERT_TRUE(hero && badge);
    ASSERT_TRUE(hero->valid());
    ASSERT_TRUE(badge->skeletonRenderer());
    ASSERT_TRUE(badge->valid());
    // On the screen the badge's pivot is where the graphic draws the head bone's origin.
    const engine::spine::Bone& head = *badge->bone();
    const engine::Vector2 want = hero->screenMapping().ToScreen({head.worldX, head.worldY});
    const engine::Vector3 at = badge->transform()->position();
    const engine::Vector3 heroAt = hero->transform()->position();
    EXPECT_NEAR(at.x - heroAt.x, want.x - hero->screenMapping().ToScreen({0, 0}).x, 1e-3f);
    EXPECT_NEAR(at.y - heroAt.y, want.y - hero->screenMapping().ToScreen({0, 0}).y, 1e-3f);
}

}  // namespace
