#pragma once
// engine::GraphicRaycaster: finds the graphics of its canvas under a screen point. A graphic is
// a candidate when it is active and enabled, raycastTarget, inside every rectangle mask above
// it, not below a canvas group that stops blocking raycasts, and its screen rectangle holds the
// point. Template fields: "ignoreReversedGraphics", "blockingObjects" (kept, no effect: no 3D
// physics here).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"
#include "engine/ui/RaycastResult.h"

namespace engine {

class Canvas;

class GraphicRaycaster : public Component {
    ENGINE_TYPE(GraphicRaycaster, Component)
public:
    bool ignoreReversedGraphics = true;
    int blockingObjects = 0;

    Canvas* canvas() const;
    // Appends this canvas's hits, front first.
    void Raycast(Vector2 screenPoint, std::vector<RaycastResult>& results) const;

    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;
};

}  // namespace engine
