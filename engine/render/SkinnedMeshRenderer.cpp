/*
 * Bends a mesh to the current pose of its bones on the CPU. Deserialize only notes the bones'
 * paths; Start turns them into references, once the objects they name can be looked up. From then
 * on RenderMesh asks SkinnedVertices for the posed positions and puts them, with the source mesh's
 * other data, into one scratch mesh that it reuses for each call.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshFormat.h"
#include "engine/runtime/Debug.h"

namespace engine {

// Blends in world space and converts to the renderer's space at the end, so bones may sit anywhere
// in the scene. Without a mesh the result is empty; otherwise it has one entry per source vertex,
// in the same order, as the triangles' indices need.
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
        // A bone without a bind pose gets identity: the vertex then counts as given in the bone's
        // own space.
        const Matrix4x4 bind = i < mesh.bindposes.size() ? mesh.bindposes[i] : Matrix4x4::identity();
        skin[i] = bone->localToWorldMatrix() * bind;
        live[i] = true;
    }
    out.reserve(mesh.vertices.size());
    for (std::size_t v = 0; v < mesh.vertices.size(); ++v) {
        const Vector3 p = mesh.vertices[v];
        // Vertices past the end of the weights are not skinned and are already in the renderer's
        // space.
        if (v >= mesh.boneWeights.size()) {
            out.push_back(p);
            continue;
        }
        const BoneWeight& w = mesh.boneWeights[v];
        const int index[4] = {w.boneIndex0, w.boneIndex1, w.boneIndex2, w.boneIndex3};
        const float weight[4] = {w.weight0, w.weight1, w.weight2, w.weight3};
        Vector3 world{};
        for (int k = 0; k < 4; ++k) {
            // An unused slot may hold any index, so the weight is tested before the index is
            // looked at.
            if (weight[k] == 0) continue;
            const bool ok = index[k] >= 0 && static_cast<std::size_t>(index[k]) < bones.size() &&
                            live[static_cast<std::size_t>(index[k])];
            // For a missing bone, ownToWorld here and toLocal below cancel out, so that share
            // stays at p.
            const Vector3 moved =
                ok ? skin[static_cast<std::size_t>(index[k])].MultiplyPoint3x4(p) : ownToWorld.MultiplyPoint3x4(p);
            // With weights 0.75 and 0.25 and bones that take p to x = 2 and x = 6, the sum is 1.5
            // + 1.5 = 3.
            world = world + moved * weight[k];
        }
        out.push_back(toLocal.MultiplyPoint3x4(world));
    }
    return out;
}

// The returned mesh belongs to this renderer and is overwritten by the next call; sharedMesh
// itself is never changed.
const Mesh* SkinnedMeshRenderer::RenderMesh() const {
    if (!sharedMesh || sharedMesh->triangles.empty()) return nullptr;
    Mesh& m = *skinned_;
    m.vertices = SkinnedVertices();
    m.uv = sharedMesh->uv;
    m.colors = sharedMesh->colors;
    m.triangles = sharedMesh->triangles;
    return &m;
}

// An empty path means the renderer's own transform. The top of the hierarchy is compared by name
// separately, since Find is then used only for what lies below it.
Transform* SkinnedMeshRenderer::FindBone(const std::string& path) const {
    const Transform* own = transform();
    if (!own) return nullptr;
    if (path.empty()) return const_cast<Transform*>(own);
    if (Transform* t = own->Find(path)) return t;
    const Transform* top = own->root();
    if (top && top->gameObject() && top->gameObject()->GetName() == path) return const_cast<Transform*>(top);
    return top ? top->Find(path) : nullptr;
}

void SkinnedMeshRenderer::Start() {
    if (!bonePaths_.empty()) {
        bones.clear();
        for (const std::string& path : bonePaths_) {
            Transform* bone = FindBone(path);
            if (!bone) Debug::LogError("SkinnedMeshRenderer: no bone at \"" + path + "\"");
            // A bone not found still takes its place in the list: the mesh's weights refer to
            // bones by position, and skipping one would shift all that follow.
            bones.emplace_back(bone);
        }
        // Cleared so that another Start does not replace bones set since; with no paths, bones
        // assigned from code are kept.
        bonePaths_.clear();
    }
    if (!rootBonePath_.empty()) {
        rootBone = Ref<Transform>(FindBone(rootBonePath_));
        rootBonePath_.clear();
    }
}

void SkinnedMeshRenderer::Serialize(Value& fields) const {
    Renderer::Serialize(fields);
    if (sharedMesh) fields.Set("mesh", MeshFormat::ToValue(*sharedMesh));
}

void SkinnedMeshRenderer::Deserialize(const Value& fields) {
    Renderer::Deserialize(fields);
    if (const Value* mesh = fields.Find("mesh")) sharedMesh = MeshFormat::FromField(*mesh, "SkinnedMeshRenderer");
    if (const Value* list = fields.Find("bones"); list && list->IsArray()) {
        bonePaths_.clear();
        // Entries past MAX_BONES are dropped; weights that refer to them are treated as having a
        // missing bone.
        for (std::size_t i = 0; i < list->Size() && i < MeshFormat::MAX_BONES; ++i)
            bonePaths_.push_back(list->At(i).AsString());
    }
    if (const Value* root = fields.Find("rootBone"); root && root->IsString()) rootBonePath_ = root->AsString();
}

}  // namespace engine
