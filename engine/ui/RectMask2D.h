#pragma once
// engine::RectMask2D: clips the graphics below it (not its own) to its rectangle, in painting
// and in raycasts. Nested masks clip to the intersection. No fields.
#include "engine/core/Component.h"

namespace engine {

class RectMask2D : public Component {
    ENGINE_TYPE(RectMask2D, Component)
public:
    void Deserialize(const Value& fields) override;
};

}  // namespace engine
