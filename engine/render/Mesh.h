#pragma once
// engine::Mesh: triangles of a world renderer: positions in the object's local space, texture
// coordinates, and three vertex indices per triangle. Mesh::Quad is the shared built-in quad,
// one unit square centred on the origin. Meshes are assets, shared by whoever holds them.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/math/Matrix4x4.h"

namespace engine {

// Up to four bones that move a vertex, with weights adding up to 1 (a skinned mesh's).
struct BoneWeight {
    int boneIndex0 = 0, boneIndex1 = 0, boneIndex2 = 0, boneIndex3 = 0;
    float weight0 = 0, weight1 = 0, weight2 = 0, weight3 = 0;
};

class Mesh : public Object {
    ENGINE_TYPE(Mesh, Object)
public:
    Mesh() = default;
    explicit Mesh(std::string name) : Object(std::move(name)) {}

    std::vector<Vector3> vertices;
    std::vector<Vector2> uv;
    // Per-vertex colours multiplying the texture and tint (white where missing).
    std::vector<Color> colors;
    std::vector<int> triangles;
    // Skinning (SkinnedMeshRenderer): one weight record per vertex, and per bone the inverse of
    // its placement relative to the mesh when the mesh was bound to it.
    std::vector<BoneWeight> boneWeights;
    std::vector<Matrix4x4> bindposes;

    // A width x height rectangle centred on the origin, uv (0, 0) lower-left to (1, 1) upper-right.
    static std::shared_ptr<Mesh> MakeQuad(float width, float height, std::string name = "Quad");
    // The built-in "Quad" (1 x 1), shared.
    static const std::shared_ptr<Mesh>& Quad();
    // A built-in mesh by name; null for a name that is not built in.
    static std::shared_ptr<Mesh> BuiltIn(const std::string& name);
    // Keeps a weak entry so templates can name a loaded mesh; Find gives a built-in mesh or a
    // remembered one (null once it is gone, or for an unknown name).
    static void Remember(const std::shared_ptr<Mesh>& mesh);
    static std::shared_ptr<Mesh> Find(const std::string& name);
};

}  // namespace engine
