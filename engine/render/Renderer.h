#pragma once
// engine::Renderer: the base of the world renderers (MeshRenderer, SpriteRenderer). It holds the
// renderer's materials. sharedMaterials may be shared with other renderers; materials() turns
// them into the renderer's own instances on first use (copies, see Material::InstanceOf) and
// from then on both name the instances. The painter draws world renderers through the active
// camera: by render queue of the first material, then from far to near. Fields travel as
// "materials" (an array of material field maps). Main thread only.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Vector3.h"
#include "engine/render/Material.h"

namespace engine {

class Camera;
class Framebuffer;
class Painter;
class Mesh;
class Texture2D;

class Renderer : public Component {
    ENGINE_TYPE(Renderer, Component)
public:
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    Material* sharedMaterial() const { return materials_.empty() ? nullptr : materials_.front().get(); }
    void SetSharedMaterial(std::shared_ptr<Material> material);

    // The renderer's own instances, made on first use.
    const std::vector<std::shared_ptr<Material>>& materials();
    Material* material();

    // What the painter draws: the mesh in local space (null: nothing), the texture (the first
    // material's unless the renderer has its own) and the tint applied over the material's.
    virtual const Mesh* RenderMesh() const = 0;
    virtual std::shared_ptr<Texture2D> RenderTexture() const;
    virtual Color RenderTint() const { return Color::white(); }
    // Renderers that paint their own triangles (skeletons: blend modes and several textures per
    // renderer) say so and get Paint instead of the mesh path; they are ordered like the others.
    virtual bool PaintsItself() const { return false; }
    // Paint goes through the given painter (its scissor and recording apply) and must draw the
    // same triangles when called twice in a frame.
    virtual void Paint(const Camera& camera, Painter& painter) {}
    // The queue that orders it: the first material's, GEOMETRY_QUEUE without one.
    int RenderQueue() const;

    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;

private:
    std::vector<std::shared_ptr<Material>> materials_;
    std::vector<bool> owned_;  // materials_[i] is this renderer's own instance
};

// Registers the world renderers by name (scene documents and templates name them).
void RegisterWorldRendererTypes();

}  // namespace engine
