// The interface painter against SDL2's software renderer drawing the same triangles with the
// same textures, and against one memcpy of the frame's pixels (the floor).
//
// The screen, 1280x720: a full-screen background image (a 512x288 texture stretched: SDL 2.26's
// software RenderGeometry crashes stretching a 640x360 texture over the whole screen), a
// nine-patch panel (a 64x64 texture with 20-pixel borders), three text blocks of 200 characters
// and a slider (background, fill, handle). Meshes are built once (they are cached between frames
// as in a game); each timed frame then paints everything:
//   ours:    UIRenderer::PaintFrame (layout pass, clear, every canvas) into the framebuffer;
//   SDL:     SDL_RenderClear and one SDL_RenderGeometry per graphic on a software renderer of a
//            1280x720 RGBA surface, the same vertices, colours, uvs and textures, alpha blended;
//   memcpy:  one copy of the frame's 1280x720x4 bytes.
// The three alternate, RUNS times FRAMES frames each; the medians over runs give the ratios,
// printed with their spread.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ObjectTemplate.h"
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

using Clock = std::chrono::steady_clock;
constexpr int W = 1280, H = 720;
constexpr int RUNS = 11;
constexpr int FRAMES = 20;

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

std::shared_ptr<engine::Texture2D> Panel() {
    auto t = std::make_shared<engine::Texture2D>(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool border = x < 20 || y < 20 || x >= 44 || y >= 44;
            t->SetPixel(x, y, border ? engine::Color32(40, 60, 90, 230) : engine::Color32(230, 230, 240, 200));
        }
    t->Apply();
    return t;
}

std::string Sentence() {
    std::string s = "The quick brown fox jumps over the lazy dog while the update downloads bundle number ";
    while (s.size() < 200) s += "forty-two, then the next one ";
    return s.substr(0, 200);
}

std::string SceneJson() {
    auto rect = [](int x, int y, int w, int h) {
        return R"({"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [)" +
               std::to_string(x) + "," + std::to_string(y) + R"(], "sizeDelta": [)" + std::to_string(w) + "," +
               std::to_string(h) + "]}";
    };
    auto node = [&](const std::string& name, int x, int y, int w, int h, const std::string& comp) {
        return R"({"name": ")" + name + R"(", "components": [)" + rect(x, y, w, h) + "," + comp + "]}";
    };
    const std::string text =
        R"({"type": "Text", "fontSize": 24, "color": [0.1, 0.1, 0.2, 1], "text": ")" + Sentence() + "\"}";
    return R"({"name": "Screen", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [)" +
           node("Background", 0, 0, W, H, R"({"type": "Image", "sprite": "background"})") + "," +
           node("Panel", 190, 110, 900, 500, R"({"type": "Image", "sprite": "panel", "imageType": "Sliced"})") + "," +
           node("Text1", 240, 470, 800, 110, text) + "," + node("Text2", 240, 350, 800, 110, text) + "," +
           node("Text3", 240, 230, 800, 110, text) + "," +
           node("SliderBack", 240, 150, 800, 30, R"({"type": "Image", "color": [0.2, 0.2, 0.2, 1]})") + "," +
           node("SliderFill", 240, 150, 520, 30, R"({"type": "Image", "color": [0.3, 0.8, 0.3, 1]})") + "," +
           node("SliderHandle", 745, 140, 30, 50, R"({"type": "Image", "color": [1, 1, 1, 0.9]})") + "]}";
}

// ---- the same triangles for SDL -------------------------------------------------------------

struct Batch {
    SDL_Texture* texture = nullptr;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};

SDL_Texture* ToSdl(SDL_Renderer* r, const engine::Texture2D* t,
                   std::map<const engine::Texture2D*, SDL_Texture*>& made) {
    if (!t) return nullptr;
    if (auto it = made.find(t); it != made.end()) return it->second;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, t->width(), t->height(), 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < t->height(); ++y) {
        auto* row = static_cast<std::uint8_t*>(s->pixels) + static_cast<std::size_t>(t->height() - 1 - y) * s->pitch;
        for (int x = 0; x < t->width(); ++x) {
            const engine::Color32 c = t->GetPixel(x, y);
            row[x * 4] = c.r, row[x * 4 + 1] = c.g, row[x * 4 + 2] = c.b, row[x * 4 + 3] = c.a;
        }
    }
    SDL_Texture* tex = SDL_CreateTextureFromSurface(r, s);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_FreeSurface(s);
    return made[t] = tex;
}

std::vector<Batch> Batches(SDL_Renderer* r) {
    std::vector<Batch> out;
    std::map<const engine::Texture2D*, SDL_Texture*> made;
    std::vector<engine::CanvasItem> items;
    for (engine::Canvas* c : engine::UILayout::SortingRoots()) engine::UILayout::CollectItems(*c, items);
    for (const auto& item : items) {
        const auto& mesh = item.graphic->mesh();
        const auto m = item.graphic->screenMapping();
        Batch b;
        b.texture = ToSdl(r, item.graphic->mainTexture(), made);
        for (const auto& v : mesh.vertices()) {
            const auto p = m.ToScreen({v.position.x, v.position.y});
            // SDL's rows run downwards, and its v too.
            b.vertices.push_back(
                {{p.x, H - p.y}, {v.color.r, v.color.g, v.color.b, v.color.a}, {v.uv0.x, 1 - v.uv0.y}});
        }
        b.indices = mesh.indices();
        out.push_back(std::move(b));
    }
    return out;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <class F>
double TimeFrames(F&& frame) {
    const auto start = Clock::now();
    for (int i = 0; i < FRAMES; ++i) frame();
    return std::chrono::duration<double>(Clock::now() - start).count() / FRAMES;
}

}  // namespace

int main() {
    engine::Engine::Reset();
    engine::RegisterRenderTypes();
    engine::RegisterUiTypes();
    engine::Screen::SetResolution(W, H, false);
    engine::UIAssets::RegisterSprite("background", engine::Sprite::FromTexture(Gradient(512, 288)));
    engine::UIAssets::RegisterSprite("panel", engine::Sprite::FromTexture(Panel(), {20, 20, 20, 20}));
    auto tmpl = engine::ObjectTemplate::FromJson("screen", SceneJson());
    engine::Object::Instantiate(*tmpl);
    engine::Framebuffer& fb = engine::Framebuffer::ScreenBuffer();
    engine::UIRenderer::PaintFrame(fb);  // builds the meshes and the glyph atlas

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    if (!sdl) {
        std::printf("painter: FAILED (no SDL software renderer: %s)\n", SDL_GetError());
        return 1;
    }
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    const std::vector<Batch> batches = Batches(sdl);

    std::size_t triangles = 0;
    for (const auto& b : batches) triangles += b.indices.size() / 3;
    std::vector<std::uint8_t> copy(fb.pixels().size());

    std::vector<double> ours, sdlTimes, copies, vsSdl, vsCopy;
    for (int run = 0; run < RUNS; ++run) {
        const double o = TimeFrames([&] { engine::UIRenderer::PaintFrame(fb); });
        const double s = TimeFrames([&] {
            SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
            SDL_RenderClear(sdl);
            for (const auto& b : batches)
                SDL_RenderGeometry(sdl, b.texture, b.vertices.data(), static_cast<int>(b.vertices.size()),
                                   b.indices.data(), static_cast<int>(b.indices.size()));
            SDL_RenderFlush(sdl);
        });
        const double c = TimeFrames([&] {
            std::memcpy(copy.data(), fb.pixels().data(), copy.size());
            asm volatile("" : : "r"(copy.data()) : "memory");
        });
        ours.push_back(o), sdlTimes.push_back(s), copies.push_back(c);
        vsSdl.push_back(o / s), vsCopy.push_back(o / c);
    }
    std::printf("painter: %dx%d, %zu graphics, %zu triangles, %d runs of %d frames\n", W, H, batches.size(), triangles,
                RUNS, FRAMES);
    std::printf(
        "painter: ours median %.3f ms (%.3f..%.3f), SDL software median %.3f ms (%.3f..%.3f), memcpy median %.3f ms\n",
        Median(ours) * 1e3, *std::min_element(ours.begin(), ours.end()) * 1e3,
        *std::max_element(ours.begin(), ours.end()) * 1e3, Median(sdlTimes) * 1e3,
        *std::min_element(sdlTimes.begin(), sdlTimes.end()) * 1e3,
        *std::max_element(sdlTimes.begin(), sdlTimes.end()) * 1e3, Median(copies) * 1e3);
    std::printf("painter: ours/SDL software renderer ratio = %.3f (per run %.3f..%.3f; goal at most 0.25)\n",
                Median(ours) / Median(sdlTimes), *std::min_element(vsSdl.begin(), vsSdl.end()),
                *std::max_element(vsSdl.begin(), vsSdl.end()));
    std::printf("painter: ours/memcpy ratio = %.2f (per run %.2f..%.2f; goal at most 30)\n",
                Median(ours) / Median(copies), *std::min_element(vsCopy.begin(), vsCopy.end()),
                *std::max_element(vsCopy.begin(), vsCopy.end()));
    // Both drew the same picture: count the pixels whose channels differ by more than 16
    // (sampling and edge rules differ a little).
    std::size_t differ = 0;
    for (int y = 0; y < H; ++y) {
        const auto* row =
            static_cast<const std::uint8_t*>(surface->pixels) + static_cast<std::size_t>(H - 1 - y) * surface->pitch;
        for (int x = 0; x < W; ++x) {
            const engine::Color32 c = fb.GetPixel(x, y);
            const std::uint8_t* p = row + x * 4;
            if (std::abs(p[0] - c.r) > 16 || std::abs(p[1] - c.g) > 16 || std::abs(p[2] - c.b) > 16) ++differ;
        }
    }
    std::printf("painter: %.2f%% of the pixels differ from SDL's picture by more than 16 in a channel\n",
                100.0 * differ / (W * H));
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
    return 0;
}
