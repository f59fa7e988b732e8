#pragma once
// GetRenders: a render-queue debugging aid. When it starts it lists every renderer of its object
// and its children (inactive ones included) in the engine log, one "{0} {1} {2}" line each
// (object name, renderer name, renderer type), and moves each renderer's own material instance
// to render queue 8000 so it draws over everything else.
#include "engine/core/Component.h"

class GetRenders : public engine::Component {
    ENGINE_TYPE(GetRenders, engine::Component)
public:
    static constexpr int DEBUG_RENDER_QUEUE = 8000;

    void Start() override;
};
