/*
 * Recolours a finished text mesh by height. ModifyMesh copies out the vertices, finds the lowest
 * and highest y, turns each vertex's y into a fraction of that height and asks GradientColor for
 * its colour. The result replaces the vertex colour, alpha included, so whatever colour the mesh
 * had before is lost.
 */
#include "ui/TextGradient.h"

#include <algorithm>
#include <vector>

#include "engine/ui/UIVertex.h"
#include "engine/ui/VertexHelper.h"

namespace {

// Per channel a + (b - a) * u with u clamped to 0..1, truncated to an integer.
engine::Color32 Lerp(engine::Color32 a, engine::Color32 b, float u) {
    u = std::clamp(u, 0.0f, 1.0f);
    auto channel = [u](std::uint8_t from, std::uint8_t to) {
        return static_cast<std::uint8_t>(from + (to - from) * u);
    };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a)};
}

// Anything but an array of four gives the whole fallback. Channels are clamped before the
// narrowing cast, so 300 is read as 255 and -5 as 0 instead of wrapping round.
engine::Color32 ColorFromValue(const engine::Value* v, engine::Color32 fallback) {
    if (!v || !v->IsArray() || v->Size() != 4) return fallback;
    auto channel = [&](std::size_t i, std::uint8_t old) {
        return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v->At(i).AsInt(old), 0, 255));
    };
    return {channel(0, fallback.r), channel(1, fallback.g), channel(2, fallback.b), channel(3, fallback.a)};
}

engine::Value ColorToValue(engine::Color32 c) {
    engine::Value v = engine::Value::MakeArray();
    for (int channel : {c.r, c.g, c.b, c.a}) v.Push(channel);
    return v;
}

}  // namespace

// A center of exactly 0 or 1 gives one flat colour at every height, which also keeps 1 - center
// from being a zero divisor below. For black to white with center 0.25, the mix is 127, and t =
// 0.5 lies a third of the way from there to white: 127 + 128 / 3, cut to 169.
engine::Color32 TextGradient::GradientColor(float t) const {
    if (center == 0) return bottomColor;
    if (center == 1) return topColor;
    const engine::Color32 mid = Lerp(bottomColor, topColor, 0.5f);
    if (t < center) return Lerp(bottomColor, mid, t / center);
    return Lerp(mid, topColor, (t - center) / (1 - center));
}

void TextGradient::ModifyMesh(engine::VertexHelper& vh) {
    if (!isActiveAndEnabled() || vh.currentVertCount() == 0) return;
    std::vector<engine::UIVertex> vertices(vh.currentVertCount());
    for (int i = 0; i < vh.currentVertCount(); ++i) vh.PopulateUIVertex(vertices[i], i);
    // Both ends start at vertex 0, so a later vertex can pass only one of them. The full range
    // must be known before the first colour is set, hence the separate loops.
    float highest = vertices[0].position.y, lowest = vertices[0].position.y;
    for (std::size_t i = 1; i < vertices.size(); ++i) {
        const float y = vertices[i].position.y;
        if (y > highest) {
            highest = y;
        } else if (y < lowest) {
            lowest = y;
        }
    }
    // A mesh without height (a line of spaces) would divide zero by zero: it gets the bottom
    // end of the gradient instead of colours made from NaN.
    const float height = highest - lowest;
    for (int i = 0; i < vh.currentVertCount(); ++i) {
        // With y from -10 to 30, a vertex at y = 0 gets t = 0.25.
        const float t = height > 0 ? (vertices[i].position.y - lowest) / height : 0;
        vertices[i].color = GradientColor(t);
        vh.SetUIVertex(vertices[i], i);
    }
}

void TextGradient::Serialize(engine::Value& fields) const {
    fields.Set("topColor", ColorToValue(topColor));
    fields.Set("bottomColor", ColorToValue(bottomColor));
    fields.Set("center", center);
}

void TextGradient::Deserialize(const engine::Value& fields) {
    topColor = ColorFromValue(fields.Find("topColor"), topColor);
    bottomColor = ColorFromValue(fields.Find("bottomColor"), bottomColor);
    center = static_cast<float>(fields.GetFloat("center", center));
}
