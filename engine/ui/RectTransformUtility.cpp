/*
 * Converts screen points for interface rectangles, leaving canvas placement to UILayout and
 * perspective to the camera's ray. The local conversion and the hit test share one path, so they
 * agree on where a rectangle lies.
 */
#include "engine/ui/RectTransformUtility.h"

#include "engine/core/RectTransform.h"
#include "engine/render/Camera.h"
#include "engine/ui/UILayout.h"

namespace engine {

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rt, Vector2 screen, Vector2& local) {
    const ScreenMapping m = UILayout::MapToScreen(rt);
    // ToLocal runs only on a valid mapping.
    return m.valid && m.ToLocal(screen, local);
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rt, Vector2 screen,
                                                              const Camera* cam, Vector3& world) {
    const float planeZ = rt.position().z;
    if (!cam) {
        world = {screen.x, screen.y, planeZ};
        return true;
    }
    return cam->ScreenPointToRay({screen.x, screen.y, 0}).IntersectPlaneZ(planeZ, world);
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rt, Vector2 screen) {
    Vector2 local;
    // The order matters: local is read only after the conversion has succeeded, so a rectangle
    // without a usable placement contains no point.
    return ScreenPointToLocalPointInRectangle(rt, screen, local) && UILayout::LocalRect(rt).Contains(local);
}

Rect RectTransformUtility::LocalRect(const RectTransform& rt) { return UILayout::LocalRect(rt); }

}  // namespace engine
