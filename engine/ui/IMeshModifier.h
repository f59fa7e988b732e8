#pragma once
// engine::IMeshModifier: a component on the same scene object as a graphic that receives the
// graphic's mesh after each rebuild and may change it (colours, positions, added or removed
// vertices). Modifiers run in component order. A modifier that changes its own settings calls
// SetVerticesDirty on the graphic to have the mesh rebuilt. BaseMeshEffect is the usual base.
namespace engine {

class VertexHelper;

class IMeshModifier {
public:
    virtual ~IMeshModifier() = default;
    virtual void ModifyMesh(VertexHelper& vh) = 0;
};

}  // namespace engine
