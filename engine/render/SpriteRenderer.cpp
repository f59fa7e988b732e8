#include "engine/render/SpriteRenderer.h"

#include "engine/render/Mesh.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureLookup.h"

namespace engine {

SpriteRenderer::SpriteRenderer() { SetSharedMaterial(std::make_shared<Material>("Sprites-Default")); }

void SpriteRenderer::SetSprite(std::shared_ptr<Texture2D> texture, std::string assetName) {
    sprite_ = std::move(texture);
    spriteName_ = std::move(assetName);
    RebuildQuad();
}

void SpriteRenderer::RebuildQuad() {
    if (!sprite_ || pixelsPerUnit <= 0) {
        quad_.reset();
        return;
    }
    quad_ = Mesh::MakeQuad(sprite_->width() / pixelsPerUnit, sprite_->height() / pixelsPerUnit, "Sprite");
}

const Mesh* SpriteRenderer::RenderMesh() const { return quad_.get(); }

std::shared_ptr<Texture2D> SpriteRenderer::RenderTexture() const {
    return sprite_ ? sprite_ : Renderer::RenderTexture();
}

void SpriteRenderer::Serialize(Value& fields) const {
    Renderer::Serialize(fields);
    if (!spriteName_.empty()) fields.Set("sprite", spriteName_);
    fields.Set("color", color);
    fields.Set("pixelsPerUnit", pixelsPerUnit);
}

void SpriteRenderer::Deserialize(const Value& fields) {
    Renderer::Deserialize(fields);
    if (const Value* v = fields.Find("color")) color = v->AsColor(color);
    pixelsPerUnit = static_cast<float>(fields.GetFloat("pixelsPerUnit", pixelsPerUnit));
    if (const Value* name = fields.Find("sprite"); name && name->IsString()) {
        SetSprite(TextureLookup::Find(name->AsString()), name->AsString());
    } else {
        RebuildQuad();
    }
}

}  // namespace engine
