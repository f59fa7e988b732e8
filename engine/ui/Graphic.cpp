/*
 * Keeps the mesh of a drawable interface element and rebuilds it only when needed. Changes merely
 * set a dirty flag; the next call to mesh() does the work, taking the current rectangle, filling
 * the mesh, running the modifiers and measuring the result. OnLayoutResolved sets the same flag
 * when the rectangle or scale differs from the last build. Hit tests do not use the mesh but map
 * the element's rectangle to the screen.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/RectTransform.h"
#include "engine/render/Painter.h"
#include "engine/runtime/Debug.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FieldIO.h"
#include "engine/ui/IMeshModifier.h"
#include "engine/ui/UILayout.h"

namespace engine {

void Graphic::SetColor(Color c) {
    if (c == color_) return;
    color_ = c;
    SetVerticesDirty();
}

RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

Canvas* Graphic::canvas() const { return Canvas::Of(gameObject()); }

Rect Graphic::rect() const {
    RectTransform* rt = rectTransform();
    return rt ? UILayout::LocalRect(*rt) : Rect{};
}

ScreenMapping Graphic::screenMapping() const {
    Transform* t = transform();
    return t ? UILayout::MapToScreen(*t) : ScreenMapping{};
}

Rect Graphic::screenRect() const {
    const ScreenMapping m = screenMapping();
    if (!m.valid) return {};
    const Rect r = rect();
    // The box around the four corners (a turned element's corners all count).
    const Vector2 corners[] = {m.ToScreen(r.min()), m.ToScreen(r.max()), m.ToScreen({r.xMin(), r.yMax()}),
                               m.ToScreen({r.xMax(), r.yMin()})};
    Vector2 lo = corners[0], hi = corners[0];
    for (const Vector2& c : corners) lo = Vector2::Min(lo, c), hi = Vector2::Max(hi, c);
    return Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
}

void Graphic::SetVerticesDirty() { dirty_ = true; }
void Graphic::SetLayoutDirty() { dirty_ = true; }
void Graphic::SetAllDirty() { dirty_ = true; }

const VertexHelper& Graphic::mesh() {
    if (dirty_) Rebuild();
    return mesh_;
}

// The order matters: modifiers edit what OnPopulateMesh produced, and the bounds are measured last
// to include their changes. The flag is cleared at the end, so an exception that escapes leaves
// the mesh dirty, while a dirty mark set during the build is dropped.
void Graphic::Rebuild() {
    mesh_.Clear();
    builtRect_ = rect();
    OnPopulateMesh(mesh_);
    RunModifiers();
    MeasureMesh();
    dirty_ = false;
    ++rebuildCount_;
}

void Graphic::MeasureMesh() {
    const auto& vertices = mesh_.vertices();
    if (vertices.empty()) {
        meshBounds_ = Rect{};
        return;
    }
    // Starts from the first vertex, not zero, so a mesh spanning x 10 to 30 measures 20 wide
    // instead of 30.
    float x0 = vertices[0].position.x, y0 = vertices[0].position.y, x1 = x0, y1 = y0;
    for (const UIVertex& v : vertices) {
        x0 = std::min(x0, v.position.x), y0 = std::min(y0, v.position.y);
        x1 = std::max(x1, v.position.x), y1 = std::max(y1, v.position.y);
    }
    meshBounds_ = Rect(x0, y0, x1 - x0, y1 - y0);
}

void Graphic::RunModifiers() {
    GameObject* go = gameObject();
    if (!go) return;
    for (IMeshModifier* m : go->GetComponents<IMeshModifier>()) {
        auto* c = dynamic_cast<Component*>(m);
        // Disabled components are skipped. A modifier that throws a standard exception is logged
        // and the next one still runs, on whatever the failed one left in the mesh.
        if (c && !c->isActiveAndEnabled()) continue;
        try {
            m->ModifyMesh(mesh_);
        } catch (const std::exception& e) {
            Debug::LogException(std::string("mesh modifier failed: ") + e.what());
        }
    }
}

// Takes effect at once, ignoring the unnamed float and bool. Without useAlpha the old alpha stays:
// target (1, 0, 0, 0.5) over a tint of alpha 0.8 gives (1, 0, 0, 0.8).
void Graphic::CrossFadeColor(Color target, float, bool, bool useAlpha) {
    tint_ = useAlpha ? target : Color(target.r, target.g, target.b, tint_.a);
}

bool Graphic::Raycast(Vector2 screenPoint) const {
    const ScreenMapping m = screenMapping();
    if (!m.valid) return false;
    // The surrounding box is exact only for an unturned element. A 100 x 100 square turned by 45
    // degrees has a box about 141 wide whose corners lie outside it.
    if (m.Axial()) return screenRect().Contains(screenPoint);
    // A turned element: the point in the element's own rectangle.
    Vector2 local;
    return m.ToLocal(screenPoint, local) && rect().Contains(local);
}

void Graphic::OnLayoutResolved(const Rect& localRect, float pixelsPerUnit) {
    if (!(localRect == builtRect_) || pixelsPerUnit != pixelsPerUnit_) dirty_ = true;
    pixelsPerUnit_ = pixelsPerUnit;
}

void Graphic::OnEnable() { dirty_ = true; }

void Graphic::OnPopulateMesh(VertexHelper& vh) {
    const Rect r = rect();
    const Color32 c = vertexColor();
    vh.AddUIVertexQuad({UIVertex{{r.x, r.y, 0}, c, {0, 0}}, UIVertex{{r.x, r.y + r.height, 0}, c, {0, 1}},
                        UIVertex{{r.x + r.width, r.y + r.height, 0}, c, {1, 1}},
                        UIVertex{{r.x + r.width, r.y, 0}, c, {1, 0}}});
}

PaintBlend Graphic::paintBlend() const { return PaintBlend::Normal; }

Color32 Graphic::vertexColor() const { return uifields::ToColor32(color_); }

void Graphic::Serialize(Value& fields) const {
    fields.Set("color", Value(color_));
    fields.Set("raycastTarget", raycastTarget_);
    fields.Set("maskable", maskable_);
}

// Current values serve as fallbacks for absent fields. The colour is written directly, bypassing
// SetColor, so the dirty flag must be set here.
void Graphic::Deserialize(const Value& fields) {
    color_ = fields.Get("color").AsColor(color_);
    raycastTarget_ = fields.GetBool("raycastTarget", raycastTarget_);
    maskable_ = fields.GetBool("maskable", maskable_);
    dirty_ = true;
    uifields::ReportUnknownFields(*this, StaticTypeName(), fields);
}

}  // namespace engine
