/*
 * Turns drag events into movement of the element and calls to Lua. Each handler moves the element
 * before it calls its delegate, so Lua sees the new position. The delegate call comes last because
 * it may destroy the object.
 */
#include "ui/TouchDrag.h"

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransformUtility.h"
#include "ui/DelegateCall.h"

void TouchDrag::Awake() {
    engine::GameObject* cameraObject = engine::GameObject::Find("UIRoot/UICamera");
    curCamera = cameraObject ? cameraObject->GetComponent<engine::Camera>() : nullptr;
}

void TouchDrag::OnBeginDrag(engine::PointerEventData& eventData) {
    FollowPointer(eventData);
    CallDelegate(*this, "onBeginDragInLua", onBeginDragInLua, eventData.pointerDrag.Get());
}

void TouchDrag::OnDrag(engine::PointerEventData& eventData) {
    FollowPointer(eventData);
    CallDelegate(*this, "onDragingInLua", onDragingInLua, eventData.pointerDrag.Get());
}

void TouchDrag::OnEndDrag(engine::PointerEventData& eventData) {
    FollowPointer(eventData);
    CallDelegate(*this, "onDragEndInLua", onDragEndInLua, eventData.pointerDrag.Get(), eventData.currentObject());
}

void TouchDrag::FollowPointer(const engine::PointerEventData& eventData) {
    // Without a rectangle transform, or when the pointer cannot be projected onto the rectangle's
    // plane, the element stays where it is; the handlers call their delegates all the same.
    auto* rect = dynamic_cast<engine::RectTransform*>(transform());
    if (!rect) return;
    engine::Vector3 world;
    if (engine::RectTransformUtility::ScreenPointToWorldPointInRectangle(*rect, eventData.position, curCamera.Get(),
                                                                         world))
        rect->SetPosition(world);
}
