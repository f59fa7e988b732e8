/*
 * Looks up the neighbouring Graphic at each toggle and marks its vertices dirty, doing nothing
 * when there is none.
 */
#include "engine/ui/BaseMeshEffect.h"

#include "engine/ui/Graphic.h"

namespace engine {

Graphic* BaseMeshEffect::graphic() const { return GetComponent<Graphic>(); }

void BaseMeshEffect::OnEnable() { MarkGraphicDirty(); }
void BaseMeshEffect::OnDisable() { MarkGraphicDirty(); }

void BaseMeshEffect::MarkGraphicDirty() const {
    if (Graphic* g = graphic()) g->SetVerticesDirty();
}

}  // namespace engine
