#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/core/Transform.h"

namespace engine {

std::vector<Vector3> SkinnedMeshRenderer::SkinnedVertices() const {
    std::vector<Vector3> out;
    if (!sharedMesh) return out;
    const Mesh& mesh = *sharedMesh;
    const Transform* own = transform();
    const Matrix4x4 toLocal = own ? own->worldToLocalMatrix() : Matrix4x4::identity();
    const Matrix4x4 ownToWorld = own ? own->localToWorldMatrix() : Matrix4x4::identity();
    // Per bone: mesh space -> world, through the bone's placement now.
    std::vector<Matrix4x4> skin(bones.size());
    std::vector<bool> live(bones.size(), false);
    for (std::size_t i = 0; i < bones.size(); ++i) {
        const Transform* bone = bones[i].Get();
        if (!bone) continue;
        const Matrix4x4 bind = i < mesh.bindposes.size() ? mesh.bindposes[i] : Matrix4x4::identity();
        skin[i] = bone->localToWorldMatrix() * bind;
        live[i] = true;
    }
    out.reserve(mesh.vertices.size());
    for (std::size_t v = 0; v < mesh.vertices.size(); ++v) {
        const Vector3 p = mesh.vertices[v];
        if (v >= mesh.boneWeights.size()) {
            out.push_back(p);
            continue;
        }
        const BoneWeight& w = mesh.boneWeights[v];
        const int index[4] = {w.boneIndex0, w.boneIndex1, w.boneIndex2, w.boneIndex3};
        const float weight[4] = {w.weight0, w.weight1, w.weight2, w.weight3};
        Vector3 world{};
        for (int k = 0; k < 4; ++k) {
            if (weight[k] == 0) continue;
            const bool ok = index[k] >= 0 && static_cast<std::size_t>(index[k]) < bones.size() &&
                            live[static_cast<std::size_t>(index[k])];
            const Vector3 moved =
                ok ? skin[static_cast<std::size_t>(index[k])].MultiplyPoint3x4(p) : ownToWorld.MultiplyPoint3x4(p);
            world = world + moved * weight[k];
        }
        out.push_back(toLocal.MultiplyPoint3x4(world));
    }
    return out;
}

const Mesh* SkinnedMeshRenderer::RenderMesh() const {
    if (!sharedMesh || sharedMesh->triangles.empty()) return nullptr;
    Mesh& m = *skinned_;
    m.vertices = SkinnedVertices();
    m.uv = sharedMesh->uv;
    m.colors = sharedMesh->colors;
    m.triangles = sharedMesh->triangles;
    return &m;
}

}  // namespace engine
