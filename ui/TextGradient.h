#pragma once
// TextGradient: colours a text's mesh from bottomColor at its lowest vertex to topColor at its
// highest, through their halfway mix at `center` (a fraction of the height from the bottom).
// Positions and texture coordinates stay as they are. Fields "topColor", "bottomColor" (8-bit
// [r, g, b, a]) and "center".
#include "engine/render/Color32.h"
#include "engine/ui/BaseMeshEffect.h"

class TextGradient : public engine::BaseMeshEffect {
    ENGINE_TYPE(TextGradient, engine::BaseMeshEffect)
public:
    engine::Color32 topColor{255, 255, 255, 255};
    engine::Color32 bottomColor{0, 0, 0, 255};
    float center = 0.5f;

    void ModifyMesh(engine::VertexHelper& vh) override;
    // The colour at height fraction t (0 bottom, 1 top).
    engine::Color32 GradientColor(float t) const;

    void Serialize(engine::Value& fields) const override;
    void Deserialize(const engine::Value& fields) override;
};
