#pragma once
// engine::Mesh: triangles of a world renderer: positions in the object's local space, texture
// coordinates, and three vertex indices per triangle. Mesh::Quad is the shared built-in quad,
// one unit square centred on the origin. Meshes are assets, shared by whoever holds them.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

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

    // A width x height rectangle centred on the origin, uv (0, 0) lower-left to (1, 1) upper-right.
    static std::shared_ptr<Mesh> MakeQuad(float width, float height, std::string name = "Quad");
    // The built-in "Quad" (1 x 1), shared.
    static const std::shared_ptr<Mesh>& Quad();
    // A built-in mesh by name; null for a name that is not built in.
    static std::shared_ptr<Mesh> BuiltIn(const std::string& name);
};

}  // namespace engine
