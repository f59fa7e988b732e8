#include "engine/render/WorldRenderPass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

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

struct ScreenVertex {
    float x, y, z;
    Vector2 uv;
    Color color;
};

struct Paint {
    std::shared_ptr<Texture2D> texture;  // null: the tint alone
    Vector2 scale, offset;
    Color tint;
    ShaderBlend blend = ShaderBlend::Alpha;
};

float Length(Vector3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Nearest texel with the texture repeating in both directions, times the vertex colour.
Color32 Sample(const Paint& paint, Vector2 uv, const Color& vertex) {
    Color c(paint.tint.r * vertex.r, paint.tint.g * vertex.g, paint.tint.b * vertex.b, paint.tint.a * vertex.a);
    if (paint.texture && paint.texture->width() > 0 && paint.texture->height() > 0) {
        const float u = uv.x * paint.scale.x + paint.offset.x;
        const float v = uv.y * paint.scale.y + paint.offset.y;
        const int w = paint.texture->width(), h = paint.texture->height();
        int tx = static_cast<int>(std::floor((u - std::floor(u)) * w));
        int ty = static_cast<int>(std::floor((v - std::floor(v)) * h));
        Color32 t = paint.texture->GetPixel(std::clamp(tx, 0, w - 1), std::clamp(ty, 0, h - 1));
        c = Color(c.r * t.r / 255.0f, c.g * t.g / 255.0f, c.b * t.b / 255.0f, c.a * t.a / 255.0f);
    }
    return Color32(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
}

void Blend(Framebuffer& target, int x, int y, Color32 src, ShaderBlend mode) {
    if (mode == ShaderBlend::Opaque) {
        target.SetPixel(x, y, Color32(src.r, src.g, src.b, 255));
        return;
    }
    if (src.a == 0) return;
    if (mode == ShaderBlend::Additive) {
        const Color32 dst = target.GetPixel(x, y);
        auto add = [a = src.a](int s, int d) {
            return static_cast<std::uint8_t>(std::min(255, d + (s * a + 127) / 255));
        };
        target.SetPixel(x, y, Color32(add(src.r, dst.r), add(src.g, dst.g), add(src.b, dst.b), dst.a));
        return;
    }
    if (src.a == 255) {
        target.SetPixel(x, y, src);
        return;
    }
    Color32 dst = target.GetPixel(x, y);
    auto mix = [a = src.a](int s, int d) { return static_cast<std::uint8_t>((s * a + d * (255 - a) + 127) / 255); };
    target.SetPixel(x, y,
                    Color32(mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b),
                            static_cast<std::uint8_t>(src.a + dst.a * (255 - src.a) / 255)));
}

float EdgeFrom(const ScreenVertex& a, const ScreenVertex& b, float px, float py) {
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

// Worked out from the same end of the edge whichever way it runs, so the two triangles sharing
// an edge get exactly opposite values and no pixel centre falls between them.
float Edge(const ScreenVertex& a, const ScreenVertex& b, float px, float py) {
    const bool forward = a.x < b.x || (a.x == b.x && a.y <= b.y);
    return forward ? EdgeFrom(a, b, px, py) : -EdgeFrom(b, a, px, py);
}

// An edge owns the pixel centres lying exactly on it when it runs upwards, or leftwards along
// a row: of two triangles sharing the edge (same winding) exactly one owns it, so the diagonal
// of a translucent quad is not blended twice.
bool Covers(float e, const ScreenVertex& a, const ScreenVertex& b) {
    if (e != 0) return e > 0;
    const float dy = b.y - a.y;
    return dy > 0 || (dy == 0 && b.x < a.x);
}

// Pixels whose centres lie inside the triangle, uv interpolated affinely: the world has no
// rotation, so a mesh faces the camera and affine interpolation is exact.
void FillTriangle(Framebuffer& target, std::array<ScreenVertex, 3> v, const Paint& paint) {
    float area = Edge(v[0], v[1], v[2].x, v[2].y);
    if (area == 0 || !std::isfinite(area)) return;
    if (area < 0) {
        std::swap(v[1], v[2]);
        area = -area;
    }
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({v[0].x, v[1].x, v[2].x}))));
    const int x1 = std::min(target.width() - 1, static_cast<int>(std::ceil(std::max({v[0].x, v[1].x, v[2].x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({v[0].y, v[1].y, v[2].y}))));
    const int y1 = std::min(target.height() - 1, static_cast<int>(std::ceil(std::max({v[0].y, v[1].y, v[2].y}))));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float e0 = Edge(v[1], v[2], px, py), e1 = Edge(v[2], v[0], px, py), e2 = Edge(v[0], v[1], px, py);
            if (!Covers(e0, v[1], v[2]) || !Covers(e1, v[2], v[0]) || !Covers(e2, v[0], v[1])) continue;
            const float w0 = e0 / area, w1 = e1 / area, w2 = e2 / area;
            const Vector2 uv = v[0].uv * w0 + v[1].uv * w1 + v[2].uv * w2;
            const Color color(v[0].color.r * w0 + v[1].color.r * w1 + v[2].color.r * w2,
                              v[0].color.g * w0 + v[1].color.g * w1 + v[2].color.g * w2,
                              v[0].color.b * w0 + v[1].color.b * w1 + v[2].color.b * w2,
                              v[0].color.a * w0 + v[1].color.a * w1 + v[2].color.a * w2);
            Blend(target, x, y, Sample(paint, uv, color), paint.blend);
        }
    }
}

Paint PaintOf(const Renderer& renderer) {
    Paint paint{nullptr, {1, 1}, {0, 0}, renderer.RenderTint()};
    paint.texture = renderer.RenderTexture();
    if (const Material* m = renderer.sharedMaterial()) {
        paint.scale = m->mainTextureScale;
        paint.offset = m->mainTextureOffset;
        paint.tint = Color(paint.tint.r * m->color.r, paint.tint.g * m->color.g, paint.tint.b * m->color.b,
                           paint.tint.a * m->color.a);
        if (m->shader) paint.blend = m->shader->blend();
    }
    return paint;
}

void DrawRenderer(const Camera& camera, const Renderer& renderer, Framebuffer& target) {
    const Mesh* mesh = renderer.RenderMesh();
    Transform* t = renderer.transform();
    if (!mesh || !t) return;
    const Matrix4x4& toWorld = t->localToWorldMatrix();
    std::vector<ScreenVertex> screen;
    screen.reserve(mesh->vertices.size());
    for (std::size_t i = 0; i < mesh->vertices.size(); ++i) {
        Vector3 s = camera.WorldToScreenPoint(toWorld.MultiplyPoint3x4(mesh->vertices[i]));
        screen.push_back({s.x, s.y, s.z, i < mesh->uv.size() ? mesh->uv[i] : Vector2{},
                          i < mesh->colors.size() ? mesh->colors[i] : Color::white()});
    }
    const Paint paint = PaintOf(renderer);
    auto visible = [&](const ScreenVertex& sv) { return sv.z >= camera.nearClipPlane && sv.z <= camera.farClipPlane; };
    for (std::size_t i = 0; i + 2 < mesh->triangles.size(); i += 3) {
        std::array<ScreenVertex, 3> tri;
        bool ok = true;
        for (int k = 0; k < 3 && ok; ++k) {
            const int index = mesh->triangles[i + k];
            ok = index >= 0 && static_cast<std::size_t>(index) < screen.size() && visible(screen[index]);
            if (ok) tri[k] = screen[index];
        }
        if (ok) FillTriangle(target, tri, paint);
    }
}

}  // namespace

std::vector<WorldRenderPass::Item> WorldRenderPass::Collect(const Camera& camera, int minQueue, int maxQueue) {
    const Transform* eye = camera.transform();
    const Vector3 from = eye ? eye->position() : Vector3{};
    std::vector<Item> items;
    for (Renderer* r : Object::FindObjectsOfType<Renderer>()) {
        const int queue = r->RenderQueue();
        if (!r->enabled() || !r->RenderMesh() || queue < minQueue || queue > maxQueue) continue;
        if (!camera.Sees(r->gameObject()->layer())) continue;
        items.push_back({r, queue, Length(r->transform()->position() - from)});
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        return a.distance > b.distance;
    });
    return items;
}

void WorldRenderPass::Draw(const Camera& camera, Framebuffer& target, int minQueue, int maxQueue) {
    for (const Item& item : Collect(camera, minQueue, maxQueue)) DrawRenderer(camera, *item.renderer, target);
}

}  // namespace engine
