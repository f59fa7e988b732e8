// The painter's scissor only picks pixels: painting a scene tile by tile through scissors gives
// the pixels of one unscissored paint, in every blend mode, clamped and repeating, on the
// rectangle spans and on the scanline path.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/render/Framebuffer.h"
#include "engine/render/Painter.h"
#include "engine/render/Texture2D.h"

namespace {

using namespace engine;

// Paints fixed scenes into small framebuffers and compares raw pixels, coverage answers and
// recordings. Texture and Shapes build the inputs, and PaintAll hands the shapes to
// Painter::DrawTriangles in list order, so two paints under comparison get identical geometry. A
// Painter draws on the framebuffer it was built with and keeps its repeat, scissor and recording
// state between draws, so that state has to be set before PaintAll runs.
std::shared_ptr<Texture2D> Texture(bool alpha) {
    auto t = std::make_shared<Texture2D>(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            t->SetPixel(x, y,
                        Color32(static_cast<std::uint8_t>(x * 60), static_cast<std::uint8_t>(y * 110), 200,
                                alpha ? static_cast<std::uint8_t>(40 + x * 50) : 255));
    t->Apply();
    return t;
}

// Every three indices name one triangle. Both shapes use 0, 1, 2 and 2, 3, 0, which splits the
// quad along the diagonal from vertex 0 to vertex 2.
struct Shape {
    std::vector<PaintVertex> vertices;
    std::vector<int> indices;
};

// A stretched rectangle (the span path, uvs past 0..1) and a slanted quad with a colour
// gradient (the scanline path), both at fractional positions.
std::vector<Shape> Shapes() {
    // Alpha 180 keeps the rectangle translucent even with the opaque texture, so a pixel painted
    // twice or skipped in Normal mode changes the result.
    const Color32 tint(250, 200, 150, 180);
    Shape rect{{{3.3f, 2.7f, tint, -0.4f, -0.2f},
                {3.3f, 40.2f, tint, -0.4f, 2.1f},
                {57.6f, 40.2f, tint, 1.7f, 2.1f},
                {57.6f, 2.7f, tint, 1.7f, -0.2f}},
               {0, 1, 2, 2, 3, 0}};
    Shape slant{{{10.2f, 5.1f, Color32(255, 0, 0, 255), 0.1f, 0.0f},
                 {22.9f, 37.4f, Color32(0, 255, 0, 90), 0.3f, 1.4f},
                 {60.3f, 30.8f, Color32(0, 0, 255, 200), 1.9f, 1.2f},
                 {44.1f, 1.6f, Color32(255, 255, 255, 30), 1.2f, -0.3f}},
                {0, 1, 2, 2, 3, 0}};
    return {rect, slant};
}

// The order of the shapes matters: the slanted quad overlaps the rectangle and blends over what
// that left behind.
void PaintAll(Painter& p, const Texture2D* tex, PaintClip clip, PaintBlend blend,
              const std::vector<Shape>& shapes = Shapes()) {
    for (const Shape& s : shapes)
        p.DrawTriangles(s.vertices.data(), s.vertices.size(), s.indices.data(), s.indices.size(), tex, clip, blend);
}

constexpr PaintBlend MODES[] = {PaintBlend::Normal, PaintBlend::Additive,  PaintBlend::Multiply,
                                PaintBlend::Screen, PaintBlend::AddScaled, PaintBlend::Opaque};

TEST(PainterScissorTest, TilesThroughScissorsEqualOnePaint) {
    for (bool repeat : {false, true})
        for (bool alpha : {false, true})
            for (PaintBlend blend : MODES) {
                const auto tex = Texture(alpha);
                Framebuffer whole(64, 44), tiled(64, 44);
                // Both targets start from the same colour because blending reads the pixel
                // underneath; a different start would show up as a false mismatch.
                whole.Clear(Color32(20, 40, 60, 255));
                tiled.Clear(Color32(20, 40, 60, 255));
                const PaintClip clip{1, 3, 61, 42};  // a mask's clip, which sets where the texels start
                Painter a(whole);
                a.SetRepeat(repeat);
                PaintAll(a, tex.get(), clip, blend);
                Painter b(tiled);
                b.SetRepeat(repeat);
                // Tiles of 9 x 7 give 8 columns and 7 rows. The last ones reach x 72 and y 49,
                // past the 64 x 44 target, so scissors hanging over the edge are tried too. The
                // right and bottom edges are exclusive: x 9 belongs to the second tile only,
                // otherwise it would be blended twice.
                for (int y = 0; y < 44; y += 7)
                    for (int x = 0; x < 64; x += 9) {
                        b.SetScissor({x, y, x + 9, y + 7});
                        // The full scene is submitted for each of the 56 tiles, with the clip
                        // unchanged, so the scissor is the only thing that differs from the single
                        // paint.
                        PaintAll(b, tex.get(), clip, blend);
                    }
                EXPECT_EQ(whole.pixels(), tiled.pixels())
                    << "repeat " << repeat << ", alpha texture " << alpha << ", blend " << static_cast<int>(blend);
            }
}

TEST(PainterScissorTest, CoversOpaqueOnlyForAnOpaqueQuadOverTheWholeArea) {
    Framebuffer fb(32, 32);
    Painter p(fb);
    const auto opaque = Texture(false), translucent = Texture(true);
    auto quad = [](float x0, float y0, float x1, float y1, Color32 c) {
        return std::vector<PaintVertex>{{x0, y0, c, 0, 0}, {x0, y1, c, 0, 1}, {x1, y1, c, 1, 1}, {x1, y0, c, 1, 0}};
    };
    const int idx[] = {0, 1, 2, 2, 3, 0};
    // The quad, the clip and the alphas must all hold over x and y 4..19. A quad starting at x 5
    // misses column 4, a clip ending at x 10 misses columns 10..19, and a vertex alpha of 254 is
    // already not opaque. No texture at all still covers.
    const PaintClip area{4, 4, 20, 20};
    struct Case {
        std::vector<PaintVertex> v;
        const Texture2D* tex;
        PaintClip clip;
        bool covers;
    } cases[] = {
        {quad(0, 0, 32, 32, Color32(255, 255, 255, 255)), opaque.get(), p.FullClip(), true},
        {quad(0, 0, 32, 32, Color32(9, 9, 9, 255)), nullptr, p.FullClip(), true},
        {quad(0, 0, 32, 32, Color32(255, 255, 255, 254)), opaque.get(), p.FullClip(), false},
        {quad(0, 0, 32, 32, Color32(255, 255, 255, 255)), translucent.get(), p.FullClip(), false},
        {quad(5, 0, 32, 32, Color32(255, 255, 255, 255)), opaque.get(), p.FullClip(), false},
        {quad(0, 0, 32, 32, Color32(255, 255, 255, 255)), opaque.get(), {0, 0, 10, 32}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(p.CoversOpaque(c.v.data(), c.v.size(), idx, 6, c.tex, c.clip, area), c.covers);
}

// A recording painter writes nothing; its bounds hold every pixel the paint writes, and its
// digest follows the triangles, the texture's version and the mode.
TEST(PainterScissorTest, RecordingBoundsHoldWhatThePaintWrites) {
    auto tex = Texture(true);
    const PaintClip clip{1, 3, 61, 42};
    auto record = [&](const std::vector<Shape>& shapes, PaintBlend blend) {
        Framebuffer fb(64, 44);
        // A copy, not a reference, so that the check after recording compares against the pixels
        // as they were.
        const std::vector<std::uint8_t> before = fb.pixels();
        Painter p(fb);
        p.StartRecording();
        PaintAll(p, tex.get(), clip, blend, shapes);
        const PaintRecord r = p.StopRecording();
        EXPECT_EQ(fb.pixels(), before);
        return r;
    };
    const PaintRecord r = record(Shapes(), PaintBlend::Normal);
    Framebuffer fb(64, 44);
    const std::vector<std::uint8_t> blank = fb.pixels();
    Painter p(fb);
    PaintAll(p, tex.get(), clip, PaintBlend::Normal);
    for (int y = 0; y < 44; ++y)
        for (int x = 0; x < 64; ++x) {
            // Four bytes a pixel, 64 pixels a row: pixel (2, 1) starts at (64 + 2) * 4 = 264.
            const std::size_t i = (static_cast<std::size_t>(y) * 64 + x) * 4;
            const bool written = !std::equal(blank.begin() + i, blank.begin() + i + 4, fb.pixels().begin() + i);
            const bool inside = x >= r.bounds.x0 && x < r.bounds.x1 && y >= r.bounds.y0 && y < r.bounds.y1;
            // Checked in one direction only: bounds may be larger than the painted area, but a
            // changed pixel outside them fails.
            if (written) {
                EXPECT_TRUE(inside) << x << "," << y;
            }
        }
    auto moved = Shapes();
    // A quarter of a pixel on one vertex, x 60.3 to 60.55, is enough to demand another digest.
    moved[1].vertices[2].x += 0.25f;
    EXPECT_NE(record(moved, PaintBlend::Normal).digest, r.digest);
    EXPECT_NE(record(Shapes(), PaintBlend::Screen).digest, r.digest);
    // No pixel is changed here, yet Apply alone must alter the digest. It comes last because the
    // earlier comparisons need the texture as it was when r was recorded.
    tex->Apply();
    EXPECT_NE(record(Shapes(), PaintBlend::Normal).digest, r.digest);
}

}  // namespace
