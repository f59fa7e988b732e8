#pragma once
// engine::Shadow: a mesh effect that draws the graphic's mesh once more underneath, moved by
// effectDistance and painted in effectColor (its alpha times the graphic's, per vertex, when
// useGraphicAlpha). engine::Outline draws four such copies, one towards each diagonal.
// Template fields: "effectColor" ([r, g, b, a], [0, 0, 0, 0.5]), "effectDistance" ([1, -1]),
// "useGraphicAlpha" (true).
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/ui/BaseMeshEffect.h"
#include "engine/ui/UIVertex.h"

namespace engine {

class Shadow : public BaseMeshEffect {
    ENGINE_TYPE(Shadow, BaseMeshEffect)
public:
    // Meshes are not grown past this many vertices (the effect leaves larger ones as they are).
    static constexpr std::size_t MAX_VERTICES = 1 << 20;

    Color effectColor() const { return effectColor_; }
    void SetEffectColor(Color c);
    // Kept within +-600 units.
    Vector2 effectDistance() const { return effectDistance_; }
    void SetEffectDistance(Vector2 d);
    bool useGraphicAlpha() const { return useGraphicAlpha_; }
    void SetUseGraphicAlpha(bool v);

    void ModifyMesh(VertexHelper& vh) override;
    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;

protected:
    // Turns the vertices [start, end) into the shadow moved by (x, y) and appends copies of
    // them as they were, so that the originals draw on top.
    void ApplyShadow(std::vector<UIVertex>& verts, std::size_t start, std::size_t end, float x, float y) const;

private:
    Color effectColor_{0, 0, 0, 0.5f};
    Vector2 effectDistance_{1, -1};
    bool useGraphicAlpha_ = true;
};

class Outline : public Shadow {
    ENGINE_TYPE(Outline, Shadow)
public:
    void ModifyMesh(VertexHelper& vh) override;
    void Deserialize(const Value& fields) override;
};

}  // namespace engine
