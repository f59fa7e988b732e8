#pragma once
// engine::Camera: a component that views the scene from its object's world position, looking
// along its forward axis (+z turned by its world rotation; its scale is ignored), onto its part
// of the screen (rect, in fractions of the screen). Orthographic cameras see 2 * orthographicSize world units of
// height; perspective ones a vertical field of view in degrees. Screen points are pixels from the lower-left corner of
// the screen with z the distance in front of the camera. Fields travel as "orthographic", "orthographicSize",
// "fieldOfView", "nearClipPlane", "farClipPlane", "rect" ([x, y, width, height]), "depth", "backgroundColor",
// "cullingMask", "clearFlags". Viewport points are 0..1 across the camera's rectangle. The world pass draws the
// renderers whose object's layer is in the culling mask. Main thread only.
#include <vector>
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Rect.h"

#include "engine/core/Vector3.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Ray.h"

namespace engine {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Component {
    ENGINE_TYPE(Camera, Component)
public:
    bool orthographic = false;
    float orthographicSize = 5;
    float fieldOfView = 60;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Rect rect{0, 0, 1, 1};
    float depth = 0;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 0};
    int cullingMask = -1;  // every layer
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;

    // The camera's part of the screen in pixels, and its width / height.
    Rect pixelRect() const;
    float aspect() const;

    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // The ray through a screen point: from the near plane along +z for an orthographic camera,
    // from the camera's position for a perspective one.
    Ray ScreenPointToRay(Vector3 screen) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const { return ScreenToWorldPoint(ViewportToScreenPoint(viewport)); }
    Vector3 WorldToViewportPoint(Vector3 world) const { return ScreenToViewportPoint(WorldToScreenPoint(world)); }
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Ray ViewportPointToRay(Vector3 viewport) const { return ScreenPointToRay(ViewportToScreenPoint(viewport)); }
    // Whether the world pass draws objects of this layer.
    bool Sees(int layer) const { return layer >= 0 && layer < 32 && (cullingMask & (1 << layer)) != 0; }

    // The enabled camera on an active object of the loaded scenes tagged "MainCamera", or, when
    // none is tagged, any enabled one; the one with the highest depth among those (the first found
    // among equals); null when there is none.
    static constexpr const char* MAIN_CAMERA_TAG = "MainCamera";
    static Camera* main();
    // Every enabled camera on an active object of the loaded scenes, in scene order.
    static std::vector<Camera*> allCameras();

    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;

private:
    Vector3 Eye() const;
    Quaternion Facing() const;
    // Half the view's extent at distance z in front of the camera.
    float HalfHeightAt(float z) const;
};

// Registers the render components by name (scene documents and templates name them).
void RegisterRenderTypes();

}  // namespace engine
