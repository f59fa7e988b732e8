// native.Engine.Camera: the world pass's cameras as scripts reach them (the projection, the
// clip planes, depth, culling mask, clear flags and background colour; the conversions between
// screen, viewport and world points; the main camera and every camera).
#include "binding/Class.h"
#include "binding/Enum.h"
#include "engine/math/LayerMask.h"
#include "engine/render/Camera.h"
#include "lua/EngineRegistrationParts.h"

namespace {

using engine::Camera;
using engine::Vector3;

}  // namespace

// Binds the clear flag enum first and then the camera class to env. Fields such as depth and
// clearFlags are bound to the camera's own members, so a script's write lands in the camera
// itself, while aspect, pixelRect and the two pixel sizes are given a getter alone and cannot be
// assigned from Lua.
void RegisterCameraClasses(binding::LuaEnv& env) {
    using engine::CameraClearFlags;
    // Color and SolidColor are two names for the value 2, so scripts may use either, and the
    // number alone does not tell which name was written.
    binding::Enum<CameraClearFlags>(env, "Engine.CameraClearFlags",
                                    {{"Skybox", 1}, {"Color", 2}, {"SolidColor", 2}, {"Depth", 3}, {"Nothing", 4}});
    // pixelWidth and pixelHeight are worked out from pixelRect on each read, and the cast drops
    // the fraction: a width of 1279.6 reads as 1279. The culling mask is set from a LayerMask but
    // reads back as the camera's stored value. main and allCameras ask the engine at each read, so
    // nothing is captured at registration.
    binding::Class<Camera>(env, "Engine.Camera")
        .Base<engine::Component>()
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("depth", &Camera::depth)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("rect", &Camera::rect)
        .Field("clearFlags", &Camera::clearFlags)
        // A layer mask value or a LayerMask.
        .Property(
            "cullingMask", [](Camera& c) { return c.cullingMask; },
            [](Camera& c, const engine::LayerMask& mask) { c.cullingMask = mask.value; })
        .Property("aspect", &Camera::aspect)
        .Property("pixelRect", &Camera::pixelRect)
        .Property("pixelWidth", [](Camera& c) { return static_cast<int>(c.pixelRect().width); })
        .Property("pixelHeight", [](Camera& c) { return static_cast<int>(c.pixelRect().height); })
        .Method("ScreenToWorldPoint", &Camera::ScreenToWorldPoint)
        .Method("WorldToScreenPoint", &Camera::WorldToScreenPoint)
        .Method("ViewportToWorldPoint", &Camera::ViewportToWorldPoint)
        .Method("WorldToViewportPoint", &Camera::WorldToViewportPoint)
        .Method("ViewportToScreenPoint", &Camera::ViewportToScreenPoint)
        .Method("ScreenToViewportPoint", &Camera::ScreenToViewportPoint)
        .Method("ScreenPointToRay", &Camera::ScreenPointToRay)
        .Method("ViewportPointToRay", &Camera::ViewportPointToRay)
        .StaticProperty("main", [] { return Camera::main(); })
        .StaticProperty("allCameras", [] { return Camera::allCameras(); })
        .StaticProperty("allCamerasCount", [] { return static_cast<int>(Camera::allCameras().size()); });
}
