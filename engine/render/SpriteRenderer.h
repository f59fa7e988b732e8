#pragma once
// engine::SpriteRenderer: draws a texture (its "sprite") as a quad centred on its object,
// texture pixels / pixelsPerUnit world units in size, tinted by `color` over its material's
// colour. Without materials it gets one of its own ("Sprites-Default"), so texture scale and
// offset can animate it. Fields: "sprite" (texture asset name), "color", "pixelsPerUnit",
// "materials".
#include <memory>
#include <string>

#include "engine/core/Color.h"
#include "engine/render/Renderer.h"

namespace engine {

class SpriteRenderer : public Renderer {
    ENGINE_TYPE(SpriteRenderer, Renderer)
public:
    SpriteRenderer();

    const std::shared_ptr<Texture2D>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Texture2D> texture, std::string assetName = {});
    Color color = Color::white();
    float pixelsPerUnit = 100;

    const Mesh* RenderMesh() const override;
    std::shared_ptr<Texture2D> RenderTexture() const override;
    Color RenderTint() const override { return color; }

    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;

private:
    void RebuildQuad();

    std::shared_ptr<Texture2D> sprite_;
    std::string spriteName_;
    std::shared_ptr<Mesh> quad_;
};

}  // namespace engine
