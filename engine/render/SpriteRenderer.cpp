/*
 * Turns a sprite into a four-corner mesh in local space and passes it, with the sprite's texture,
 * to the painter. SetSprite is the one place that rebuilds the quad, and Deserialize goes through
 * it too; the draw queries just read what is stored.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/render/Mesh.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Debug.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UIAssets.h"

namespace engine {

SpriteRenderer::SpriteRenderer() { SetSharedMaterial(std::make_shared<Material>("Sprites-Default")); }

void SpriteRenderer::SetSprite(std::shared_ptr<Sprite> sprite, std::string assetName) {
    sprite_ = std::move(sprite);
    spriteName_ = std::move(assetName);
    RebuildQuad();
}

void SpriteRenderer::RebuildQuad() {
    quad_.reset();
    if (!sprite_ || !sprite_->texture()) return;
    const Rect r = sprite_->rect();
    const float ppu = sprite_->pixelsPerUnit();
    const float w = r.width / ppu, h = r.height / ppu;
    // A 64x32 pixel sprite at 32 pixels per unit measures 2x1; with pivot (0.5, 0.5) its
    // lower-left corner is (-1, -0.5).
    const float x0 = -sprite_->pivot().x * w, y0 = -sprite_->pivot().y * h;
    const Vector4 uv = sprite_->outerUV();
    quad_ = std::make_shared<Mesh>("Sprite");
    quad_->vertices = {{x0, y0, 0}, {x0 + w, y0, 0}, {x0 + w, y0 + h, 0}, {x0, y0 + h, 0}};
    quad_->uv = {{uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}, {uv.x, uv.w}};
    quad_->triangles = {0, 1, 2, 2, 3, 0};
}

const Mesh* SpriteRenderer::RenderMesh() const { return quad_.get(); }

std::shared_ptr<Texture2D> SpriteRenderer::RenderTexture() const {
    return sprite_ && sprite_->sharedTexture() ? sprite_->sharedTexture() : Renderer::RenderTexture();
}

void SpriteRenderer::Serialize(Value& fields) const {
    Renderer::Serialize(fields);
    // A sprite set without an asset name is not saved.
    if (!spriteName_.empty()) fields.Set("sprite", spriteName_);
    fields.Set("color", color);
}

void SpriteRenderer::Deserialize(const Value& fields) {
    Renderer::Deserialize(fields);
    if (const Value* v = fields.Find("color")) color = v->AsColor(color);
    if (const Value* name = fields.Find("sprite"); name && name->IsString()) {
        auto sprite = UIAssets::FindSprite(name->AsString());
        if (!sprite) Debug::LogError("SpriteRenderer: sprite not found: " + name->AsString());
        // Runs even when the lookup failed: the old quad goes, but the name is kept, so saving
        // again does not lose it.
        SetSprite(std::move(sprite), name->AsString());
    }
}

}  // namespace engine
