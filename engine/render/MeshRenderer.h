#pragma once
// engine::MeshRenderer: draws the mesh of the MeshFilter on its object with its materials.
#include "engine/render/Renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
    ENGINE_TYPE(MeshRenderer, Renderer)
public:
    const Mesh* RenderMesh() const override;
};

}  // namespace engine
