/*
 * Builds rectangle meshes and hands out one shared unit quad, by call or by name.
 */
#include "engine/render/Mesh.h"

namespace engine {

std::shared_ptr<Mesh> Mesh::MakeQuad(float width, float height, std::string name) {
    auto mesh = std::make_shared<Mesh>(std::move(name));
    float hw = width / 2, hh = height / 2;
    mesh->vertices = {{-hw, -hh, 0}, {hw, -hh, 0}, {hw, hh, 0}, {-hw, hh, 0}};
    mesh->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Both triangles share the diagonal 0-2, in the index order Painter::DrawTriangles tries as
    // one quad.
    mesh->triangles = {0, 1, 2, 2, 3, 0};
    return mesh;
}

const std::shared_ptr<Mesh>& Mesh::Quad() {
    // Built on first use; edits to it reach every holder.
    static const std::shared_ptr<Mesh> quad = MakeQuad(1, 1);
    return quad;
}

std::shared_ptr<Mesh> Mesh::BuiltIn(const std::string& name) {
    if (name == "Quad") return Quad();
    return nullptr;
}

}  // namespace engine
