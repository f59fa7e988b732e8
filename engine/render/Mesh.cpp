/*
 * Builds quads and finds meshes by name, trying the built-in ones first and then the weak table
 * that Remember fills.
 */
#include "engine/render/Mesh.h"

namespace engine {

std::shared_ptr<Mesh> Mesh::MakeQuad(float width, float height, std::string name) {
    auto mesh = std::make_shared<Mesh>(std::move(name));
    float hw = width / 2, hh = height / 2;
    // Corners run counter-clockwise from the lower left, and uv follows the same order; the two
    // triangles share the diagonal from 0 to 2.
    mesh->vertices = {{-hw, -hh, 0}, {hw, -hh, 0}, {hw, hh, 0}, {-hw, hh, 0}};
    mesh->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    mesh->triangles = {0, 1, 2, 2, 3, 0};
    return mesh;
}

const std::shared_ptr<Mesh>& Mesh::Quad() {
    static const std::shared_ptr<Mesh> quad = MakeQuad(1, 1);
    return quad;
}

namespace {
std::map<std::string, std::weak_ptr<Mesh>, std::less<>>& Remembered() {
    static std::map<std::string, std::weak_ptr<Mesh>, std::less<>> meshes;
    return meshes;
}
}  // namespace

// Dead entries are swept on each call so the table does not keep growing. A second mesh of the
// same name replaces the first.
void Mesh::Remember(const std::shared_ptr<Mesh>& mesh) {
    if (!mesh) return;
    auto& meshes = Remembered();
    std::erase_if(meshes, [](const auto& entry) { return entry.second.expired(); });
    meshes[mesh->GetName()] = mesh;
}

std::shared_ptr<Mesh> Mesh::Find(const std::string& name) {
    // Because built-ins win, a remembered mesh named "Quad" is never returned here.
    if (auto builtIn = BuiltIn(name)) return builtIn;
    auto& meshes = Remembered();
    auto it = meshes.find(name);
    return it == meshes.end() ? nullptr : it->second.lock();
}

std::shared_ptr<Mesh> Mesh::BuiltIn(const std::string& name) {
    if (name == "Quad") return Quad();
    return nullptr;
}

}  // namespace engine
