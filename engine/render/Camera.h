#pragma once
// engine::Camera: a component that views the scene from its object's world position, looking
// along +z (scene objects have no world rotation), onto its part of the screen (rect, in
// fractions of the screen). Orthographic cameras see 2 * orthographicSize world units of height;
// perspective ones a vertical field of view in degrees. Screen points are pixels from the
// lower-left corner of the screen with z the distance in front of the camera.
// Fields travel as "orthographic", "orthographicSize", "fieldOfView", "nearClipPlane",
// "farClipPlane", "rect" ([x, y, width, height]), "depth", "backgroundColor". Main thread only.
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector3.h"
#include "engine/render/Ray.h"

namespace engine {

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

    // The camera's part of the screen in pixels, and its width / height.
    Rect pixelRect() const;
    float aspect() const;

    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // The ray through a screen point: from the near plane along +z for an orthographic camera,
    // from the camera's position for a perspective one.
    Ray ScreenPointToRay(Vector3 screen) const;

    // The enabled camera on an active object of the loaded scenes with the highest depth (the
    // first found among equals); null when there is none.
    static Camera* main();

    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;

private:
    Vector3 Eye() const;
    // Half the view's extent at distance z in front of the camera.
    float HalfHeightAt(float z) const;
};

// Registers the render components by name (scene documents and templates name them).
void RegisterRenderTypes();

}  // namespace engine
