#pragma once
// engine::RectTransformUtility: conversions between screen points and interface rectangles,
// through the canvas the rectangle belongs to (overlay canvases: world units are pixels).
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

class Camera;
class RectTransform;

class RectTransformUtility {
public:
    // The point in the rectangle's local units (relative to its pivot); false when the
    // rectangle has no usable screen placement.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rt, Vector2 screen, Vector2& local);
    // Where the screen point meets the plane of the rectangle in world space, seen through cam
    // (null: an overlay, world x, y are the pixels). False when the ray misses the plane.
    static bool ScreenPointToWorldPointInRectangle(const RectTransform& rt, Vector2 screen, const Camera* cam,
                                                   Vector3& world);
    static bool RectangleContainsScreenPoint(const RectTransform& rt, Vector2 screen);
    static Rect LocalRect(const RectTransform& rt);
};

}  // namespace engine
