#pragma once
// FPS: a marker component without fields or behaviour; interface templates carry it.
#include "engine/core/Component.h"

class FPS : public engine::Component {
    ENGINE_TYPE(FPS, engine::Component)
};
