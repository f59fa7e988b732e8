// The interface painter against cairo's image backend drawing the same scene, and frames that
// repaint only what changed against full repaints.
//
// The scene, at 1280x720 and at 2400x1080: a full-screen background image (a 512x288 texture
// stretched), a nine-patch panel (a 64x64 texture with 20-pixel borders), three text blocks of
// 200 characters and a slider (background, fill, handle), placed in proportion to the screen.
// Meshes are built once (they are cached between frames as in a game).
//   full:    UIRenderer::RepaintFrame (layout pass, every world renderer and canvas) repaints
//            the whole frame;
//   cairo:   a clear, then each quad of each graphic as a cairo rectangle: images through a
//            surface pattern (nearest filter, the same texel mapping), glyphs as the text colour
//            through the glyph atlas as a mask, solid quads filled; no antialiasing;
//   idle:    UIRenderer::PaintFrame on the unchanged screen;
//   sprite:  UIRenderer::PaintFrame while one 64x64 image moves a pixel a frame.
// Each ratio is the median of alternating pairs with its interquartile range (PairedRatio.h).
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/PairedRatio.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/core/RectTransform.h"
#include "engine/render/Camera.h"
#include "engine/render/Framebuffer.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UIAssets.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIRenderer.h"
#include "engine/ui/UiTypes.h"

namespace {

// The ramp divides by the size, so it starts at 0 and stops just short of 255: with w = 512 the
// last column gets 511 * 255 / 512 = 254. Alpha is 255 everywhere, so the background made from it
// is opaque.
std::shared_ptr<engine::Texture2D> Gradient(int w, int h) {
    auto t = std::make_shared<engine::Texture2D>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t->SetPixel(x, y,
                        engine::Color32(static_cast<std::uint8_t>(x * 255 / w), static_cast<std::uint8_t>(y * 255 / h),
                                        128, 255));
    t->Apply();
    return t;
}

// Both colours are translucent, so drawing the panel has to blend with the background on either
// side of the comparison.
std::shared_ptr<engine::Texture2D> Panel() {
    auto t = std::make_shared<engine::Texture2D>(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // 44 is 64 - 20. The frame must stay as wide as the {20, 20, 20, 20} borders that
            // Scene gives the sprite, or the nine-patch would cut through it.
            const bool border = x < 20 || y < 20 || x >= 44 || y >= 44;
            t->SetPixel(x, y, border ? engine::Color32(40, 60, 90, 230) : engine::Color32(230, 230, 240, 200));
        }
    t->Apply();
    return t;
}

// The opening is 85 characters and each repeat adds 29, so four repeats give 201 and the cut drops
// the last space. SceneJson pastes the result between JSON quotes without escaping, so the words
// must hold no quote or backslash.
std::string Sentence() {
    std::string s = "The quick brown fox jumps over the lazy dog while the update downloads bundle number ";
    while (s.size() < 200) s += "forty-two, then the next one ";
    return s.substr(0, 200);
}

// Builds the screen as JSON from coordinates laid out for 1280x720. Anchors and pivots are all
// zero, so positions count from the lower left corner. The slider parts share their numbers: the
// fill ends at 240 + 520 = 760, which is the middle of the handle (745 + 30 / 2), and all three
// must move together.
std::string SceneJson(int W, int H) {
    // At 2400x1080 these are 1.875 and 1.5, so the two axes stretch by different amounts.
    const double kx = W / 1280.0, ky = H / 720.0;
    // Position and size are rounded separately to whole pixels: at 2400 wide the panel's x of 190
    // becomes 356 (from 356.25) and its width of 900 becomes 1688 (from 1687.5).
    auto rect = [&](int x, int y, int w, int h) {
        auto X = [&](int v) { return std::to_string(static_cast<int>(std::lround(v * kx))); };
        auto Y = [&](int v) { return std::to_string(static_cast<int>(std::lround(v * ky))); };
        return R"({"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [)" +
               X(x) + "," + Y(y) + R"(], "sizeDelta": [)" + X(w) + "," + Y(h) + "]}";
    };
    auto node = [&](const std::string& name, int x, int y, int w, int h, const std::string& comp) {
        return R"({"name": ")" + name + R"(", "components": [)" + rect(x, y, w, h) + "," + comp + "]}";
    };
    // The font follows the height alone and is truncated to a whole size: 24 at 720 lines, 36 at
    // 1080.
    const std::string text = R"({"type": "Text", "fontSize": )" + std::to_string(static_cast<int>(24 * ky)) +
                             R"(, "color": [0.1, 0.1, 0.2, 1], "text": ")" + Sentence() + "\"}";
    return R"({"name": "Screen", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [)" +
           node("Background", 0, 0, 1280, 720, R"({"type": "Image", "sprite": "background"})") + "," +
           node("Panel", 190, 110, 900, 500, R"({"type": "Image", "sprite": "panel", "imageType": "Sliced"})") + "," +
           node("Text1", 240, 470, 800, 110, text) + "," + node("Text2", 240, 350, 800, 110, text) + "," +
           node("Text3", 240, 230, 800, 110, text) + "," +
           node("SliderBack", 240, 150, 800, 30, R"({"type": "Image", "color": [0.2, 0.2, 0.2, 1]})") + "," +
           node("SliderFill", 240, 150, 520, 30, R"({"type": "Image", "color": [0.3, 0.8, 0.3, 1]})") + "," +
           node("SliderHandle", 745, 140, 30, 50, R"({"type": "Image", "color": [1, 1, 1, 0.9]})") + "]}";
}

// ---- the same quads for cairo ---------------------------------------------------------------

struct CairoQuad {
    double x, y, w, h;  // cairo's user space: y downwards
    double r, g, b, a;
    // Owned by whoever holds the list of quads. Copies of a quad share the pointer and nothing
    // here frees it, so CompareWithCairo destroys each pattern once after the last frame.
    cairo_pattern_t* pattern = nullptr;  // null: a solid fill
    bool mask = false;                   // the pattern is glyph coverage
};

// Copies a texture into a new cairo image, which the caller must destroy. It is a snapshot: later
// changes to the texture, such as glyphs added to the atlas, do not reach it.
cairo_surface_t* ToCairo(const engine::Texture2D& t) {
    const bool alpha = t.format() == engine::TextureFormat::Alpha8;
    cairo_surface_t* s =
        cairo_image_surface_create(alpha ? CAIRO_FORMAT_A8 : CAIRO_FORMAT_ARGB32, t.width(), t.height());
    unsigned char* data = cairo_image_surface_get_data(s);
    // Cairo may pad its rows, so they are stepped by its stride, while the texture's rows are read
    // as tightly packed.
    const int stride = cairo_image_surface_get_stride(s);
    const auto& raw = t.GetRawTextureData();
    const int bpp = t.BytesPerPixel();
    for (int y = 0; y < t.height(); ++y) {
        // The texture's row 0 is the bottom one: in a 64-row texture it lands in cairo's row 63.
        unsigned char* row = data + static_cast<std::size_t>(t.height() - 1 - y) * stride;  // cairo's rows run down
        for (int x = 0; x < t.width(); ++x) {
            const std::uint8_t* p = &raw[(static_cast<std::size_t>(y) * t.width() + x) * bpp];
            if (alpha) {
                row[x] = p[0];
                continue;
            }
            const unsigned a = bpp == 4 ? p[3] : 255;
            // ARGB32 holds colours already multiplied by alpha. Adding 127 rounds to the nearest
            // step: 230 at alpha 200 gives (46000 + 127) / 255 = 180.
            const auto pre = [a](unsigned c) { return (c * a + 127) / 255; };
            // Cairo defines this format as a native-endian 32-bit word with alpha on top, so the
            // pixel is composed as a number and not byte by byte.
            const std::uint32_t argb = (a << 24) | (pre(p[0]) << 16) | (pre(p[1]) << 8) | pre(p[2]);
            std::memcpy(row + x * 4, &argb, 4);
        }
    }
    // Cairo has to be told that the pixels were written behind its back, or it may go on using a
    // stale copy.
    cairo_surface_mark_dirty(s);
    return s;
}

// Turns the painter's own meshes into cairo rectangles, in the order CollectItems gives, since
// overlapping translucent quads depend on it. The meshes must already be built, so a frame has to
// be painted first. The caller receives the surfaces through the parameter and the patterns inside
// the quads, and releases both.
std::vector<CairoQuad> CairoScene(int H, std::vector<cairo_surface_t*>& surfaces) {
    std::map<const engine::Texture2D*, cairo_surface_t*> made;
    std::vector<CairoQuad> out;
    std::vector<engine::CanvasItem> items;
    for (engine::Canvas* c : engine::UILayout::SortingRoots()) engine::UILayout::CollectItems(*c, items);
    for (const auto& item : items) {
        const auto& mesh = item.graphic->mesh();
        const auto m = item.graphic->screenMapping();
        const engine::Texture2D* tex = item.graphic->mainTexture();
        cairo_surface_t* surface = nullptr;
        if (tex) {
            auto& s = made[tex];
            // One surface per texture, however many graphics use it; the list records it once for
            // the release.
            if (!s) surfaces.push_back(s = ToCairo(*tex));
            surface = s;
        }
        const auto& v = mesh.vertices();
        const auto& idx = mesh.indices();
        // A quad is two triangles in six indices, and its first and third vertices must be
        // opposite corners, because the rectangle is rebuilt from those two alone. A mesh with
        // another index order would give wrong rectangles.
        for (std::size_t i = 0; i + 5 < idx.size(); i += 6) {
            const auto& a = v[static_cast<std::size_t>(idx[i])];
            const auto& c = v[static_cast<std::size_t>(idx[i + 2])];
            const engine::Vector2 pa = m.ToScreen({a.position.x, a.position.y});
            const engine::Vector2 pc = m.ToScreen({c.position.x, c.position.y});
            const double X0 = std::min(pa.x, pc.x), X1 = std::max(pa.x, pc.x);
            const double Y0 = std::min(pa.y, pc.y), Y1 = std::max(pa.y, pc.y);
            // Empty quads draw nothing, and their zero width or height would be a divisor in the
            // texel mapping below.
            if (X1 <= X0 || Y1 <= Y0) continue;
            // The top edge in cairo is the height minus the upper y: a bar from 150 to 180 on a
            // 720-line screen starts at 540. The colour comes from one corner and stands for the
            // whole quad.
            CairoQuad q{X0,
                        H - Y1,
                        X1 - X0,
                        Y1 - Y0,
                        a.color.r / 255.0,
                        a.color.g / 255.0,
                        a.color.b / 255.0,
                        a.color.a / 255.0};
            if (surface) {
                const double tw = tex->width(), th = tex->height();
                // The diagonal may run either way, so the corners are sorted by screen side on
                // each axis; a mirrored quad then simply gets a negative scale.
                const auto& lo = pa.x < pc.x ? a : c;
                const auto& hi = pa.x < pc.x ? c : a;
                const auto& bottom = pa.y < pc.y ? a : c;
                const auto& top = pa.y < pc.y ? c : a;
                const double xx = (hi.uv0.x - lo.uv0.x) * tw / (X1 - X0);
                const double yy = th * (top.uv0.y - bottom.uv0.y) / (Y1 - Y0);
                cairo_matrix_t mx;
                // A pattern matrix maps screen to texels, the reverse of a drawing transform. The
                // offsets pin the left edge to lo's texel and the bottom edge, at H - Y0, to
                // bottom's. For the 512x288 background over 1280x720 with full texture coordinates
                // both scales are 0.4, both offsets are 0, and the screen corner (1280, 720) maps
                // to texel (512, 288).
                cairo_matrix_init(&mx, xx, 0, 0, yy, lo.uv0.x * tw - X0 * xx, th * (1 - bottom.uv0.y) - yy * (H - Y0));
                q.pattern = cairo_pattern_create_for_surface(surface);
                cairo_pattern_set_matrix(q.pattern, &mx);
                cairo_pattern_set_filter(q.pattern, CAIRO_FILTER_NEAREST);
                // A sample that rounding puts just outside the texture repeats the edge texel
                // instead of turning transparent.
                cairo_pattern_set_extend(q.pattern, CAIRO_EXTEND_PAD);
                q.mask = tex->format() == engine::TextureFormat::Alpha8;
            }
            out.push_back(q);
        }
    }
    return out;
}

// Draws one whole frame. Quads with an image pattern use its texels alone and ignore the quad's
// colour, which fits a scene whose sprite images set none.
void CairoFrame(cairo_t* cr, const std::vector<CairoQuad>& quads) {
    // An opaque source replaces whatever the previous frame left, so every frame starts from the
    // same black.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    for (const CairoQuad& q : quads) {
        if (q.mask) {
            cairo_save(cr);
            cairo_rectangle(cr, q.x, q.y, q.w, q.h);
            // cairo_mask paints everywhere the clip allows, and the padded pattern has no end, so
            // without the clip a glyph's edge texels would smear over the screen. A clip can only
            // shrink, hence the save and restore around each glyph.
            cairo_clip(cr);
            cairo_set_source_rgba(cr, q.r, q.g, q.b, q.a);
            cairo_mask(cr, q.pattern);
            cairo_restore(cr);
            continue;
        }
        if (q.pattern) {
            cairo_set_source(cr, q.pattern);
        } else {
            cairo_set_source_rgba(cr, q.r, q.g, q.b, q.a);
        }
        cairo_rectangle(cr, q.x, q.y, q.w, q.h);
        cairo_fill(cr);
    }
    // Finishes any pending drawing, so that it counts in the measured time and DifferingShare can
    // read the pixels directly.
    cairo_surface_flush(cairo_get_target(cr));
}

// Pixels whose channels differ from cairo's by more than `tolerance`.
double DifferingShare(const engine::Framebuffer& fb, cairo_surface_t* surface, int tolerance) {
    const int W = fb.width(), H = fb.height();
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::size_t differ = 0;
    for (int y = 0; y < H; ++y) {
        const unsigned char* row = data + static_cast<std::size_t>(H - 1 - y) * stride;
        for (int x = 0; x < W; ++x) {
            std::uint32_t argb;
            std::memcpy(&argb, row + x * 4, 4);
            const engine::Color32 c = fb.GetPixel(x, y);
            const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
            if (std::abs(r - c.r) > tolerance || std::abs(g - c.g) > tolerance || std::abs(b - c.b) > tolerance)
                ++differ;
        }
    }
    return 100.0 * static_cast<double>(differ) / (static_cast<double>(W) * H);
}

// Starts from an empty engine each time, so no scene sees objects or sprites of the one before.
// Types and sprites are registered before the JSON that names them is loaded and instantiated.
void Scene(int W, int H) {
    engine::Engine::Reset();
    engine::UILayout::Reset();
    engine::UIAssets::Clear();
    engine::RegisterRenderTypes();
    engine::RegisterUiTypes();
    engine::Screen::SetResolution(W, H, false);
    engine::UIAssets::RegisterSprite("background", engine::Sprite::FromTexture(Gradient(512, 288)));
    engine::UIAssets::RegisterSprite("panel", engine::Sprite::FromTexture(Panel(), {20, 20, 20, 20}));
    auto tmpl = engine::ObjectTemplate::FromJson("screen", SceneJson(W, H));
    engine::Object::Instantiate(*tmpl);
}

void CompareWithCairo(int W, int H) {
    Scene(W, H);
    engine::Framebuffer& fb = engine::Framebuffer::ScreenBuffer();
    engine::UIRenderer::RepaintFrame(fb);  // builds the meshes and the glyph atlas
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
    cairo_t* cr = cairo_create(surface);
    // Edges that fall between pixels would otherwise be blended, which costs time and changes the
    // picture.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    std::vector<cairo_surface_t*> textures;
    const std::vector<CairoQuad> quads = CairoScene(H, textures);
    CairoFrame(cr, quads);
    // Straight against premultiplied alpha: translucent quads round differently by a step or two.
    std::printf(
        "painter: %dx%d, %zu quads; of the pixels %.3f%% differ from cairo's at all, %.3f%% by more than 1, %.3f%% by "
        "more than 2 in a channel\n",
        W, H, quads.size(), DifferingShare(fb, surface, 0), DifferingShare(fb, surface, 1),
        DifferingShare(fb, surface, 2));
    // The second function is measured against the first, so a figure below 1 means that the
    // painter is faster than cairo.
    const bench::Ratio r =
        bench::MeasureRatio([&] { CairoFrame(cr, quads); }, [&] { engine::UIRenderer::RepaintFrame(fb); });
    const std::string what = "full repaint " + std::to_string(W) + "x" + std::to_string(H);
    bench::PrintRatio("painter", what.c_str(), "cairo image backend", r, "at most 0.7");
    // The measurement uses the patterns until its last pair, so they go only now. A pattern keeps
    // its own reference to its surface, and each reference made here is dropped once.
    for (const CairoQuad& q : quads)
        if (q.pattern) cairo_pattern_destroy(q.pattern);
    for (cairo_surface_t* t : textures) cairo_surface_destroy(t);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

void CompareWithFullRepaint() {
    Scene(1280, 720);
    engine::Framebuffer& fb = engine::Framebuffer::ScreenBuffer();
    // The full repaints get a buffer of their own, so they do not write over the picture that
    // PaintFrame keeps up to date in the screen buffer.
    engine::Framebuffer reference(1280, 720);
    // Paints the first frame outside the measurement, so the idle side begins with a screen that
    // is already drawn.
    engine::UIRenderer::PaintFrame(fb);
    const bench::Ratio idle = bench::MeasureRatio([&] { engine::UIRenderer::RepaintFrame(reference); },
                                                  [&] { engine::UIRenderer::PaintFrame(fb); });
    bench::PrintRatio("painter", "idle frame 1280x720", "full repaint", idle, "at most 0.02");

    // One 64x64 sprite over the screen, moving a pixel a frame.
    auto sprite = engine::ObjectTemplate::FromJson(
        "sprite",
        R"({"name": "Sprite", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [600, 300], "sizeDelta": [64, 64]}, {"type": "Image", "sprite": "panel"}]})");
    engine::GameObject* canvas = nullptr;
    // Keeps the last root found; this scene has a single canvas, and the sprite becomes its child.
    for (engine::Canvas* c : engine::UILayout::SortingRoots()) canvas = c->gameObject();
    engine::GameObject* go = engine::Object::Instantiate(*sprite, canvas);
    auto* rt = go ? dynamic_cast<engine::RectTransform*>(go->transform()) : nullptr;
    if (!rt) {
        std::printf("painter: FAILED (no sprite)\n");
        return;
    }
    int frame = 0;
    // The new sprite is painted once here, so its first appearance is not part of the measured
    // frames.
    engine::UIRenderer::PaintFrame(fb);
    const bench::Ratio moving =
        bench::MeasureRatio([&] { engine::UIRenderer::RepaintFrame(reference); },
                            [&] {
                                // x runs from 600 to 639 and then jumps back 39 pixels, so one
                                // frame in forty has old and new places 103 pixels wide together
                                // instead of 65. The path lies over the background, the panel and
                                // the boxes of the second and third text blocks. The counter lives
                                // outside the function, so the movement continues from one call to
                                // the next.
                                rt->SetAnchoredPosition({600.0f + static_cast<float>(frame++ % 40), 300});
                                engine::UIRenderer::PaintFrame(fb);
                            });
    bench::PrintRatio("painter", "one 64x64 moving sprite 1280x720", "full repaint", moving, "at most 0.1");
}

}  // namespace

// Each comparison builds its own scene, so their order is free. The exit code is 0 whatever the
// ratios are; the results are in the printed lines.
int main() {
    CompareWithCairo(1280, 720);
    CompareWithCairo(2400, 1080);
    CompareWithFullRepaint();
    return 0;
}
