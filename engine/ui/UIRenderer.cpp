/*
 * Turns a frame's world renderers and canvas graphics into one ordered list and paints the areas
 * where it differs from the frame painted before. Planning fills two lists in step: ops say how to
 * paint, entries give the damage tracking an id, a digest and a pixel box. PaintDamage turns the
 * entries into areas, and FramePainter paints each one from the topmost op that hides everything
 * below it. The damage record and the pixel count in State() last from frame to frame; the plan is
 * built anew each time.
 */
#include "engine/ui/UIRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Framebuffer.h"
#include "engine/render/Painter.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/WorldRenderPass.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PaintDamage.h"
#include "engine/ui/UILayout.h"

namespace engine {

namespace {

std::uint32_t Scale255(float k) {
    if (!(k > 0)) return 0;
    return static_cast<std::uint32_t>(std::lround(std::min(k, 1.0f) * 255.0f));
}

// Rounded a * b / 255 without a division, for inputs of 0 to 255: 255 and 128 give 128, 128 and
// 128 give 64.
inline std::uint8_t Mul(std::uint32_t a, std::uint32_t b) {
    std::uint32_t x = a * b + 128;
    return static_cast<std::uint8_t>((x + (x >> 8)) >> 8);
}

// The first pixel whose centre is at or beyond x: 2.5 gives 2, 2.6 gives 3. Using it for both ends
// of a clip makes touching rectangles meet without a gap or a shared pixel. The clamp comes before
// the cast because converting a value outside int's range is undefined.
int FirstPixel(float x) {
    if (std::isnan(x)) return 0;
    return static_cast<int>(std::ceil(std::clamp(static_cast<double>(x), -1e9, 1e9) - 0.5));
}

// The pixel that holds x, rounding down below zero too: -0.2 gives -1, where a plain cast would
// give 0.
int FloorPixel(float x) {
    if (std::isnan(x)) return 0;
    return static_cast<int>(std::floor(std::clamp(static_cast<double>(x), -1e9, 1e9)));
}

// Boxes that do not meet come out with their ends crossed; Empty is the test for that.
PaintClip Intersect(const PaintClip& a, const PaintClip& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}
// x1 and y1 lie one past the last pixel, so equal ends already mean nothing to paint.
bool Empty(const PaintClip& r) { return r.x0 >= r.x1 || r.y0 >= r.y1; }

// One thing a frame paints: a world renderer's drawing or a canvas graphic.
struct PaintOp {
    int world = -1;  // index of the world renderer's drawing
    std::size_t itemIndex = 0;
    const CanvasItem* item = nullptr;  // set once the plan's item list is complete
    PaintClip clip{};                  // canvas graphics: the masks' clip
    std::uint32_t tint[4]{};
};

// A canvas graphic's entry: what decides its pixels, and the pixels it can touch.
bool CanvasEntry(const CanvasItem& item, const PaintClip& screen, PaintOp& op, PaintDamage::Entry& entry) {
    Graphic& g = *item.graphic;
    const VertexHelper& mesh = g.mesh();
    // Returning false keeps the graphic out of both ops and entries, so the lists stay in step.
    if (mesh.currentIndexCount() == 0) return false;
    const ScreenMapping m = g.screenMapping();
    if (!m.valid) return false;
    const Color tint = g.tintColor();
    op.tint[0] = Scale255(tint.r), op.tint[1] = Scale255(tint.g), op.tint[2] = Scale255(tint.b);
    op.tint[3] = Scale255(tint.a * item.alpha);
    // Tested after rounding: an alpha of 0.001 becomes 0 and the graphic is left out.
    if (op.tint[3] == 0) return false;
    op.clip = screen;
    if (item.clipped) {
        op.clip =
            Intersect(op.clip, {FirstPixel(item.clip.x), FirstPixel(item.clip.y),
                                FirstPixel(item.clip.x + item.clip.width), FirstPixel(item.clip.y + item.clip.height)});
    }
    // The box around the mesh's four corners on the screen (a turned element's too).
    const Rect b = g.meshBounds();
    const Vector2 corners[] = {m.ToScreen(b.min()), m.ToScreen(b.max()), m.ToScreen({b.xMin(), b.yMax()}),
                               m.ToScreen({b.xMax(), b.yMin()})};
    Vector2 lo = corners[0], hi = corners[0];
    for (const Vector2& c : corners) lo = Vector2::Min(lo, c), hi = Vector2::Max(hi, c);
    entry.id = g.GetInstanceID();
    // One pixel of margin on each side: 10.3 to 20.7 becomes 9 to 22, the end excluded. A box too
    // wide costs a little painting, while one too narrow would leave old pixels standing.
    entry.bounds =
        Intersect(op.clip, {FloorPixel(lo.x) - 1, FloorPixel(lo.y) - 1, FloorPixel(hi.x) + 2, FloorPixel(hi.y) + 2});
    const Texture2D* texture = g.mainTexture();
    // Holds what decides the graphic's pixels. A property that affects drawing must be added here
    // and to the mix calls below, or a change in it alone would leave the digest equal and the
    // screen stale.
    struct {
        std::int64_t rebuilds, texture, textureVersion;
        float origin[2], xAxis[2], yAxis[2];
        std::uint32_t tint[4];
        PaintClip clip;
        std::int32_t blend;
    } key{};
    key.rebuilds = g.rebuildCount();
    key.texture = texture ? texture->GetInstanceID() : 0;
    // Lets new content in the same texture count as a change although its id stays the same.
    key.textureVersion = texture ? texture->applyCount() : 0;
    key.origin[0] = m.origin.x, key.origin[1] = m.origin.y;
    key.xAxis[0] = m.xAxis.x, key.xAxis[1] = m.xAxis.y, key.yAxis[0] = m.yAxis.x, key.yAxis[1] = m.yAxis.y;
    std::memcpy(key.tint, op.tint, sizeof key.tint);
    key.clip = op.clip;
    key.blend = static_cast<std::int32_t>(g.paintBlend());
    // The fields are laid out without gaps but for the tail: hash them one by one.
    std::uint64_t h = 1469598103934665603ull;
    // Each byte is xored in and the result multiplied, so the order of the fields matters as well
    // as their values.
    auto mix = [&h](const void* p, std::size_t n) {
        const auto* bytes = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    };
    mix(&key.rebuilds, sizeof key.rebuilds), mix(&key.texture, sizeof key.texture);
    mix(&key.textureVersion, sizeof key.textureVersion), mix(key.origin, sizeof key.origin);
    mix(key.xAxis, sizeof key.xAxis), mix(key.yAxis, sizeof key.yAxis), mix(key.tint, sizeof key.tint),
        mix(&key.clip, sizeof key.clip), mix(&key.blend, sizeof key.blend);
    entry.digest = h;
    return true;
}

// Moves the mesh to screen pixels and multiplies the tint into its colours. The buffer is refilled
// on each call but keeps its capacity; what it held before is lost.
void CanvasVertices(const PaintOp& op, std::vector<PaintVertex>& out) {
    Graphic& g = *op.item->graphic;
    const ScreenMapping m = g.screenMapping();
    out.clear();
    out.reserve(g.mesh().vertices().size());
    for (const UIVertex& v : g.mesh().vertices()) {
        const Vector2 p = m.ToScreen({v.position.x, v.position.y});
        out.push_back({p.x, p.y,
                       Color32(Mul(v.color.r, op.tint[0]), Mul(v.color.g, op.tint[1]), Mul(v.color.b, op.tint[2]),
                               Mul(v.color.a, op.tint[3])),
                       v.uv0.x, v.uv0.y});
    }
}

// Everything a frame paints, in order, and what the damage tracking compares.
struct FramePlan {
    std::vector<CanvasItem> items;
    std::vector<WorldRenderPass::Drawing> drawings;
    std::vector<PaintOp> ops;
    std::vector<PaintDamage::Entry> entries;
};

enum class CanvasLayer { All, SeenThroughCamera, Overlay };

void PlanCanvases(FramePlan& plan, CanvasLayer layer, const PaintClip& screen) {
    // Plan calls this twice on one plan, so the loop below must start at the items this call
    // added.
    const std::size_t first = plan.items.size();
    for (Canvas* canvas : UILayout::SortingRoots()) {
        // A canvas without an event camera counts as an overlay.
        const bool overlay = canvas->eventCamera() == nullptr;
        if ((layer == CanvasLayer::Overlay && !overlay) || (layer == CanvasLayer::SeenThroughCamera && overlay))
            continue;
        UILayout::CollectItems(*canvas, plan.items);
    }
    for (std::size_t i = first; i < plan.items.size(); ++i) {
        PaintOp op;
        PaintDamage::Entry entry;
        if (!CanvasEntry(plan.items[i], screen, op, entry)) continue;
        // An index, not a pointer: the items may still grow in a later call, which can move them
        // in memory.
        op.itemIndex = i;
        // Pushed together, so ops[i] and entries[i] describe the same thing; FramePainter relies
        // on it.
        plan.ops.push_back(op);
        plan.entries.push_back(entry);
    }
}

void PlanWorld(FramePlan& plan, const Camera* cam, Framebuffer& target, int minQueue, int maxQueue) {
    if (!cam) return;
    for (const WorldRenderPass::Item& item : WorldRenderPass::Collect(*cam, minQueue, maxQueue)) {
        WorldRenderPass::Drawing d;
        if (!WorldRenderPass::Prepare(*cam, *item.renderer, target, d)) continue;
        // Digest and bounds are read here because the next line moves d away.
        plan.entries.push_back({item.renderer->GetInstanceID(), d.digest, d.bounds});
        plan.drawings.push_back(std::move(d));
        plan.ops.push_back(PaintOp{});
        // An index again, since the drawings vector is still growing. A value of 0 or more also
        // marks the op as a world drawing.
        plan.ops.back().world = static_cast<int>(plan.drawings.size() - 1);
    }
}

// Canvases seen through a camera paint in the transparent queue among the world renderers:
// renderers of a later queue go over them. Overlays go over everything.
void Plan(FramePlan& plan, Framebuffer& target, const PaintClip& screen) {
    // The four calls below stand in painting order; the second world range starts one queue above
    // the end of the first, so no queue is taken twice.
    Camera* cam = Camera::main();
    PlanWorld(plan, cam, target, WorldRenderPass::ALL_QUEUES_FROM, WorldRenderPass::TRANSPARENT_QUEUE);
    PlanCanvases(plan, CanvasLayer::SeenThroughCamera, screen);
    PlanWorld(plan, cam, target, WorldRenderPass::TRANSPARENT_QUEUE + 1, WorldRenderPass::ALL_QUEUES_TO);
    PlanCanvases(plan, CanvasLayer::Overlay, screen);
    // The item list is complete now, so its addresses hold while the plan lives.
    for (PaintOp& op : plan.ops)
        if (op.world < 0) op.item = &plan.items[op.itemIndex];
}

// Paints a finished plan. It keeps references to target and plan, so both must outlive it and the
// plan must not change meanwhile.
class FramePainter {
public:
    FramePainter(Framebuffer& target, const FramePlan& plan) : target_(target), painter_(target), plan_(plan) {}

    // Everything that shows inside `area`, painted from the last op that covers it with opaque
    // pixels (or from a clear when none does).
    void PaintArea(const PaintClip& area, Color32 clear) {
        std::size_t from = 0;
        bool covered = false;
        // Searches from the top down and stops at the first op that hides the whole area. If op 6
        // of 10 does, painting starts at 6 and the clear is skipped; if none does, from stays 0.
        for (std::size_t i = plan_.ops.size(); i-- > 0 && !covered;) {
            if (!Touches(i, area)) continue;
            covered = Covers(i, area);
            if (covered) from = i;
        }
        if (!covered) target_.FillRect(area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0, clear);
        // Ops may reach beyond the area. Without the scissor a translucent one would blend a
        // second time over pixels that are already right.
        painter_.SetScissor(area);
        for (std::size_t i = from; i < plan_.ops.size(); ++i)
            if (Touches(i, area)) Paint(i);
        painter_.ResetScissor();
    }

    // Every op over what the target holds, no scissor.
    void PaintAll() {
        for (std::size_t i = 0; i < plan_.ops.size(); ++i) Paint(i);
    }

private:
    bool Touches(std::size_t i, const PaintClip& area) const {
        return !Empty(Intersect(plan_.entries[i].bounds, area));
    }

    // Null means the op is a canvas graphic; callers branch on that.
    const WorldRenderPass::Drawing* World(std::size_t i) const {
        const int slot = plan_.ops[i].world;
        return slot >= 0 ? &plan_.drawings[static_cast<std::size_t>(slot)] : nullptr;
    }

    // Must answer true only when nothing below can show through, because the ops below are then
    // skipped. A false answer just costs extra painting.
    bool Covers(std::size_t i, const PaintClip& area) {
        const PaintOp& op = plan_.ops[i];
        if (const auto* d = World(i))
            return d->blend == PaintBlend::Normal &&
                   painter_.CoversOpaque(d->vertices.data(), d->vertices.size(), d->indices.data(), d->indices.size(),
                                         d->texture.get(), painter_.FullClip(), area);
        const VertexHelper& mesh = op.item->graphic->mesh();
        // Only a single quad is examined; text or other larger meshes count as not covering.
        if (mesh.vertices().size() != 4 || mesh.indices().size() != 6) return false;
        // Other blend modes may let what lies below into the result.
        if (op.item->graphic->paintBlend() != PaintBlend::Normal) return false;
        CanvasVertices(op, scratch_);
        return painter_.CoversOpaque(scratch_.data(), scratch_.size(), mesh.indices().data(), mesh.indices().size(),
                                     op.item->graphic->mainTexture(), op.clip, area);
    }

    void Paint(std::size_t i) {
        const PaintOp& op = plan_.ops[i];
        if (const auto* d = World(i)) {
            WorldRenderPass::Paint(painter_, *d);
            return;
        }
        const VertexHelper& mesh = op.item->graphic->mesh();
        // Built again here because scratch_ may hold another op's vertices, left by Covers or an
        // earlier Paint.
        CanvasVertices(op, scratch_);
        painter_.DrawTriangles(scratch_.data(), scratch_.size(), mesh.indices().data(), mesh.indices().size(),
                               op.item->graphic->mainTexture(), op.clip, op.item->graphic->paintBlend());
    }

    Framebuffer& target_;
    Painter painter_;
    const FramePlan& plan_;
    std::vector<PaintVertex> scratch_;
};

struct RendererState {
    PaintDamage damage;
    std::uint64_t repainted = 0;
};

// One state for the whole process, shared by the calls to PaintFrame.
RendererState& State() {
    static RendererState state;
    return state;
}

// Red takes the lowest byte: (1, 2, 3, 255) gives 0xFF030201. Alpha is made unsigned before the
// shift, as 255 << 24 does not fit a signed int.
std::uint32_t Packed(Color32 c) { return c.r | (c.g << 8) | (c.b << 16) | (static_cast<std::uint32_t>(c.a) << 24); }

}  // namespace

int UIRenderer::Attach() {
    // The earlier record is dropped so that the first frame after attaching does not rely on it.
    State().damage.Invalidate();
    return Engine::AddFrameCallback(FramePhase::Render, [] { PaintFrame(Framebuffer::ScreenBuffer()); });
}

Color32 UIRenderer::ClearColor() {
    Camera* cam = Camera::main();
    // The camera's own alpha is not used; the clear is opaque in either case.
    if (!cam) return Color32(0, 0, 0, 255);
    const Color c = cam->backgroundColor;
    return Color32(static_cast<std::uint8_t>(Scale255(c.r)), static_cast<std::uint8_t>(Scale255(c.g)),
                   static_cast<std::uint8_t>(Scale255(c.b)), 255);
}

void UIRenderer::PaintFrame(Framebuffer& target) {
    // Comes first because planning reads the positions and meshes this pass brings up to date.
    UILayout::Update();
    const PaintClip screen{0, 0, target.width(), target.height()};
    FramePlan plan;
    Plan(plan, target, screen);
    const Color32 clear = ClearColor();
    RendererState& state = State();
    // The second argument describes the target itself, so another framebuffer, a new size, a new
    // clear colour or writes by others can be told apart from an unchanged frame.
    const std::vector<PaintClip> areas = state.damage.Update(
        plan.entries, {target.serial(), target.changeCount(), target.width(), target.height(), Packed(clear)});
    state.repainted = 0;
    FramePainter painter(target, plan);
    for (const PaintClip& area : areas) {
        painter.PaintArea(area, clear);
        // Both sides are widened before multiplying, so the product is formed in 64 bits.
        state.repainted +=
            static_cast<std::uint64_t>(area.x1 - area.x0) * static_cast<std::uint64_t>(area.y1 - area.y0);
    }
    // Read after painting, since painting changes the target too; an earlier count would make this
    // frame's own writes look like someone else's.
    state.damage.Painted(target.changeCount());
}

void UIRenderer::RepaintFrame(Framebuffer& target) {
    UILayout::Update();
    const PaintClip screen{0, 0, target.width(), target.height()};
    FramePlan plan;
    Plan(plan, target, screen);
    FramePainter painter(target, plan);
    // One area the size of the target takes the place of the damage areas; a target without pixels
    // is left alone.
    if (!Empty(screen)) painter.PaintArea(screen, ClearColor());
}

// Runs no layout pass, so the canvases appear where the last UILayout::Update put them.
void UIRenderer::PaintCanvases(Framebuffer& target) {
    const PaintClip screen{0, 0, target.width(), target.height()};
    FramePlan plan;
    PlanCanvases(plan, CanvasLayer::All, screen);
    // No world drawings are planned here, so each op has an item to point at.
    for (PaintOp& op : plan.ops) op.item = &plan.items[op.itemIndex];
    FramePainter painter(target, plan);
    painter.PaintAll();
}

std::uint64_t UIRenderer::lastRepaintedPixels() { return State().repainted; }

}  // namespace engine
