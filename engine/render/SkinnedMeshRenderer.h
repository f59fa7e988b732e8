#pragma once
// engine::SkinnedMeshRenderer: draws a mesh whose vertices follow bones. Each vertex moves with up
// to four bones by its weights: position = sum of weight_i * bone_i.localToWorld * bindpose_i *
// vertex, which puts a vertex where it was bound when the bones are where they were then. The
// skinned positions are computed each time the painter asks (the world pass), into the
// renderer's own space. Bones are weak: a destroyed bone (or a missing index) leaves the
// vertex's share of it where the renderer's own transform holds it. The skeletal-animation
// runtime reuses this skinning. Fields: "materials", "mesh" (as MeshFilter's: a mesh's name or
// the mesh inline), "bones" (paths of the bone objects, in bind-pose order) and "rootBone" (a
// path); a path is looked up below the renderer's object, then below the top of its hierarchy,
// when the renderer starts (a bone not found is logged and left empty).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

class Transform;

class SkinnedMeshRenderer : public Renderer {
    ENGINE_TYPE(SkinnedMeshRenderer, Renderer)
public:
    std::shared_ptr<Mesh> sharedMesh;
    std::vector<Ref<Transform>> bones;
    Ref<Transform> rootBone;

    const Mesh* RenderMesh() const override;
    void Start() override;
    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;
    // The skinned vertices in the renderer's space (what RenderMesh draws).
    std::vector<Vector3> SkinnedVertices() const;

private:
    Transform* FindBone(const std::string& path) const;

    std::vector<std::string> bonePaths_;
    std::string rootBonePath_;
    mutable std::shared_ptr<Mesh> skinned_ = std::make_shared<Mesh>("Skinned");
};

}  // namespace engine
