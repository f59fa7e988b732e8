// The painter's scissor only picks pixels: painting a scene tile by tile through scissors gives
// the pixels of one unscissored paint, in every blend mode, clamped and repeating, on the
// rectangle spans and on the scanline path.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/Framebuffer.h"
#include "engine/render/Painter.h"
#include "engine/render/Texture2D.h"

namespace {

using namespace engine;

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

struct Shape {
    std::vector<PaintVertex> vertices;
    std::vector<int> indices;
};

// A stretched rectangle (the span path, uvs past 0..1) and a slanted quad with a colour
// gradient (the scanline path), both at fractional positions.
std::vector<Shape> Shapes() {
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

void PaintAll(Painter& p, const Texture2D* tex, PaintClip clip) {
    for (const Shape& s : Shapes())
        p.DrawTriangles(s.vertices.data(), s.vertices.size(), s.indices.data(), s.indices.size(), tex, clip);
}

TEST(PainterScissorTest, TilesThroughScissorsEqualOnePaint) {
    for (bool repeat : {false, true})
        for (bool alpha : {false, true})
            for (PaintBlend blend : {PaintBlend::Alpha, PaintBlend::Additive, PaintBlend::Opaque}) {
                const auto tex = Texture(alpha);
                Framebuffer whole(64, 44), tiled(64, 44);
                whole.Clear(Color32(20, 40, 60, 255));
                tiled.Clear(Color32(20, 40, 60, 255));
                const PaintClip clip{1, 3, 61, 42};  // a mask's clip, which sets where the texels start
                Painter a(whole);
                a.SetRepeat(repeat), a.SetBlend(blend);
                PaintAll(a, tex.get(), clip);
                Painter b(tiled);
                b.SetRepeat(repeat), b.SetBlend(blend);
                for (int y = 0; y < 44; y += 7)
                    for (int x = 0; x < 64; x += 9) {
                        b.SetScissor({x, y, x + 9, y + 7});
                        PaintAll(b, tex.get(), clip);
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
    p.SetBlend(PaintBlend::Additive);
    EXPECT_FALSE(p.CoversOpaque(cases[0].v.data(), 4, idx, 6, opaque.get(), p.FullClip(), area));
}

}  // namespace
