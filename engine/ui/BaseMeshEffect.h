#pragma once
// engine::BaseMeshEffect: the base of mesh-modifier components. It finds the graphic on its own
// object and has it rebuilt when the effect is enabled, disabled or destroyed, so the mesh never
// keeps an effect that is gone. Subclasses implement ModifyMesh, which the graphic calls only
// while the effect is active and enabled.
#include "engine/core/Component.h"
#include "engine/ui/IMeshModifier.h"

namespace engine {

class Graphic;

class BaseMeshEffect : public Component, public IMeshModifier {
    ENGINE_TYPE(BaseMeshEffect, Component)
public:
    // The graphic on the same scene object, or null.
    Graphic* graphic() const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    void MarkGraphicDirty() const;
};

}  // namespace engine
