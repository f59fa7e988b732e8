#include "engine/ui/UIRenderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Framebuffer.h"
#include "engine/render/Painter.h"
#include "engine/render/WorldRenderPass.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UILayout.h"

namespace engine {

namespace {

std::uint32_t Scale255(float k) {
    if (!(k > 0)) return 0;
    return static_cast<std::uint32_t>(std::lround(std::min(k, 1.0f) * 255.0f));
}

inline std::uint8_t Mul(std::uint32_t a, std::uint32_t b) {
    std::uint32_t x = a * b + 128;
    return static_cast<std::uint8_t>((x + (x >> 8)) >> 8);
}

int FirstPixel(float x) {
    if (std::isnan(x)) return 0;
    return static_cast<int>(std::ceil(std::clamp(static_cast<double>(x), -1e9, 1e9) - 0.5));
}

void PaintItem(Painter& painter, const CanvasItem& item, std::vector<PaintVertex>& scratch) {
    Graphic& g = *item.graphic;
    const VertexHelper& mesh = g.mesh();
    if (mesh.currentIndexCount() == 0) return;
    const ScreenMapping m = g.screenMapping();
    if (!m.valid) return;
    const Color tint = g.tintColor();
    const std::uint32_t tr = Scale255(tint.r), tg = Scale255(tint.g), tb = Scale255(tint.b);
    const std::uint32_t ta = Scale255(tint.a * item.alpha);
    if (ta == 0) return;
    scratch.clear();
    scratch.reserve(mesh.vertices().size());
    for (const UIVertex& v : mesh.vertices()) {
        const Vector2 p = m.ToScreen({v.position.x, v.position.y});
        scratch.push_back({p.x, p.y,
                           Color32(Mul(v.color.r, tr), Mul(v.color.g, tg), Mul(v.color.b, tb), Mul(v.color.a, ta)),
                           v.uv0.x, v.uv0.y});
    }
    PaintClip clip = painter.FullClip();
    if (item.clipped) {
        clip.x0 = std::max(clip.x0, FirstPixel(item.clip.x));
        clip.y0 = std::max(clip.y0, FirstPixel(item.clip.y));
        clip.x1 = std::min(clip.x1, FirstPixel(item.clip.x + item.clip.width));
        clip.y1 = std::min(clip.y1, FirstPixel(item.clip.y + item.clip.height));
    }
    painter.DrawTriangles(scratch.data(), scratch.size(), mesh.indices().data(), mesh.indices().size(), g.mainTexture(),
                          clip, g.paintBlend());
}

}  // namespace

int UIRenderer::Attach() {
    return Engine::AddFrameCallback(FramePhase::Render, [] { PaintFrame(Framebuffer::ScreenBuffer()); });
}

Color32 UIRenderer::ClearColor() {
    Camera* cam = Camera::main();
    if (!cam) return Color32(0, 0, 0, 255);
    const Color c = cam->backgroundColor;
    return Color32(static_cast<std::uint8_t>(Scale255(c.r)), static_cast<std::uint8_t>(Scale255(c.g)),
                   static_cast<std::uint8_t>(Scale255(c.b)), 255);
}

void UIRenderer::PaintFrame(Framebuffer& target) {
    UILayout::Update();
    target.Clear(ClearColor());
    // Canvases seen through a camera paint in the transparent queue among the world renderers:
    // renderers of a later queue go over them. Overlays go over everything.
    Camera* cam = Camera::main();
    if (cam) WorldRenderPass::Draw(*cam, target, WorldRenderPass::ALL_QUEUES_FROM, WorldRenderPass::TRANSPARENT_QUEUE);
    PaintSortingRoots(target, CanvasLayer::SeenThroughCamera);
    if (cam)
        WorldRenderPass::Draw(*cam, target, WorldRenderPass::TRANSPARENT_QUEUE + 1, WorldRenderPass::ALL_QUEUES_TO);
    PaintSortingRoots(target, CanvasLayer::Overlay);
}

void UIRenderer::PaintCanvases(Framebuffer& target) { PaintSortingRoots(target, CanvasLayer::All); }

void UIRenderer::PaintSortingRoots(Framebuffer& target, CanvasLayer layer) {
    Painter painter(target);
    std::vector<CanvasItem> items;
    std::vector<PaintVertex> scratch;
    for (Canvas* canvas : UILayout::SortingRoots()) {
        const bool overlay = canvas->eventCamera() == nullptr;
        if ((layer == CanvasLayer::Overlay && !overlay) || (layer == CanvasLayer::SeenThroughCamera && overlay))
            continue;
        items.clear();
        UILayout::CollectItems(*canvas, items);
        for (const CanvasItem& item : items) PaintItem(painter, item, scratch);
    }
}

}  // namespace engine
