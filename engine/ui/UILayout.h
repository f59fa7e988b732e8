#pragma once
// engine::UILayout: the layout pass and the geometry every interface part shares.
// Once per frame before painting (and before the event system hit-tests) Update():
//   1. each root canvas gets its scale factor (CanvasScaler), its size (the screen / scale) and
//      its world placement (RenderMode);
//   2. layout groups and fitters set the rectangles they control (LayoutRebuilder);
//   3. down each canvas, every RectTransform's rectangle is resolved from its anchors, offsets
//      and pivot inside its parent's, and its localPosition set to its pivot point, so world
//      positions (Transform::position) are true for interface elements too. An element whose
//      localPosition was moved since the last pass (a drag sets world positions) keeps the move:
//      it goes into anchoredPosition first;
//   4. graphics whose rectangle or pixel density changed are marked dirty.
// Main thread only.
#include <vector>

#include "engine/core/Rect.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Canvas;
class RectTransform;
class Transform;

// One graphic as the painter and the raycaster see it, in drawing order.
struct CanvasItem {
    Graphic* graphic = nullptr;
    Rect clip{};  // screen pixels, when clipped
    bool clipped = false;
    float alpha = 1;  // canvas groups
    bool blocksRaycasts = true;
    int depth = 0;
};

class UILayout {
public:
    static void Update();

    // The element's rectangle in its local units (relative to its pivot).
    static Rect LocalRect(const RectTransform& rt);
    static ScreenMapping MapToScreen(const Transform& t);

    // Root canvases and nested canvases with overrideSorting, active and enabled, in painting
    // order (sortingOrder, then scene order).
    static std::vector<Canvas*> SortingRoots();
    // The active, enabled graphics a sorting root paints, in drawing order (parents before
    // children, siblings in order), leaving out nested sorting roots.
    static void CollectItems(const Canvas& root, std::vector<CanvasItem>& out);

    // Forgets the positions kept between passes (engine reset).
    static void Reset();
};

}  // namespace engine
