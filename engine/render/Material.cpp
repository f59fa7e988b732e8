/*
 * Copies, saves and loads a material's paint settings. The texture and shader are shared objects
 * that are saved by name only and looked up again on loading. The texture pointer and its asset
 * name are set together through SetMainTexture, so that a save names the texture in use.
 */
#include "engine/render/Material.h"

#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureLookup.h"
#include "engine/runtime/Debug.h"

namespace engine {

Material::Material() : Object("Material") {}
Material::Material(std::string name) : Object(std::move(name)) {}

// Fields are copied one by one, so a new field must be added here as well as in Serialize and
// Deserialize. Copying a copy adds the suffix again: "Wood (Instance) (Instance)".
std::shared_ptr<Material> Material::InstanceOf(const Material& original) {
    auto copy = std::make_shared<Material>(original.GetName() + " (Instance)");
    copy->mainTexture_ = original.mainTexture_;
    copy->mainTextureName_ = original.mainTextureName_;
    copy->mainTextureScale = original.mainTextureScale;
    copy->mainTextureOffset = original.mainTextureOffset;
    copy->color = original.color;
    copy->renderQueue = original.renderQueue;
    copy->shader = original.shader;
    return copy;
}

void Material::SetMainTexture(std::shared_ptr<Texture2D> texture, std::string assetName) {
    mainTexture_ = std::move(texture);
    mainTextureName_ = std::move(assetName);
}

void Material::Serialize(Value& fields) const {
    fields.Set("name", GetName());
    // A texture set from code without an asset name is not written, so loading these fields leaves
    // the target's texture as it is.
    if (!mainTextureName_.empty()) fields.Set("mainTexture", mainTextureName_);
    fields.Set("mainTextureScale", mainTextureScale);
    fields.Set("mainTextureOffset", mainTextureOffset);
    fields.Set("color", color);
    fields.Set("renderQueue", renderQueue);
    if (shader) fields.Set("shader", shader->GetName());
}

void Material::Deserialize(const Value& fields) {
    if (const Value* name = fields.Find("name"); name && name->IsString()) SetName(name->AsString());
    if (const Value* texture = fields.Find("mainTexture"); texture && texture->IsString()) {
        // The name is stored whatever the lookup gives, so a later save still writes it.
        SetMainTexture(TextureLookup::Find(texture->AsString()), texture->AsString());
    }
    if (const Value* v = fields.Find("mainTextureScale")) mainTextureScale = v->AsVector2(mainTextureScale);
    if (const Value* v = fields.Find("mainTextureOffset")) mainTextureOffset = v->AsVector2(mainTextureOffset);
    if (const Value* v = fields.Find("color")) color = v->AsColor(color);
    renderQueue = static_cast<int>(fields.GetInt("renderQueue", renderQueue));
    if (const Value* v = fields.Find("shader"); v && v->IsString()) {
        if (auto found = Shader::Find(v->AsString())) shader = found;
        else Debug::LogWarning("Material: no shader named '" + v->AsString() + "'; it paints as Sprites/Default");
    }
}

}  // namespace engine
