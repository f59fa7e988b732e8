/*
 * Puts painted, shifted copies of a graphic's mesh in front of its own vertices in the stream, so
 * that they are drawn first and lie beneath it. ModifyMesh takes the triangle stream out of the
 * helper, lets ApplyShadow rewrite and extend it, and puts the result back. Outline runs the same
 * step four times, each on the originals left by the pass before.
 */
#include "engine/ui/Shadow.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/FieldIO.h"
#include "engine/ui/VertexHelper.h"

namespace engine {

namespace {
constexpr float MAX_DISTANCE = 600;
// Each axis is limited on its own, and a value that is not finite becomes 0.
Vector2 ClampDistance(Vector2 d) {
    auto f = [](float v) { return std::isfinite(v) ? std::clamp(v, -MAX_DISTANCE, MAX_DISTANCE) : 0.0f; };
    return {f(d.x), f(d.y)};
}
}  // namespace

void Shadow::SetEffectColor(Color c) {
    effectColor_ = c;
    MarkGraphicDirty();
}
void Shadow::SetEffectDistance(Vector2 d) {
    effectDistance_ = ClampDistance(d);
    MarkGraphicDirty();
}
void Shadow::SetUseGraphicAlpha(bool v) {
    useGraphicAlpha_ = v;
    MarkGraphicDirty();
}

void Shadow::ApplyShadow(std::vector<UIVertex>& verts, std::size_t start, std::size_t end, float x, float y) const {
    const Color32 shadow = uifields::ToColor32(effectColor_);
    for (std::size_t i = start; i < end; ++i) {
        // Taken by value because push_back may move the vector's storage. The caller fixes end
        // beforehand, so the loop does not reach the copies it appends.
        UIVertex v = verts[i];
        verts.push_back(v);
        v.position.x += x;
        v.position.y += y;
        Color32 c = shadow;
        // verts[i] still holds the original here, so its alpha is the graphic's own: a shadow
        // alpha of 128 over a vertex alpha of 128 gives 64.
        if (useGraphicAlpha_) c.a = static_cast<std::uint8_t>((c.a * verts[i].color.a) / 255);
        v.color = c;
        verts[i] = v;
    }
}

void Shadow::ModifyMesh(VertexHelper& vh) {
    std::vector<UIVertex> verts;
    vh.GetUIVertexStream(verts);
    if (verts.empty() || verts.size() * 2 > MAX_VERTICES) return;
    ApplyShadow(verts, 0, verts.size(), effectDistance_.x, effectDistance_.y);
    vh.Clear();
    vh.AddUIVertexTriangleStream(verts);
}

void Outline::ModifyMesh(VertexHelper& vh) {
    std::vector<UIVertex> verts;
    vh.GetUIVertexStream(verts);
    // Five times the vertices: the original and its four copies.
    if (verts.empty() || verts.size() * 5 > MAX_VERTICES) return;
    const Vector2 d = effectDistance();
    const float dx[4] = {d.x, d.x, -d.x, -d.x};
    const float dy[4] = {d.y, -d.y, d.y, -d.y};
    std::size_t start = 0;
    for (int k = 0; k < 4; ++k) {
        // With 6 vertices the passes cover 0-6, 6-12, 12-18 and 18-24, and the originals end up
        // last at 24-30. Starting again from 0 would shadow the shadows.
        const std::size_t end = verts.size();
        ApplyShadow(verts, start, end, dx[k], dy[k]);
        start = end;
    }
    vh.Clear();
    vh.AddUIVertexTriangleStream(verts);
}

void Shadow::Serialize(Value& fields) const {
    fields.Set("effectColor", effectColor_);
    fields.Set("effectDistance", effectDistance_);
    fields.Set("useGraphicAlpha", useGraphicAlpha_);
}

void Shadow::Deserialize(const Value& fields) {
    effectColor_ = fields.Get("effectColor").AsColor(effectColor_);
    effectDistance_ = ClampDistance(fields.Get("effectDistance").AsVector2(effectDistance_));
    useGraphicAlpha_ = fields.GetBool("useGraphicAlpha", useGraphicAlpha_);
    uifields::ReportUnknownFields(*this, StaticTypeName(), fields);
}

void Outline::Deserialize(const Value& fields) {
    Shadow::Deserialize(fields);
    uifields::ReportUnknownFields(*this, StaticTypeName(), fields);
}

}  // namespace engine
