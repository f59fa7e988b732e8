#include "engine/render/WorldRenderPass.h"

#include <xxhash.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Framebuffer.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

float Length(Vector3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The added 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

struct Look {
    Vector2 scale{1, 1}, offset{0, 0};
    Color tint;
    PaintBlend blend = PaintBlend::Normal;
};

PaintBlend BlendOf(ShaderBlend b) {
    switch (b) {
        case ShaderBlend::Opaque: return PaintBlend::Opaque;
        case ShaderBlend::Additive: return PaintBlend::AddScaled;
        case ShaderBlend::Alpha: break;
    }
    return PaintBlend::Normal;
}

Look LookOf(const Renderer& renderer) {
    Look look{{1, 1}, {0, 0}, renderer.RenderTint()};
    if (const Material* m = renderer.sharedMaterial()) {
        look.scale = m->mainTextureScale;
        look.offset = m->mainTextureOffset;
        look.tint = Color(look.tint.r * m->color.r, look.tint.g * m->color.g, look.tint.b * m->color.b,
                          look.tint.a * m->color.a);
        if (m->shader) look.blend = BlendOf(m->shader->blend());
    }
    return look;
}

// The pixels a vertex set can touch: a pixel more than the vertices' extent on each side.
PaintClip BoundsOf(const std::vector<PaintVertex>& vertices, const std::vector<int>& indices) {
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (int i : indices) {
        const PaintVertex& v = vertices[static_cast<std::size_t>(i)];
        x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
    }
    auto pixel = [](float v) { return static_cast<int>(std::clamp(std::floor(v), -1e9f, 1e9f)); };
    if (!(x0 <= x1) || !(y0 <= y1)) return {};
    return {pixel(x0) - 1, pixel(y0) - 1, pixel(x1) + 2, pixel(y1) + 2};
}

}  // namespace

std::vector<WorldRenderPass::Item> WorldRenderPass::Collect(const Camera& camera, int minQueue, int maxQueue) {
    const Transform* eye = camera.transform();
    const Vector3 from = eye ? eye->position() : Vector3{};
    std::vector<Item> items;
    for (Renderer* r : Object::FindObjectsOfType<Renderer>()) {
        const int queue = r->RenderQueue();
        if (!r->enabled() || !(r->RenderMesh() || r->PaintsItself()) || queue < minQueue || queue > maxQueue) continue;
        if (!camera.Sees(r->gameObject()->layer())) continue;
        items.push_back({r, queue, Length(r->transform()->position() - from)});
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        return a.distance > b.distance;
    });
    return items;
}

bool WorldRenderPass::Prepare(const Camera& camera, Renderer& renderer, Framebuffer& target, Drawing& out) {
    out.vertices.clear();
    out.indices.clear();
    out.texture.reset();
    out.self = nullptr;
    out.camera = &camera;
    if (renderer.PaintsItself()) {
        // Asked what it would paint: its triangles' pixels and digest, nothing written.
        Painter recorder(target);
        recorder.StartRecording();
        renderer.Paint(camera, recorder);
        const PaintRecord record = recorder.StopRecording();
        out.self = &renderer;
        out.bounds = record.bounds;
        out.digest = record.digest;
        out.blend = PaintBlend::Additive;  // never taken as an opaque cover
        return record.bounds.x0 < record.bounds.x1;
    }
    const Mesh* mesh = renderer.RenderMesh();
    Transform* t = renderer.transform();
    if (!mesh || !t) return false;
    const Matrix4x4& toWorld = t->localToWorldMatrix();
    const Look look = LookOf(renderer);
    // Nothing shows through a transparent tint, except in opaque painting.
    if (look.blend != PaintBlend::Opaque && ToByte(look.tint.a) == 0) return false;
    out.blend = look.blend;
    std::vector<bool> visible(mesh->vertices.size());
    out.vertices.reserve(mesh->vertices.size());
    for (std::size_t i = 0; i < mesh->vertices.size(); ++i) {
        const Vector3 s = camera.WorldToScreenPoint(toWorld.MultiplyPoint3x4(mesh->vertices[i]));
        const Vector2 uv = i < mesh->uv.size() ? mesh->uv[i] : Vector2{};
        const Color c = i < mesh->colors.size() ? mesh->colors[i] : Color::white();
        const Color32 colour(ToByte(look.tint.r * c.r), ToByte(look.tint.g * c.g), ToByte(look.tint.b * c.b),
                             ToByte(look.tint.a * c.a));
        visible[i] = s.z >= camera.nearClipPlane && s.z <= camera.farClipPlane;
        out.vertices.push_back(
            {s.x, s.y, colour, uv.x * look.scale.x + look.offset.x, uv.y * look.scale.y + look.offset.y});
    }
    for (std::size_t i = 0; i + 2 < mesh->triangles.size(); i += 3) {
        bool ok = true;
        for (int k = 0; k < 3 && ok; ++k) {
            const int index = mesh->triangles[i + k];
            ok = index >= 0 && static_cast<std::size_t>(index) < visible.size() && visible[index];
        }
        if (ok) out.indices.insert(out.indices.end(), mesh->triangles.begin() + i, mesh->triangles.begin() + i + 3);
    }
    if (out.indices.empty()) return false;
    out.texture = renderer.RenderTexture();
    if (out.texture && (out.texture->width() == 0 || out.texture->height() == 0)) out.texture.reset();
    out.bounds = BoundsOf(out.vertices, out.indices);
    const std::int64_t texture[3] = {out.texture ? out.texture->GetInstanceID() : 0,
                                     out.texture ? out.texture->applyCount() : 0, static_cast<std::int64_t>(out.blend)};
    std::uint64_t digest = XXH3_64bits(out.vertices.data(), out.vertices.size() * sizeof(PaintVertex));
    digest = XXH3_64bits_withSeed(out.indices.data(), out.indices.size() * sizeof(int), digest);
    out.digest = XXH3_64bits_withSeed(texture, sizeof texture, digest);
    return true;
}

void WorldRenderPass::Paint(Painter& painter, const Drawing& drawing) {
    if (drawing.self) {
        drawing.self->Paint(*drawing.camera, painter);
        return;
    }
    painter.SetRepeat(true);
    painter.DrawTriangles(drawing.vertices.data(), drawing.vertices.size(), drawing.indices.data(),
                          drawing.indices.size(), drawing.texture.get(), painter.FullClip(), drawing.blend);
    painter.SetRepeat(false);
}

void WorldRenderPass::Draw(const Camera& camera, Framebuffer& target, int minQueue, int maxQueue) {
    Painter painter(target);
    Drawing drawing;
    for (const Item& item : Collect(camera, minQueue, maxQueue))
        if (Prepare(camera, *item.renderer, target, drawing)) Paint(painter, drawing);
}

}  // namespace engine
