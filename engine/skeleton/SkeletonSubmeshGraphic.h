#pragma once
// engine::SkeletonSubmeshGraphic: a "separator" child of a SkeletonGraphic. A canvas paints one
// texture and one blend mode per graphic, so a skeleton whose draw order goes through several
// atlas pages or slot blend modes draws its first run of triangles itself and each later run
// through one of these children, in draw order (the graphic makes and reuses them). Its mesh is
// its run of the parent's triangles, in the parent's local units; its texture and blend mode are
// the run's. Being a child, the masks and canvas-group alpha above the skeleton apply to it as to
// the skeleton. It never takes raycasts. Main thread only.
#include "engine/ui/Graphic.h"

namespace engine {

class SkeletonGraphic;

class SkeletonSubmeshGraphic : public Graphic {
    ENGINE_TYPE(SkeletonSubmeshGraphic, Graphic)
public:
    SkeletonSubmeshGraphic();

    // Which run of the parent's triangles it draws (1 is the first after the parent's own).
    int batchIndex = 1;
    // The SkeletonGraphic on the parent object, or null.
    SkeletonGraphic* owner() const;

    const Texture2D* mainTexture() const override;
    PaintBlend paintBlend() const override;
    bool Raycast(Vector2) const override { return false; }

protected:
    void OnPopulateMesh(VertexHelper& vh) override;
};

}  // namespace engine
