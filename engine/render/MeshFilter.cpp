/*
 * Saves the mesh by name alone and loads through MeshFormat::FromField; without a "mesh" field,
 * sharedMesh stays unchanged.
 */
#include "engine/render/MeshFilter.h"

#include "engine/render/MeshFormat.h"

namespace engine {

void MeshFilter::Serialize(Value& fields) const {
    if (sharedMesh) fields.Set("mesh", sharedMesh->GetName());
}

void MeshFilter::Deserialize(const Value& fields) {
    if (const Value* mesh = fields.Find("mesh")) sharedMesh = MeshFormat::FromField(*mesh, "MeshFilter");
}

}  // namespace engine
