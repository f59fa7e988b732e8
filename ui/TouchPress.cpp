/*
 * Tells a held press from a click. Pointer down starts the clock, Update reports a press once the
 * hold exceeds `interval`, and release or leaving the element reports its end. hadInvoke outlives
 * the release until the next pointer down, so a click that follows a reported press is dropped.
 */
#include "ui/TouchPress.h"

#include "engine/runtime/Time.h"
#include "ui/DelegateCall.h"

namespace {
// Game time as the press rule compares it: single precision seconds.
float GameTime() { return static_cast<float>(engine::Time::time()); }
}  // namespace

void TouchPress::OnPointerDown(engine::PointerEventData&) {
    hadInvoke = false;
    isPointerDown = true;
    recordTime = GameTime();
}

void TouchPress::OnPointerUp(engine::PointerEventData&) { Release(); }
void TouchPress::OnPointerExit(engine::PointerEventData&) { Release(); }

void TouchPress::OnPointerClick(engine::PointerEventData&) {
    if (hadInvoke) return;
    CallDelegate(*this, "onClick", onClick, gameObject());
}

void TouchPress::SetPressCallBack(OnPress press, OnClick click, bool once, float seconds) {
    onPress = std::move(press);
    onClick = std::move(click);
    invokeOnce = once;
    interval = seconds;
}

void TouchPress::Update() {
    if (invokeOnce && hadInvoke) return;
    if (!isPointerDown) return;
    const float now = GameTime();
    if (now - recordTime > interval) {
        hadInvoke = true;
        // Restarting from now makes a longer hold report again after each further interval, unless
        // invokeOnce is set. The state is updated before the delegate runs, so the delegate sees
        // it current.
        recordTime = now;
        FirePress(true);
    }
}

void TouchPress::Release() {
    // Leaving and then lifting the pointer reports the end once. A short tap also gets this false,
    // with no true before it.
    if (!isPointerDown) return;
    isPointerDown = false;
    FirePress(false);
}

void TouchPress::FirePress(bool state) { CallDelegate(*this, "onPress", onPress, gameObject(), state); }

void TouchPress::Serialize(engine::Value& fields) const {
    fields.Set("interval", interval);
    fields.Set("invokeOnce", invokeOnce);
}

void TouchPress::Deserialize(const engine::Value& fields) {
    interval = static_cast<float>(fields.GetFloat("interval", interval));
    invokeOnce = fields.GetBool("invokeOnce", invokeOnce);
}
