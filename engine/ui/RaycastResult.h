#pragma once
// engine::RaycastResult: one graphic under a screen point, as a raycaster found it. Results sort
// front to back: higher canvas sorting order first, then the graphic drawn later first.
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"

namespace engine {

class GameObject;
class Graphic;

struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<Graphic> graphic;
    int sortingOrder = 0;  // of the graphic's canvas
    int depth = 0;         // drawing order inside the canvas (later is in front)
    Vector2 screenPosition{};

    bool isValid() const { return !gameObject.IsNull(); }
    void Clear() { *this = RaycastResult{}; }
};

}  // namespace engine
