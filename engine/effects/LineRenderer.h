#pragma once
// engine::LineRenderer: a strip through a list of points, drawn in the XY plane (for a camera that
// looks along z). The width runs from startWidth to endWidth along the line's length (times
// widthCurve over 0..1 when it has keys), the colour from startColor to endColor (or along
// colorGradient when it has keys), each segment a quad across its own direction. loop joins the
// last point to the first. With useWorldSpace the points are world positions, else positions in
// the object's space. Template fields: "positions" ([[x, y, z], ...]), "startWidth", "endWidth",
// "startColor", "endColor", "loop", "useWorldSpace", "materials".
#include <memory>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Color.h"
#include "engine/core/Vector3.h"
#include "engine/effects/Gradient.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

class LineRenderer : public Renderer {
    ENGINE_TYPE(LineRenderer, Renderer)
public:
    int positionCount() const { return static_cast<int>(positions_.size()); }
    // Grows with points at the origin or drops the last ones.
    void SetPositionCount(int count);
    Vector3 GetPosition(int index) const;
    void SetPosition(int index, Vector3 position);
    const std::vector<Vector3>& GetPositions() const { return positions_; }
    void SetPositions(std::vector<Vector3> positions);

    float startWidth = 1;
    float endWidth = 1;
    AnimationCurve widthCurve;
    Color startColor = Color::white();
    Color endColor = Color::white();
    Gradient colorGradient;
    bool loop = false;
    bool useWorldSpace = true;

    const Mesh* RenderMesh() const override;
    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;

private:
    float WidthAt(float fraction) const;
    Color ColorAt(float fraction) const;

    std::vector<Vector3> positions_;
    mutable std::shared_ptr<Mesh> mesh_ = std::make_shared<Mesh>("Line");
};

}  // namespace engine
