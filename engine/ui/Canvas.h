#pragma once
// engine::Canvas: the root of a screen of interface elements. A root canvas covers the screen:
// the layout pass sizes its rectangle to the screen divided by scaleFactor and places it:
//   ScreenSpaceOverlay  world units are screen pixels (scaled by scaleFactor); drawn over all
//   ScreenSpaceCamera   planeDistance in front of worldCamera, filling its view (without a
//                       camera it behaves as an overlay)
//   WorldSpace          left where it is, seen through worldCamera (or the main camera)
// Root canvases paint in sortingOrder (then scene order); a nested canvas paints with its root
// unless overrideSorting gives it a place of its own.
// Template fields: "renderMode" (0..2 or the name), "sortingOrder", "overrideSorting",
// "planeDistance", "worldCamera" (path of the camera's object from a scene root), "pixelPerfect".
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Rect.h"
#include "engine/core/Ref.h"

namespace engine {

class Camera;
class RectTransform;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public Component {
    ENGINE_TYPE(Canvas, Component)
public:
    RenderMode renderMode() const { return renderMode_; }
    void SetRenderMode(RenderMode mode) { renderMode_ = mode; }
    Camera* worldCamera() const;
    void SetWorldCamera(Camera* camera);
    float planeDistance() const { return planeDistance_; }
    void SetPlaneDistance(float d) { planeDistance_ = d; }
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    bool overrideSorting() const { return overrideSorting_; }
    void SetOverrideSorting(bool v) { overrideSorting_ = v; }
    bool pixelPerfect() const { return pixelPerfect_; }
    void SetPixelPerfect(bool v) { pixelPerfect_ = v; }

    // Set by the canvas scaler (1 without one); nested canvases report their root's.
    float scaleFactor() const;
    void SetScaleFactor(float f);

    bool isRootCanvas() const;
    // The topmost canvas among this object and its parents.
    Canvas* rootCanvas() const;
    // The canvas that decides this one's paint order: itself when root or overriding sorting.
    bool IsSortingRoot() const { return isRootCanvas() || overrideSorting_; }
    // The camera through which the canvas is seen; null for an overlay (world = screen pixels).
    Camera* eventCamera() const;
    // The screen area the canvas covers, in pixels.
    Rect pixelRect() const;
    RectTransform* rectTransform() const;

    // The canvas of a scene object: the nearest one among it and its parents (active only).
    static Canvas* Of(const GameObject* go);

    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;

private:
    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera_;
    std::string worldCameraPath_;  // from a template, resolved on first use
    float planeDistance_ = 100;
    int sortingOrder_ = 0;
    bool overrideSorting_ = false;
    bool pixelPerfect_ = false;
    float scaleFactor_ = 1;
};

}  // namespace engine
