#pragma once
// engine::Material: how a world renderer paints its mesh: a main texture (repeating), its scale
// and offset in texture units, a tint colour and the render queue that orders renderers.
// Renderers hold shared materials; a renderer's own instances (Renderer::materials) are copies
// made on first use, so animating one renderer leaves every other user of the material alone.
// Fields travel as "mainTexture" (asset name), "mainTextureScale", "mainTextureOffset", "color",
// "renderQueue", "shader" (a built-in shader's name, see Shader). Main thread only.
#include <memory>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Value.h"
#include "engine/core/Vector2.h"

namespace engine {

class Shader;
class Texture2D;

class Material : public Object {
    ENGINE_TYPE(Material, Object)
public:
    static constexpr int GEOMETRY_QUEUE = 2000;

    Material();
    explicit Material(std::string name);
    // A copy with the same texture (shared) and fields, named "<name> (Instance)".
    static std::shared_ptr<Material> InstanceOf(const Material& original);

    const std::shared_ptr<Texture2D>& mainTexture() const { return mainTexture_; }
    void SetMainTexture(std::shared_ptr<Texture2D> texture, std::string assetName = {});
    // The asset name the texture came from ("" when set from code or when there is none).
    const std::string& mainTextureName() const { return mainTextureName_; }

    Vector2 mainTextureScale{1, 1};
    Vector2 mainTextureOffset{0, 0};
    Color color = Color::white();
    int renderQueue = GEOMETRY_QUEUE;
    // Null paints like "Sprites/Default" (alpha blending).
    std::shared_ptr<Shader> shader;

    void Serialize(Value& fields) const;
    // Unknown or mistyped fields are ignored; the texture is found by name through TextureLookup.
    void Deserialize(const Value& fields);

private:
    std::shared_ptr<Texture2D> mainTexture_;
    std::string mainTextureName_;
};

}  // namespace engine
