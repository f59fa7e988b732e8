// The painter's pixels for small scenes, against expected images (tests/data/ui).
#include <cmath>
#include <memory>
#include <string>

#include "engine/render/Framebuffer.h"
#include "engine/render/Painter.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Screen.h"
#include "engine/ui/BaseMeshEffect.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UIAssets.h"
#include "engine/ui/VertexHelper.h"
#include "tests/engine_ui/ExpectedImage.h"
#include "tests/engine_ui/UiFixture.h"

namespace {

using engine::Color32;
using uitest::ElementJson;

// Slants every vertex to the right by its height: the quads become parallelograms and go
// through the triangle path instead of the rectangle spans.
class Slant : public engine::BaseMeshEffect {
    ENGINE_TYPE(Slant, engine::BaseMeshEffect)
public:
    // The shift is half the vertex's height above the pivot. For an element whose pivot is its
    // lower left corner, the bottom edge stays and the top of a 24-high quad moves 12 to the
    // right.
    void ModifyMesh(engine::VertexHelper& vh) override {
        for (int i = 0; i < vh.currentVertCount(); ++i) {
            engine::UIVertex v;
            vh.PopulateUIVertex(v, i);
            v.position.x += v.position.y * 0.5f;
            vh.SetUIVertex(v, i);
        }
    }
};

// The pattern is different along x and y and has a half transparent row, so a flipped, shifted or
// wrongly blended sprite shows in the picture.
std::shared_ptr<engine::Texture2D> Checker() {
    // 4x4: opaque red/white cells, the top row half transparent green.
    auto t = std::make_shared<engine::Texture2D>(4, 4);
    // Rows count from the bottom, so y == 3 is the top one. Below it a cell is red where x + y is
    // odd, which makes the lower left cell (0, 0) white.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            t->SetPixel(x, y,
                        y == 3 ? Color32(0, 255, 0, 128) : ((x + y) % 2 ? Color32(255, 0, 0) : Color32(255, 255, 255)));
    t->Apply();
    return t;
}

std::shared_ptr<engine::Texture2D> Frame() {
    // 6x6: a 2-pixel blue border around a yellow middle, one dark corner to show orientation.
    auto t = std::make_shared<engine::Texture2D>(6, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            t->SetPixel(x, y, (x >= 2 && x < 4 && y >= 2 && y < 4) ? Color32(255, 220, 0) : Color32(0, 80, 200));
    // Must follow the loop, which would otherwise paint the corner blue again.
    t->SetPixel(0, 0, Color32(0, 0, 0));
    t->Apply();
    return t;
}

class PainterPixelsTest : public uitest::UiTest {
protected:
    // The base set-up comes first, then everything Paint relies on: the Slant type and the two
    // sprite names must be known before a scene that mentions them is built. The screen is small
    // to keep the expected images small.
    void SetUp() override {
        UiTest::SetUp();
        engine::RegisterType<Slant>();
        engine::Screen::SetResolution(48, 32, false);
        engine::UIAssets::RegisterSprite("checker", engine::Sprite::FromTexture(Checker()));
        // The border of 2 on each side matches the blue rim of the 6 x 6 texture and leaves its 2
        // x 2 yellow middle as the part that stretches.
        engine::UIAssets::RegisterSprite("frame", engine::Sprite::FromTexture(Frame(), {2, 2, 2, 2}));
    }
    // Takes one or more elements as JSON joined by commas; later ones are painted over earlier
    // ones. After the single frame the picture is in Framebuffer::ScreenBuffer().
    void Paint(const std::string& children) {
        Build(uitest::CanvasJson(children));
        Frames(1);
    }
};

TEST_F(PainterPixelsTest, SolidQuadsBlendInOrder) {
    // Red and HalfBlue overlap from (16, 10) to (28, 20). Fraction has its edges between pixels,
    // at 2.5 and 13 across and 24.25 and 29.75 up, which pins down which pixels a partly covered
    // edge gets.
    Paint(ElementJson("Red", 4, 4, 24, 16, R"({"type": "Image", "color": [1, 0, 0, 1]})") + "," +
          ElementJson("HalfBlue", 16, 10, 24, 16, R"({"type": "Image", "color": [0, 0, 1, 0.5]})") + "," +
          ElementJson("Fraction", 2.5f, 24.25f, 10.5f, 5.5f, R"({"type": "Image", "color": [0, 1, 0, 1]})"));
    EXPECT_TRUE(uitest::MatchesExpectedImage("solid_blend"));
    // Half blue over red, exactly: round(255 * 127 / 255) red, round(255 * 128 / 255) blue.
    EXPECT_EQ(engine::Framebuffer::ScreenBuffer().GetPixel(20, 15), Color32(127, 0, 128, 255));
}

TEST_F(PainterPixelsTest, SpritesStretchWithNearestTexels) {
    // Big shows each texel as 4 x 4 pixels and Tinted as 2 x 2. The tint multiplies: blue leaves
    // white cells blue and turns red ones black. Aspect has a 14 x 28 box for a square sprite,
    // which can therefore be no larger than 14 x 14.
    Paint(ElementJson("Big", 2, 2, 16, 16, R"({"type": "Image", "sprite": "checker"})") + "," +
          ElementJson("Tinted", 22, 2, 8, 8, R"({"type": "Image", "sprite": "checker", "color": [0, 0, 1, 1]})") + "," +
          ElementJson("Aspect", 32, 2, 14, 28, R"({"type": "Image", "sprite": "checker", "preserveAspect": true})"));
    EXPECT_TRUE(uitest::MatchesExpectedImage("sprite_simple"));
}

TEST_F(PainterPixelsTest, SlicedSpriteKeepsItsBorder) {
    // Hollow leaves out the middle piece. Tiny is 3 x 3, less than the 2 + 2 its opposite borders
    // ask for, so it covers the case where the borders do not fit.
    Paint(ElementJson("Wide", 2, 2, 30, 12, R"({"type": "Image", "sprite": "frame", "imageType": "Sliced"})") + "," +
          ElementJson("Hollow", 2, 16, 20, 14,
                      R"({"type": "Image", "sprite": "frame", "imageType": "Sliced", "fillCenter": false})") +
          "," + ElementJson("Tiny", 36, 4, 3, 3, R"({"type": "Image", "sprite": "frame", "imageType": "Sliced"})"));
    EXPECT_TRUE(uitest::MatchesExpectedImage("sprite_sliced"));
}

TEST_F(PainterPixelsTest, FilledSpritesShowTheirAmount) {
    // The first two elements give no fillMethod and so depend on Image's default. Up has no
    // sprite, which shows that a fill also cuts a plain coloured quad: half of its 14 pixels of
    // height is 7.
    Paint(
        ElementJson("Left", 2, 2, 20, 12,
                    R"({"type": "Image", "sprite": "checker", "imageType": "Filled", "fillAmount": 0.5})") +
        "," +
        ElementJson(
            "FromRight", 26, 2, 20, 12,
            R"({"type": "Image", "sprite": "checker", "imageType": "Filled", "fillAmount": 0.25, "fillOrigin": 1})") +
        "," +
        ElementJson(
            "Up", 2, 16, 8, 14,
            R"({"type": "Image", "color": [1, 0.5, 0, 1], "imageType": "Filled", "fillMethod": "Vertical", "fillAmount": 0.5})"));
    EXPECT_TRUE(uitest::MatchesExpectedImage("sprite_filled"));
}

TEST_F(PainterPixelsTest, RadialFillsSweepFromTheirOrigin) {
    // The leading std::string is needed because a literal and a char pointer cannot be added.
    // std::to_string writes the amount with six decimals, such as 0.625000, which is a valid JSON
    // number.
    const auto filled = [](const char* method, float amount, int origin, bool clockwise) {
        return std::string(R"({"type": "Image", "color": [0, 0.6, 1, 1], "imageType": "Filled", "fillMethod": ")") +
               method + R"(", "fillAmount": )" + std::to_string(amount) + R"(, "fillOrigin": )" +
               std::to_string(origin) + R"(, "fillClockwise": )" + (clockwise ? "true" : "false") + "}";
    };
    // The amount is a share of the method's own sweep: half of Radial90 is 45 degrees, 0.75 of
    // Radial180 is 135, and 0.625 of Radial360 is 225.
    Paint(ElementJson("Quarter", 1, 1, 14, 14, filled("Radial90", 0.5f, 0, true)) + "," +
          ElementJson("Half", 17, 1, 14, 14, filled("Radial180", 0.75f, 0, false)) + "," +
          ElementJson("Full", 33, 1, 14, 14, filled("Radial360", 0.625f, 2, true)) + "," +
          ElementJson("Quarter360", 1, 17, 14, 14, filled("Radial360", 0.25f, 0, true)) + "," +
          ElementJson("Sprite", 17, 17, 14, 14,
                      R"({"type": "Image", "sprite": "checker", "imageType": "Filled", "fillMethod": "Radial360",
                          "fillAmount": 0.8})"));
    EXPECT_TRUE(uitest::MatchesExpectedImage("sprite_radial"));
    const auto& fb = engine::Framebuffer::ScreenBuffer();
    // The last pixel of the 48 x 32 screen. The elements end before x = 47 and y = 31, so it holds
    // the untouched background to compare with.
    const Color32 blank = fb.GetPixel(47, 31);
    // Radial90 from the lower-left corner, clockwise, half: the triangle above the diagonal.
    EXPECT_NE(fb.GetPixel(3, 12), blank);
    // Quarter's lower left corner is (1, 1): the pixel (3, 12) is above the diagonal from there
    // and (12, 3) is its mirror image below.
    EXPECT_EQ(fb.GetPixel(12, 3), blank);
    // Radial360 from the bottom, clockwise, a quarter: the lower-left quarter only.
    EXPECT_NE(fb.GetPixel(4, 20), blank);
    // Quarter360 has its centre at (8, 24). Clockwise from the bottom leads to the left, so the
    // lower right and the upper left quarters must both be empty.
    EXPECT_EQ(fb.GetPixel(12, 20), blank);
    EXPECT_EQ(fb.GetPixel(4, 28), blank);
}

TEST_F(PainterPixelsTest, TiledImagesRepeatTheSprite) {
    // Plain is 10 x 14, or 2.5 by 3.5 tiles, so the last column and row of tiles are cut off.
    // Framed tiles a sprite that has a border as well.
    Paint(ElementJson("Plain", 2, 2, 10, 14, R"({"type": "Image", "sprite": "checker", "imageType": "Tiled"})") + "," +
          ElementJson("Framed", 16, 2, 28, 26, R"({"type": "Image", "sprite": "frame", "imageType": "Tiled"})"));
    EXPECT_TRUE(uitest::MatchesExpectedImage("sprite_tiled"));
    const auto& fb = engine::Framebuffer::ScreenBuffer();
    // The 4-pixel checker repeats every 4 pixels from the lower-left corner.
    for (int x = 2; x < 8; ++x) EXPECT_EQ(fb.GetPixel(x, 3), fb.GetPixel(x + 4, 3)) << x;
    // The same repeat going up. The loop above stays within the element too: its last comparison
    // reads x = 7 + 4 = 11, the final column of Plain.
    EXPECT_EQ(fb.GetPixel(2, 2), fb.GetPixel(2, 6));
}

TEST_F(PainterPixelsTest, TextGlyphsComeFromTheAtlas) {
    // The text spans two lines, with a descender and an accented letter that takes two bytes in
    // UTF-8. The line break reaches the JSON as an escape, since the literal is raw. The
    // background is not black, so the glyphs' soft edges blend with a visible colour.
    Paint(
        ElementJson("Back", 0, 0, 48, 32, R"({"type": "Image", "color": [0.2, 0.2, 0.3, 1]})") + "," +
        ElementJson(
            "Label", 1, 1, 46, 30,
            R"({"type": "Text", "text": "Ag\nÉ!", "fontSize": 12, "color": [1, 1, 0, 1], "alignment": "MiddleCenter"})"));
    EXPECT_TRUE(uitest::MatchesExpectedImage("text"));
}

TEST_F(PainterPixelsTest, GroupAlphaAndMaskClip) {
    // Inside reaches past the 16 x 20 mask on all four sides, so each edge of the mask has
    // something to cut.
    const std::string masked = ElementJson("Inside", -10, -10, 40, 40, R"({"type": "Image", "color": [1, 1, 1, 1]})");
    // The group has an Image of its own besides its child, so its alpha is tried on both.
    Paint(ElementJson("Group", 2, 2, 20, 20,
                      R"({"type": "CanvasGroup", "alpha": 0.5}, {"type": "Image", "color": [1, 0, 0, 1]})",
                      ElementJson("Child", 5, 5, 10, 10, R"({"type": "Image", "color": [0, 1, 0, 1]})")) +
          "," + ElementJson("Mask", 26, 6, 16, 20, R"({"type": "RectMask2D"})", masked));
    EXPECT_TRUE(uitest::MatchesExpectedImage("group_mask"));
}

TEST_F(PainterPixelsTest, SlantedQuadsShareTheirDiagonalWithoutSeams) {
    // Half transparent on purpose: a pixel painted by both triangles would come out brighter, and
    // one painted by neither would stay black.
    Paint(ElementJson("Slanted", 2, 4, 20, 24, R"({"type": "Image", "color": [0, 1, 1, 0.5]}, {"type": "Slant"})") +
          "," +
          ElementJson("SlantedSprite", 24, 4, 12, 24, R"({"type": "Image", "sprite": "checker"}, {"type": "Slant"})"));
    EXPECT_TRUE(uitest::MatchesExpectedImage("triangles"));
    // Inside the half-transparent parallelogram every pixel was painted exactly once.
    const auto& fb = engine::Framebuffer::ScreenBuffer();
    // The left edge at row y is 2 + (y - 4) / 2, and the loop follows it 6 pixels inside. The
    // quad's diagonal crosses that path about 7 or 17 rows up, depending on which corners it
    // joins, and both lie in the rows walked.
    for (int y = 6; y < 26; ++y)
        EXPECT_EQ(fb.GetPixel(static_cast<int>(2 + (y - 4) * 0.5f) + 6, y), Color32(0, 128, 128, 255)) << y;
}

// Works on a framebuffer and painter of its own, with no scene or screen behind them.
TEST(PainterTest, BadIndicesAndClipsPaintNothingOutside) {
    engine::Framebuffer fb(8, 8);
    engine::Painter painter(fb);
    const engine::PaintVertex v[3] = {
        {-100, -100, Color32(255, 0, 0)}, {100, -100, Color32(255, 0, 0)}, {0, 100, Color32(255, 0, 0)}};
    // Three vertices allow the indices 0 to 2. The first triangle has one too high and the second
    // a negative one, and each must be dropped whole.
    const int bad[6] = {0, 1, 7, -1, 0, 1};
    painter.DrawTriangles(v, 3, bad, 6, nullptr, painter.FullClip());
    EXPECT_EQ(fb.GetPixel(4, 4), Color32(0, 0, 0, 255));
    const int good[3] = {0, 1, 2};
    // The clip holds two corners, not a corner and a size: columns 2 up to but not including 4,
    // rows 2 up to 100, which the 8-row buffer cuts short. The triangle covers the whole buffer,
    // so the clip alone decides what is painted.
    painter.DrawTriangles(v, 3, good, 3, nullptr, {2, 2, 4, 100});
    int painted = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) painted += fb.GetPixel(x, y) == Color32(255, 0, 0, 255);
    // 2 columns by the 6 rows from 2 to 7.
    EXPECT_EQ(painted, 2 * 6);
    EXPECT_EQ(fb.GetPixel(3, 7), Color32(255, 0, 0, 255));
    // Coordinates that are not numbers, or far beyond any int, paint nothing or clip cleanly.
    engine::Framebuffer other(8, 8);
    engine::Painter second(other);
    // 1e30 is far beyond the range of int, where a float-to-int conversion is undefined in C++, so
    // clipping has to happen before pixel numbers are made.
    const float nan = std::nanf(""), huge = 1e30f;
    const engine::PaintVertex odd[4] = {{nan, 0, Color32(0, 255, 0)},
                                        {-huge, -huge, Color32(0, 255, 0)},
                                        {huge, -huge, Color32(0, 255, 0)},
                                        {0, huge, Color32(0, 255, 0)}};
    // The first triangle uses the vertex that is not a number and is skipped. The second has only
    // huge corners and covers the whole buffer, so a green pixel shows that it was still painted
    // after the bad one.
    const int tris[6] = {0, 1, 2, 1, 2, 3};
    second.DrawTriangles(odd, 4, tris, 6, nullptr, second.FullClip());
    EXPECT_EQ(other.GetPixel(4, 4), Color32(0, 255, 0, 255));
}

}  // namespace
