#pragma once
// TouchPress: turns a held press on an interface element into press events for Lua: the first
// just over `interval` seconds of game time after the pointer went down, then one every
// `interval` while it stays down (once only with invokeOnce), and a press event with false when
// it is released or leaves the element. A click that follows a press event is swallowed; a tap
// reaches onClick. Game time is scaled, so a time scale of 0 holds the press events back.
// Delegates that fail (a Lua error) are logged; the press goes on. Main thread only.
#include <functional>

#include "engine/core/Component.h"
#include "engine/ui/EventInterfaces.h"

class TouchPress : public engine::Component,
                   public engine::IPointerDownHandler,
                   public engine::IPointerUpHandler,
                   public engine::IPointerExitHandler,
                   public engine::IPointerClickHandler {
    ENGINE_TYPE(TouchPress, engine::Component)
public:
    using OnPress = std::function<void(engine::GameObject* pointerDrag, bool state)>;
    using OnClick = std::function<void(engine::GameObject* pointerDrag)>;

    bool hadInvoke = false;
    float interval = 0.1f;
    bool invokeOnce = false;
    bool isPointerDown = false;
    OnPress onPress;
    OnClick onClick;
    float recordTime = 0;

    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
    void OnPointerExit(engine::PointerEventData& eventData) override;
    void OnPointerClick(engine::PointerEventData& eventData) override;
    void SetPressCallBack(OnPress press, OnClick click, bool once, float seconds);

    void Update() override;

    void Serialize(engine::Value& fields) const override;
    void Deserialize(const engine::Value& fields) override;

private:
    void Release();
    void FirePress(bool state);
};
