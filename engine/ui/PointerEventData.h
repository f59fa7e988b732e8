#pragma once
// engine::PointerEventData: what a pointer (a finger or the mouse) is doing, passed to every
// pointer handler. The event system keeps one record per pointer from press to release.
// Positions are screen pixels from the lower-left corner.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/ui/RaycastResult.h"

namespace engine {

enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

class PointerEventData {
public:
    int pointerId = 0;  // finger id; the mouse's left button is -1
    PointerButton button = PointerButton::Left;
    Vector2 position{};
    Vector2 delta{};          // since the last event of this pointer
    Vector2 pressPosition{};  // where it went down
    Vector2 scrollDelta{};    // the wheel, in lines: y > 0 is away from the user (scroll up)

    Ref<GameObject> pointerEnter;          // the object the pointer is over (the entered one)
    Ref<GameObject> pointerPress;          // the object that took the press (its down or click handler)
    Ref<GameObject> rawPointerPress;       // the object hit at the press, handler or not
    Ref<GameObject> pointerDrag;           // the object that takes the drag
    RaycastResult pointerCurrentRaycast;   // what is under the pointer now
    RaycastResult pointerPressRaycast;     // what was under it at the press
    std::vector<Ref<GameObject>> hovered;  // pointerEnter and its parents that got the enter event

    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    double clickTime = 0;
    bool used = false;

    bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
    bool IsScrolling() const { return scrollDelta.x != 0 || scrollDelta.y != 0; }
    void Use() { used = true; }
    void Reset() { used = false; }
    // The scene object under the pointer now (none over empty space).
    GameObject* currentObject() const { return pointerCurrentRaycast.gameObject.Get(); }
};

}  // namespace engine
