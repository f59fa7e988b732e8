#pragma once
// engine::SpriteRenderer: draws a sprite (a rectangle of a texture) as a quad placed by the
// sprite's pivot on its object, its pixels / the sprite's pixelsPerUnit world units in size,
// tinted by `color` over its material's colour. Without materials it gets one of its own
// ("Sprites-Default"), so texture scale and offset can animate it. Fields: "sprite" (an asset
// name, looked up like an image's), "color", "materials".
#include <memory>
#include <string>

#include "engine/core/Color.h"
#include "engine/render/Renderer.h"

namespace engine {

class Sprite;

class SpriteRenderer : public Renderer {
    ENGINE_TYPE(SpriteRenderer, Renderer)
public:
    SpriteRenderer();

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> sprite, std::string assetName = {});
    Color color = Color::white();

    const Mesh* RenderMesh() const override;
    std::shared_ptr<Texture2D> RenderTexture() const override;
    Color RenderTint() const override { return color; }

    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;

private:
    void RebuildQuad();

    std::shared_ptr<Sprite> sprite_;
    std::string spriteName_;
    std::shared_ptr<Mesh> quad_;
};

}  // namespace engine
