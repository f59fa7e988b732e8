#pragma once
// engine::LayoutRebuilder: runs the layout of interface elements, in four passes over each layout
// root (the topmost element of a chain of layout controllers): layout elements compute their
// widths bottom-up (children before parents), controllers set widths top-down (self controllers
// before the object's groups, parents before children), then the same two passes for heights,
// so a height may depend on the width just set. The layout pass (UILayout) rebuilds every
// canvas that holds an enabled layout controller once per frame before it resolves rectangles;
// MarkLayoutForRebuild is kept for callers that say what changed, ForceRebuildLayoutImmediate
// runs the passes on one subtree at once. Main thread only.
#include "engine/core/Rect.h"

namespace engine {

class GameObject;
class RectTransform;

class LayoutRebuilder {
public:
    static void MarkLayoutForRebuild(RectTransform& rect);
    static void ForceRebuildLayoutImmediate(RectTransform& layoutRoot);

    // The layout pass: every layout root under the canvas object.
    static void RebuildCanvas(GameObject& canvasObject);
    // Whether any layout controller is enabled (when none, the passes cost nothing).
    static bool AnyController();
    static void ControllerEnabled(bool enabled);

    // Sets the rectangle's size along the axis (0 width, 1 height) without moving its anchors:
    // the sizeDelta that yields it inside its parent's rectangle.
    static void SetSizeWithCurrentAnchors(RectTransform& rect, int axis, float size);
};

}  // namespace engine
