#pragma once
// engine::Graphic: the base of everything an interface canvas paints (Text, Image). A graphic
// builds its mesh in its own local units (relative to its pivot) only when marked dirty: a
// changed colour, text, sprite or rectangle marks it, and the next mesh() call rebuilds it:
// OnPopulateMesh fills the VertexHelper, then every active mesh modifier (IMeshModifier) on the
// same object gets it in component order. The painter and the raycaster read mesh() and the
// screen mapping the layout pass set up. The tint that selectables apply (CrossFadeColor)
// multiplies the colours at painting; it does not rebuild the mesh.
// Template fields: "color" ([r, g, b, a] in 0..1), "raycastTarget", "maskable".
#include <cmath>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Rect.h"
#include "engine/ui/VertexHelper.h"

namespace engine {

class Canvas;
class RectTransform;
class Texture2D;
enum class PaintBlend;

// screen = origin + local.x * xAxis + local.y * yAxis: the element's placement as it reaches the
// screen, turned when the element or a parent is rotated. `scale` is the length of each axis in
// pixels, negative where the element is mirrored.
struct ScreenMapping {
    Vector2 origin{};
    Vector2 scale{1, 1};
    Vector2 xAxis{1, 0};
    Vector2 yAxis{0, 1};
    bool valid = false;
    Vector2 ToScreen(Vector2 local) const {
        return {origin.x + local.x * xAxis.x + local.y * yAxis.x, origin.y + local.x * xAxis.y + local.y * yAxis.y};
    }
    // The local point of a screen point; false when the axes are degenerate.
    bool ToLocal(Vector2 screen, Vector2& local) const {
        const float det = xAxis.x * yAxis.y - xAxis.y * yAxis.x;
        if (det == 0 || !std::isfinite(det)) return false;
        const Vector2 d = screen - origin;
        local = {(d.x * yAxis.y - d.y * yAxis.x) / det, (xAxis.x * d.y - xAxis.y * d.x) / det};
        return true;
    }
    // Whether the axes keep their plain directions (no turn), as older layouts assumed.
    bool Axial() const { return xAxis.y == 0 && yAxis.x == 0; }
};

class Graphic : public Component {
    ENGINE_TYPE(Graphic, Component)
public:
    Color color() const { return color_; }
    void SetColor(Color c);
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool v) { raycastTarget_ = v; }
    bool maskable() const { return maskable_; }
    void SetMaskable(bool v) { maskable_ = v; }

    // The texture the mesh's uvs refer to; null paints the vertex colours alone.
    virtual const Texture2D* mainTexture() const { return nullptr; }
    // How the mesh meets what is under it (normal unless the graphic says otherwise).
    virtual PaintBlend paintBlend() const;

    RectTransform* rectTransform() const;
    Canvas* canvas() const;
    // The element's rectangle in its local units, from the layout.
    Rect rect() const;
    // Screen placement of the local units, through the canvas.
    ScreenMapping screenMapping() const;
    // The element's rectangle on the screen, in pixels.
    Rect screenRect() const;

    void SetVerticesDirty();
    void SetLayoutDirty();
    void SetAllDirty();
    bool IsVerticesDirty() const { return dirty_; }
    // The mesh, rebuilt first when dirty.
    const VertexHelper& mesh();
    void Rebuild();
    // How many times the mesh was built (tests check that clean graphics are not rebuilt).
    int rebuildCount() const { return rebuildCount_; }
    // The extent of the mesh's vertices in local units as last built (empty for no vertices).
    const Rect& meshBounds() const { return meshBounds_; }

    // Selectable tint, applied at once (duration and timescale are accepted for compatibility;
    // an instant change keeps painting independent of frame timing).
    void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha);
    Color tintColor() const { return tint_; }

    // Whether a screen point falls on this graphic (its screen rectangle).
    virtual bool Raycast(Vector2 screenPoint) const;

    // Layout pass: the rectangle or the screen density changed since the last build.
    virtual void OnLayoutResolved(const Rect& localRect, float pixelsPerUnit);

    void OnEnable() override;
    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;

protected:
    virtual void OnPopulateMesh(VertexHelper& vh);
    Color32 vertexColor() const;
    // The pixels per local unit the layout last reported (texts rasterise at that density).
    float pixelsPerUnit() const { return pixelsPerUnit_; }

private:
    void RunModifiers();
    void MeasureMesh();

    Color color_ = Color::white();
    Color tint_ = Color::white();
    bool raycastTarget_ = true;
    bool maskable_ = true;
    bool dirty_ = true;
    int rebuildCount_ = 0;
    Rect builtRect_{};
    Rect meshBounds_{};
    float pixelsPerUnit_ = 1;
    VertexHelper mesh_;
};

}  // namespace engine
