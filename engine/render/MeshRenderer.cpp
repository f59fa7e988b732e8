/*
 * Looks up the MeshFilter at each call; no filter means no mesh.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/render/MeshFilter.h"

namespace engine {

const Mesh* MeshRenderer::RenderMesh() const {
    auto* filter = GetComponent<MeshFilter>();
    return filter ? filter->sharedMesh.get() : nullptr;
}

}  // namespace engine
