/*
 * Draws one run of the parent skeleton's triangles by asking the SkeletonGraphic on the parent
 * object for the texture, blend mode and mesh of batchIndex. The owner is looked up on each call,
 * so a change of parent needs no notification.
 */
#include "engine/skeleton/SkeletonSubmeshGraphic.h"

#include "engine/core/GameObject.h"
#include "engine/render/Painter.h"
#include "engine/skeleton/SkeletonGraphic.h"

namespace engine {

SkeletonSubmeshGraphic::SkeletonSubmeshGraphic() { SetRaycastTarget(false); }

SkeletonGraphic* SkeletonSubmeshGraphic::owner() const {
    GameObject* go = gameObject();
    GameObject* parent = go ? go->parent() : nullptr;
    return parent ? parent->GetComponent<SkeletonGraphic>() : nullptr;
}

const Texture2D* SkeletonSubmeshGraphic::mainTexture() const {
    const SkeletonGraphic* o = owner();
    return o ? o->BatchTexture(batchIndex) : nullptr;
}

PaintBlend SkeletonSubmeshGraphic::paintBlend() const {
    const SkeletonGraphic* o = owner();
    return o ? o->BatchBlend(batchIndex) : PaintBlend::Normal;
}

// Cleared first, so without an owner the mesh ends up empty.
void SkeletonSubmeshGraphic::OnPopulateMesh(VertexHelper& vh) {
    vh.Clear();
    if (SkeletonGraphic* o = owner()) o->FillBatch(batchIndex, vh);
}

}  // namespace engine
