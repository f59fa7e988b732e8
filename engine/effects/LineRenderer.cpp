/*
 * Keeps a bounded list of points and turns it into a mesh of separate quads each time RenderMesh
 * is called. RenderMesh brings the points into the object's space, measures how far along the line
 * each one lies, and asks WidthAt and ColorAt for the values at those fractions. The one mesh
 * object is refilled on each build, so a returned pointer shows the latest build and not a
 * snapshot.
 */
#include "engine/effects/LineRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"

namespace engine {

namespace {
constexpr int MAX_POSITIONS = 65536;
}

void LineRenderer::SetPositionCount(int count) {
    // A negative count empties the line.
    positions_.resize(static_cast<std::size_t>(std::clamp(count, 0, MAX_POSITIONS)));
}

Vector3 LineRenderer::GetPosition(int index) const {
    // An index outside the list reads as the origin; SetPosition ignores such an index.
    return index >= 0 && index < positionCount() ? positions_[static_cast<std::size_t>(index)] : Vector3();
}

void LineRenderer::SetPosition(int index, Vector3 position) {
    if (index >= 0 && index < positionCount()) positions_[static_cast<std::size_t>(index)] = position;
}

void LineRenderer::SetPositions(std::vector<Vector3> positions) {
    if (positions.size() > static_cast<std::size_t>(MAX_POSITIONS)) positions.resize(MAX_POSITIONS);
    positions_ = std::move(positions);
}

float LineRenderer::WidthAt(float f) const {
    const float w = startWidth + (endWidth - startWidth) * f;
    // The curve multiplies the start-to-end width: widths 1 and 3 give 2 halfway, and a curve
    // value of 0.5 there makes it 1.
    return widthCurve.length() > 0 ? w * widthCurve.Evaluate(f) : w;
}

Color LineRenderer::ColorAt(float f) const {
    if (!colorGradient.keys().empty()) return colorGradient.Evaluate(f);
    return Color(startColor.r + (endColor.r - startColor.r) * f, startColor.g + (endColor.g - startColor.g) * f,
                 startColor.b + (endColor.b - startColor.b) * f, startColor.a + (endColor.a - startColor.a) * f);
}

const Mesh* LineRenderer::RenderMesh() const {
    if (positions_.size() < 2) return nullptr;
    Mesh& m = *mesh_;
    m.vertices.clear();
    m.uv.clear();
    m.colors.clear();
    m.triangles.clear();
    // A copy, since the conversion to local space and the closing point must not alter the stored
    // positions.
    std::vector<Vector3> points = positions_;
    if (useWorldSpace)
        if (const Transform* t = transform()) {
            const Matrix4x4 toLocal = t->worldToLocalMatrix();
            for (Vector3& p : points) p = toLocal.MultiplyPoint3x4(p);
        }
    // Added before measuring, so the closing segment counts towards the length.
    if (loop) points.push_back(points.front());
    // Fractions of the length at each point, for width and colour.
    std::vector<float> at(points.size(), 0);
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Vector3 d = points[i] - points[i - 1];
        at[i] = at[i - 1] + std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    }
    const float total = at.back();
    // Points (0, 0), (3, 0) and (3, 1) lie at 0, 3 and 4, which become 0, 0.75 and 1. A line of
    // zero length gets 0 throughout.
    for (float& f : at) f = total > 0 ? f / total : 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const Vector3 a = points[i], b = points[i + 1];
        float dx = b.x - a.x, dy = b.y - a.y;
        const float len = std::sqrt(dx * dx + dy * dy);
        // A segment running purely along z has no direction in the XY plane and is skipped.
        if (len <= 0) continue;
        dx /= len;
        dy /= len;
        // The direction turned a quarter to the left: a segment along +x widens along y.
        const Vector3 across(-dy, dx, 0);
        const float wa = WidthAt(at[i]) / 2, wb = WidthAt(at[i + 1]) / 2;
        const int base = static_cast<int>(m.vertices.size());
        // Corners go around the quad, and the uv and colour lists below follow the same order.
        m.vertices.insert(m.vertices.end(), {a - across * wa, b - across * wb, b + across * wb, a + across * wa});
        m.uv.insert(m.uv.end(), {Vector2(at[i], 0), Vector2(at[i + 1], 0), Vector2(at[i + 1], 1), Vector2(at[i], 1)});
        const Color ca = ColorAt(at[i]), cb = ColorAt(at[i + 1]);
        m.colors.insert(m.colors.end(), {ca, cb, cb, ca});
        // The second quad has base 4 and uses 4, 5, 6 and 4, 6, 7.
        for (int k : {0, 1, 2, 0, 2, 3}) m.triangles.push_back(base + k);
    }
    return m.triangles.empty() ? nullptr : mesh_.get();
}

void LineRenderer::Serialize(Value& fields) const {
    Renderer::Serialize(fields);
    Value list = Value::MakeArray();
    for (const Vector3& p : positions_) list.Push(p);
    fields.Set("positions", std::move(list));
    fields.Set("startWidth", startWidth);
    fields.Set("endWidth", endWidth);
    fields.Set("startColor", startColor);
    fields.Set("endColor", endColor);
    fields.Set("loop", loop);
    fields.Set("useWorldSpace", useWorldSpace);
}

void LineRenderer::Deserialize(const Value& fields) {
    Renderer::Deserialize(fields);
    if (const Value* list = fields.Find("positions"); list && list->IsArray()) {
        // A given list replaces the old points as a whole; without one they stay.
        std::vector<Vector3> points;
        for (std::size_t i = 0; i < list->Size() && i < static_cast<std::size_t>(MAX_POSITIONS); ++i)
            points.push_back(list->At(i).AsVector3());
        positions_ = std::move(points);
    }
    startWidth = static_cast<float>(fields.GetFloat("startWidth", startWidth));
    endWidth = static_cast<float>(fields.GetFloat("endWidth", endWidth));
    startColor = fields.Get("startColor").AsColor(startColor);
    endColor = fields.Get("endColor").AsColor(endColor);
    loop = fields.GetBool("loop", loop);
    useWorldSpace = fields.GetBool("useWorldSpace", useWorldSpace);
}

}  // namespace engine
