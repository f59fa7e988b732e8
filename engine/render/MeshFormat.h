#pragma once
// engine::MeshFormat: the JSON text of a mesh (docs/formats.md, "Meshes"): vertices, texture
// coordinates, colours, triangles and, for skinned meshes, bone weights and bind poses. Read
// from bundles (the pack tool stores ".mesh" files as "Mesh" assets) and inline in templates;
// reading checks every member, and a text that does not make a mesh gives null with the reason.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Value.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshFormat {
public:
    static constexpr std::size_t MAX_VERTICES = 1 << 20;
    static constexpr std::size_t MAX_INDICES = 3 << 20;
    static constexpr std::size_t MAX_BONES = 256;

    static std::shared_ptr<Mesh> Parse(std::string name, std::string_view json, std::string& error);
    static std::shared_ptr<Mesh> FromValue(std::string name, const Value& doc, std::string& error);
    static Value ToValue(const Mesh& mesh);
    static std::string Write(const Mesh& mesh);
    // A template's "mesh" field: the name of a built-in or loaded mesh, or a mesh inline (named
    // after the component). Null, logged under `owner`, for an unknown name or a bad mesh.
    static std::shared_ptr<Mesh> FromField(const Value& field, const char* owner);
    // What is wrong with a mesh's arrays (sizes, indices, weights), or empty when it is sound.
    static std::string Check(const Mesh& mesh);
};

}  // namespace engine
