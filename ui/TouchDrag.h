#pragma once
// TouchDrag: makes an interface element follow the pointer while it is dragged, its pivot on
// the pointer, on the plane of its own rectangle as seen through the interface camera
// ("UIRoot/UICamera", found when the component is created), and tells Lua when a drag starts,
// moves and ends. Delegates that fail (a Lua error) are logged; the drag goes on. Main thread.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventInterfaces.h"

class TouchDrag : public engine::Component,
                  public engine::IBeginDragHandler,
                  public engine::IDragHandler,
                  public engine::IEndDragHandler {
    ENGINE_TYPE(TouchDrag, engine::Component)
public:
    using OnBeginDragInLua = std::function<void(engine::GameObject* pointerDrag)>;
    using OnDragingInLua = std::function<void(engine::GameObject* pointerDrag)>;
    using OnDragEndInLua = std::function<void(engine::GameObject* pointerDrag, engine::GameObject* targetGo)>;

    engine::Ref<engine::Camera> curCamera;
    OnBeginDragInLua onBeginDragInLua;
    OnDragingInLua onDragingInLua;
    OnDragEndInLua onDragEndInLua;

    void Awake() override;
    void OnBeginDrag(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnEndDrag(engine::PointerEventData& eventData) override;

private:
    void FollowPointer(const engine::PointerEventData& eventData);
};
