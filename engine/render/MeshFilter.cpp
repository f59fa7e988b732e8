/*
 * Saves a mesh as its name and restores it through Mesh::BuiltIn.
 */
#include "engine/render/MeshFilter.h"

#include "engine/runtime/Debug.h"

namespace engine {

void MeshFilter::Serialize(Value& fields) const {
    if (sharedMesh) fields.Set("mesh", sharedMesh->GetName());
}

void MeshFilter::Deserialize(const Value& fields) {
    const Value* name = fields.Find("mesh");
    if (!name || !name->IsString()) return;
    // An unknown name clears the previous mesh, while a missing field keeps it.
    sharedMesh = Mesh::BuiltIn(name->AsString());
    if (!sharedMesh) Debug::LogError("MeshFilter: unknown mesh \"" + name->AsString() + "\"");
}

}  // namespace engine
