/*
 * Works out which canvas, camera and pixel area apply to an object by walking up its parents. A
 * nested canvas takes its scale, event camera and pixel area from the root canvas. The world
 * camera may be held as a path, which worldCamera() turns into a reference when first asked.
 */
#include "engine/ui/Canvas.h"

#include <array>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Screen.h"
#include "engine/ui/FieldIO.h"
#include "engine/ui/ObjectPath.h"

namespace engine {

namespace {
constexpr std::array<const char*, 3> RENDER_MODES{"ScreenSpaceOverlay", "ScreenSpaceCamera", "WorldSpace"};

// A disabled canvas counts as absent, so the walks up the parents pass over it.
Canvas* ActiveCanvasOn(const GameObject* go) {
    auto* c = go->GetComponent<Canvas>();
    return c && c->enabled() ? c : nullptr;
}
}  // namespace

Camera* Canvas::worldCamera() const {
    if (worldCamera_.IsNull() && !worldCameraPath_.empty()) {
        // Resolved late: the camera's object may be built after the canvas.
        if (GameObject* go = ObjectPath::Resolve(gameObject(), worldCameraPath_)) {
            // Keeps the result in a const getter; while nothing is found the reference stays null
            // and the next call tries again.
            const_cast<Canvas*>(this)->worldCamera_ = Ref<Camera>(go->GetComponent<Camera>());
        }
    }
    return worldCamera_.Get();
}

void Canvas::SetWorldCamera(Camera* camera) {
    worldCamera_ = Ref<Camera>(camera);
    // A path left here would bring the old camera back after a null is set, and Serialize would
    // write it.
    worldCameraPath_.clear();
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    // The recursion is one step deep, as the root canvas is its own root.
    return root == this ? scaleFactor_ : root->scaleFactor();
}

void Canvas::SetScaleFactor(float f) {
    if (f > 0) scaleFactor_ = f;
}

bool Canvas::isRootCanvas() const { return rootCanvas() == this; }

// Goes on to the top instead of stopping at the first hit: with canvases A > B > C, a call on C
// moves top to B and then to A.
Canvas* Canvas::rootCanvas() const {
    const Canvas* top = this;
    GameObject* go = gameObject();
    for (GameObject* p = go ? go->parent() : nullptr; p; p = p->parent())
        if (Canvas* c = ActiveCanvasOn(p)) top = c;
    return const_cast<Canvas*>(top);
}

Camera* Canvas::eventCamera() const {
    const Canvas* root = rootCanvas();
    switch (root->renderMode_) {
        case RenderMode::ScreenSpaceOverlay: return nullptr;
        case RenderMode::ScreenSpaceCamera: return root->worldCamera();
        case RenderMode::WorldSpace: return root->worldCamera() ? root->worldCamera() : Camera::main();
    }
    return nullptr;
}

Rect Canvas::pixelRect() const {
    const Canvas* root = rootCanvas();
    // Without a camera this mode falls through to the full screen size.
    if (root->renderMode_ == RenderMode::ScreenSpaceCamera)
        if (Camera* cam = root->worldCamera()) return cam->pixelRect();
    return Rect(0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
}

RectTransform* Canvas::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

// Starts at the object itself and returns the nearest enabled canvas, unlike rootCanvas, which
// returns the outermost.
Canvas* Canvas::Of(const GameObject* go) {
    for (; go; go = go->parent())
        if (Canvas* c = ActiveCanvasOn(go)) return c;
    return nullptr;
}

void Canvas::Serialize(Value& fields) const {
    fields.Set("renderMode", uifields::WriteEnum(renderMode_, RENDER_MODES));
    fields.Set("sortingOrder", sortingOrder_);
    fields.Set("overrideSorting", overrideSorting_);
    fields.Set("planeDistance", planeDistance_);
    fields.Set("pixelPerfect", pixelPerfect_);
    // A stored path wins over the live camera, so one that has not been resolved yet survives a
    // save.
    std::string camera = worldCameraPath_;
    if (camera.empty() && worldCamera_) camera = ObjectPath::Relative(nullptr, worldCamera_->gameObject());
    fields.Set("worldCamera", camera);
}

void Canvas::Deserialize(const Value& fields) {
    renderMode_ = uifields::ReadEnum(fields.Get("renderMode"), RENDER_MODES, renderMode_);
    sortingOrder_ = static_cast<int>(fields.GetInt("sortingOrder", sortingOrder_));
    overrideSorting_ = fields.GetBool("overrideSorting", overrideSorting_);
    planeDistance_ = static_cast<float>(fields.GetFloat("planeDistance", planeDistance_));
    pixelPerfect_ = fields.GetBool("pixelPerfect", pixelPerfect_);
    if (fields.Has("worldCamera")) {
        worldCameraPath_ = fields.GetString("worldCamera");
        // Drops the camera found for the earlier path, or worldCamera() would never look up the
        // new one.
        worldCamera_.Reset();
    }
    uifields::ReportUnknownFields(*this, StaticTypeName(), fields);
}

}  // namespace engine
