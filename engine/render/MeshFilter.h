#pragma once
// engine::MeshFilter: holds the mesh a MeshRenderer on the same object draws. Field "mesh": the
// name of a built-in mesh ("Quad") or of a loaded mesh asset, or a mesh written inline
// (docs/formats.md, "Meshes"); an unknown name or a bad mesh leaves no mesh (logged).
#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshFilter : public Component {
    ENGINE_TYPE(MeshFilter, Component)
public:
    std::shared_ptr<Mesh> sharedMesh;

    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;
};

}  // namespace engine
