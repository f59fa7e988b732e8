/*
 * Maps points between viewport, screen pixels and world, chooses the main camera, and writes and
 * reads the camera's fields. The conversions build on the same helpers: the pixel rectangle, the
 * half height at a distance, and the object's position and rotation. These are worked out on every
 * call, so a result follows the current screen size and transform. ScreenToWorldPoint and
 * WorldToScreenPoint undo each other, so a change to one needs the matching change in the other.
 */
#include "engine/render/Camera.h"

#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Screen.h"

namespace engine {

Rect Camera::pixelRect() const {
    auto w = static_cast<float>(Screen::width());
    auto h = static_cast<float>(Screen::height());
    return Rect(rect.x * w, rect.y * h, rect.width * w, rect.height * h);
}

float Camera::aspect() const {
    Rect r = pixelRect();
    // The fallback of 1 keeps a camera with an empty rectangle from dividing by zero.
    return r.height > 0 ? r.width / r.height : 1.0f;
}

Vector3 Camera::Eye() const {
    Transform* t = transform();
    return t ? t->position() : Vector3{};
}

Quaternion Camera::Facing() const {
    Transform* t = transform();
    return t ? t->rotation() : Quaternion::identity();
}

// With fieldOfView 60 at z = 10 the result is 10 * tan(30 degrees), about 5.77. The perspective
// extent is 0 at z = 0 and negative behind the camera.
float Camera::HalfHeightAt(float z) const {
    if (orthographic) return orthographicSize;
    return z * std::tan(fieldOfView * 0.5f * std::numbers::pi_v<float> / 180.0f);
}

// On a full 1920 x 1080 view with orthographicSize 5, pixel x 1440 gives nx = 0.5 and a local x of
// 0.5 * 5 * 1.78, about 4.44. A perspective camera with screen.z = 0 gives its own position for
// every pixel.
Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    Rect r = pixelRect();
    // -1..1 across the camera's rectangle.
    float nx = r.width > 0 ? (screen.x - r.x) / r.width * 2 - 1 : 0;
    float ny = r.height > 0 ? (screen.y - r.y) / r.height * 2 - 1 : 0;
    float halfHeight = HalfHeightAt(screen.z);
    const Vector3 local(nx * halfHeight * aspect(), ny * halfHeight, screen.z);
    return Eye() + Facing() * local;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Rect r = pixelRect();
    const Vector3 local = Quaternion::Inverse(Facing()) * (world - Eye());
    float z = local.z;
    // Behind a perspective camera both halves are negative, so x and y come out mirrored and only
    // the sign of the returned z tells. At z = 0 they are 0, and the guards below put the point at
    // the rectangle's centre.
    float halfHeight = HalfHeightAt(z);
    float halfWidth = halfHeight * aspect();
    float nx = halfWidth != 0 ? local.x / halfWidth : 0;
    float ny = halfHeight != 0 ? local.y / halfHeight : 0;
    return Vector3(r.x + (nx + 1) / 2 * r.width, r.y + (ny + 1) / 2 * r.height, z);
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
    if (orthographic)
        return Ray(ScreenToWorldPoint(Vector3(screen.x, screen.y, nearClipPlane)), Facing() * Vector3::forward());
    Vector3 eye = Eye();
    // The point at distance 1 serves only to give a direction; its length grows towards the edges
    // of the view.
    return Ray(eye, ScreenToWorldPoint(Vector3(screen.x, screen.y, 1)) - eye);
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
    const Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
    const Rect r = pixelRect();
    return {r.width != 0 ? (s.x - r.x) / r.width : 0, r.height != 0 ? (s.y - r.y) / r.height : 0, s.z};
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* camera : Object::FindObjectsOfType<Camera>())
        if (camera->enabled()) out.push_back(camera);
    return out;
}

Camera* Camera::main() {
    Camera* best = nullptr;
    bool bestTagged = false;
    for (Camera* camera : Object::FindObjectsOfType<Camera>()) {
        if (!camera->enabled()) continue;
        const bool tagged = camera->gameObject()->CompareTag(MAIN_CAMERA_TAG);
        // A tagged camera replaces an untagged one whatever their depths, and depth decides only
        // between cameras of equal tagging. Untagged depth 5, then tagged 0, then tagged 2 ends
        // with the third.
        if (!best || (tagged && !bestTagged) || (tagged == bestTagged && camera->depth > best->depth)) {
            best = camera;
            bestTagged = tagged;
        }
    }
    return best;
}

void Camera::Serialize(Value& fields) const {
    fields.Set("orthographic", orthographic);
    fields.Set("orthographicSize", orthographicSize);
    fields.Set("fieldOfView", fieldOfView);
    fields.Set("nearClipPlane", nearClipPlane);
    fields.Set("farClipPlane", farClipPlane);
    Value r = Value::MakeArray();
    for (float v : {rect.x, rect.y, rect.width, rect.height}) r.Push(v);
    fields.Set("rect", std::move(r));
    fields.Set("depth", depth);
    fields.Set("backgroundColor", backgroundColor);
    fields.Set("cullingMask", cullingMask);
    fields.Set("clearFlags", static_cast<int>(clearFlags));
}

void Camera::Deserialize(const Value& fields) {
    orthographic = fields.GetBool("orthographic", orthographic);
    orthographicSize = static_cast<float>(fields.GetFloat("orthographicSize", orthographicSize));
    fieldOfView = static_cast<float>(fields.GetFloat("fieldOfView", fieldOfView));
    nearClipPlane = static_cast<float>(fields.GetFloat("nearClipPlane", nearClipPlane));
    farClipPlane = static_cast<float>(fields.GetFloat("farClipPlane", farClipPlane));
    // The rectangle is replaced only by an array of exactly four entries; otherwise the current
    // one stays.
    if (const Value* r = fields.Find("rect"); r && r->IsArray() && r->Size() == 4) {
        rect =
            Rect(static_cast<float>(r->At(0).AsFloat(rect.x)), static_cast<float>(r->At(1).AsFloat(rect.y)),
                 static_cast<float>(r->At(2).AsFloat(rect.width)), static_cast<float>(r->At(3).AsFloat(rect.height)));
    }
    depth = static_cast<float>(fields.GetFloat("depth", depth));
    if (const Value* c = fields.Find("backgroundColor")) backgroundColor = c->AsColor(backgroundColor);
    cullingMask = static_cast<int>(fields.GetInt("cullingMask", cullingMask));
    const auto flags = fields.GetInt("clearFlags", static_cast<int>(clearFlags));
    // A number outside the enum's 1 to 4 keeps the current flags instead of being cast to a value
    // without a name.
    if (flags >= 1 && flags <= 4) clearFlags = static_cast<CameraClearFlags>(flags);
}

void RegisterRenderTypes() {
    RegisterType<Camera>();
    RegisterWorldRendererTypes();
}

}  // namespace engine
