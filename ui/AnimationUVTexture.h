#pragma once
// AnimationUVTexture: plays a sprite sheet of tileX x tileY frames on the renderer of its object
// by moving the texture offset of the renderer's own material instances, countPerSecond frames a
// second of scaled time, at most one frame step per engine frame. Fields "tileX", "tileY",
// "isForward", "countPerSecond".
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"

class AnimationUVTexture : public engine::Component {
    ENGINE_TYPE(AnimationUVTexture, engine::Component)
public:
    int tileX = 1;
    int tileY = 1;
    bool isForward = true;
    float countPerSecond = 1;
    float time = 0;
    int x = 0;
    int y = 0;
    float scaleX = 0;
    float scaleY = 0;
    std::vector<engine::Ref<engine::Material>> m_aMaterials;

    void Start() override;
    void Update() override;

    void Serialize(engine::Value& fields) const override;
    void Deserialize(const engine::Value& fields) override;

private:
    engine::Vector2 Offset() const;
    void ApplyOffset();
    void Advance();
};
