/*
 * Drives a modal dialog with one, two or three buttons, and keeps the answer as a button index
 * that other code can poll or await. Setting the dialog object looks up its parts by path; after
 * that, each show call resets the view, fills the labels, turns on the slots it needs and binds
 * their actions. The answer is -1 while a notice waits, and a click replaces it after running the
 * action. That answer is shared by the whole class, while the handles and the count of shown
 * notices belong to the instance. The dialog object has to be set before a show call, which
 * otherwise just logs an error.
 */
#include "launch/UINoticeTip.h"

#include <exception>

#include "binding/Callbacks.h"
#include "binding/HookCall.h"
#include "binding/LuaRoutine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "launch/Logger.h"

namespace {

// ---- the interface parts a notice touches; a part the dialog lacks is skipped ---------------

void SetLabel(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (engine::Text* t = label.Get()) t->SetText(text);
}

void SetActive(const engine::Ref<engine::GameObject>& part, bool active) {
    if (engine::GameObject* g = part.Get()) g->SetActive(active);
}

// Listeners add up on a button, so the old ones are removed before a notice binds its own;
// otherwise one click would also run the actions of earlier notices.
void ClearClicks(const engine::Ref<engine::Button>& button) {
    if (engine::Button* b = button.Get()) b->onClick().RemoveAllListeners();
}

void ShowSlot(const UINoticeTip::Slot& slot, const std::string& text) {
    SetActive(slot.go, true);
    SetLabel(slot.text, text);
}

// The object at `path` below `root`, or none with the path logged.
engine::GameObject* FindPart(engine::GameObject& root, const std::string& path) {
    engine::GameObject* part = root.FindChild(path);
    if (!part)
        Logger::LogError("UINoticeTip: \"{0}\" has no \"{1}\"; notices leave that part out", root.GetName(), path);
    return part;
}

// The T on the object at `path` below `root`, or none with the path logged.
template <class T>
engine::Ref<T> FindPartComponent(engine::GameObject& root, const std::string& path) {
    engine::GameObject* part = FindPart(root, path);
    if (!part) return {};
    T* component = part->GetComponent<T>();
    if (!component) {
        Logger::LogError("UINoticeTip: \"{0}\" of \"{1}\" has no {2}; notices leave that part out", path,
                         root.GetName(), T::StaticTypeName());
    }
    // A missing component gives an empty handle here, which the helpers above treat as a part to
    // skip.
    return engine::Ref<T>(component);
}

// A slot's parts; a missing container is logged alone, not once more for each part inside it.
UINoticeTip::Slot FindSlot(engine::GameObject& root, const std::string& path) {
    UINoticeTip::Slot slot;
    slot.go = engine::Ref<engine::GameObject>(FindPart(root, path));
    if (slot.go.IsNull()) return slot;
    // The child paths are appended to the container's path: "ContentRoot/ButtonOne" with
    // "/Button/Text" gives "ContentRoot/ButtonOne/Button/Text", looked up from the dialog's root.
    slot.button = FindPartComponent<engine::Button>(root, path + UINoticeTip::BUTTON_CHILD);
    slot.text = FindPartComponent<engine::Text>(root, path + UINoticeTip::BUTTON_TEXT_CHILD);
    return slot;
}

}  // namespace

UINoticeTip::UINoticeTip() { HOTFIX_CTOR(UINoticeTipHooks, this); }

// ---- properties -------------------------------------------------------------------------------

engine::GameObject* UINoticeTip::get_UIGameObject() {
    HOTFIX(UINoticeTipHooks, get_UIGameObject_0, engine::GameObject*, this);
    return go.Get();
}

void UINoticeTip::set_UIGameObject(engine::GameObject* value) {
    HOTFIX(UINoticeTipHooks, set_UIGameObject_0, void, this, value);
    // Setting the same object again leaves its wiring and a notice on display untouched. A
    // different object, or null in place of one, goes through InitGo.
    if (value == go.Get()) return;
    go = engine::Ref<engine::GameObject>(value);
    InitGo();
}

bool UINoticeTip::get_IsShowing() {
    HOTFIX(UINoticeTipHooks, get_IsShowing_0, bool, this);
    return IsShowing;
}

void UINoticeTip::set_IsShowing(bool value) {
    HOTFIX(UINoticeTipHooks, set_IsShowing_0, void, this, value);
    IsShowing = value;
}

// Static like the value it reads, so the hook call passes no instance. The value starts at 0,
// which counts as answered: nothing waits before the first notice is shown.
int UINoticeTip::get_LastClickIndex() {
    HOTFIX(UINoticeTipHooks, get_LastClickIndex_0, int);
    return LastClickIndex;
}

void UINoticeTip::set_LastClickIndex(int value) {
    HOTFIX(UINoticeTipHooks, set_LastClickIndex_0, void, value);
    LastClickIndex = value;
}

bool UINoticeTip::get_isDone() {
    HOTFIX(UINoticeTipHooks, get_isDone_0, bool, this);
    return !go.IsNull() && get_LastClickIndex() != -1;
}

float UINoticeTip::get_progress() {
    HOTFIX(UINoticeTipHooks, get_progress_0, float, this);
    return 0;
}

// ---- wiring and view ---------------------------------------------------------------------------

void UINoticeTip::InitGo() {
    HOTFIX(UINoticeTipHooks, InitGo_0, void, this);
    titleText = nullptr;
    noticeText = nullptr;
    // Handles into the previous dialog are dropped before the root is tested, so setting a null
    // object leaves no part behind that could still be written to.
    slots = {};
    engine::GameObject* root = go.Get();
    if (!root) return;
    titleText = FindPartComponent<engine::Text>(*root, TITLE_PATH);
    noticeText = FindPartComponent<engine::Text>(*root, NOTICE_PATH);
    for (std::size_t i = 0; i < slots.size(); ++i) slots[i] = FindSlot(*root, BUTTON_GO_PATHS[i]);
    ResetView(IsShowing);
}

// Common start and end of a notice. Showing sets the answer back to -1 and counts the notice;
// hiding leaves the recorded answer alone. Both directions turn off the three slots and unbind
// their buttons, so a show method has to call this first and only then turn on and bind the slots
// it uses.
void UINoticeTip::ResetView(bool isShow) {
    HOTFIX(UINoticeTipHooks, ResetView_0, void, this, isShow);
    set_IsShowing(isShow);
    if (isShow) {
        set_LastClickIndex(-1);
        ++shown_;
    }
    engine::GameObject* root = go.Get();
    if (!root) return;
    root->SetActive(isShow);
    for (const Slot& slot : slots) SetActive(slot.go, false);
    for (const Slot& slot : slots) ClearClicks(slot.button);
}

// `slot` picks the place in the layout, `index` is the answer reported for it, and the two can
// differ: a single button sits in MIDDLE but reports 0. A slot outside 0 to 2, or one without a
// button, binds nothing.
void UINoticeTip::BindButton(int slot, int index, Action callback) {
    HOTFIX(UINoticeTipHooks, BindButton_0, void, this, slot, index, callback);
    engine::Button* button = slot >= 0 && slot < static_cast<int>(slots.size()) ? slots[slot].button.Get() : nullptr;
    if (!button) return;
    // The listener holds a handle instead of `this`, so it can tell when the component is gone by
    // the time of the click, or after the action has run.
    engine::Ref<UINoticeTip> self(this);
    button->onClick().AddListener([self, index, callback = std::move(callback)] {
        // Taken before the action runs, to be compared afterwards. If the first notice is up the
        // count is 1; an action that shows another makes it 2, and the click then returns without
        // touching the new notice's -1.
        const unsigned shownBefore = self.IsNull() ? 0 : self.Get()->shown_;
        if (callback) {
            // An action that fails still answers the notice: a waiting update would hang otherwise.
            try {
                callback();
            } catch (const std::exception& e) {
                Logger::LogError("UINoticeTip: the action of button {0} failed: {1}", index, e.what());
            }
        }
        // Fetched again because the action may have destroyed the component. The index is still
        // recorded in that case, since it is static, and only the hiding is left out.
        UINoticeTip* tip = self.Get();
        // An action that showed the next notice leaves it up and waiting, instead of answering and
        // hiding it with this click.
        if (tip && tip->shown_ != shownBefore) return;
        set_LastClickIndex(index);
        if (tip) tip->ResetView(false);
    });
}

// ---- the three forms ---------------------------------------------------------------------------

void UINoticeTip::ShowOneButtonTip(const std::string& title, const std::string& content, const std::string& btnText,
                                   Action callback) {
    HOTFIX(UINoticeTipHooks, ShowOneButtonTip_0, void, this, title, content, btnText, callback);
    // Tested before ResetView, so a refused call does not set the answer to -1 and leave a waiting
    // routine without a button to end it.
    if (go.IsNull()) return Logger::LogError(NOT_SET_ERROR);
    ResetView(true);
    SetLabel(titleText, title);
    SetLabel(noticeText, content);
    ShowSlot(slots[MIDDLE], btnText);
    BindButton(MIDDLE, 0, std::move(callback));
}

void UINoticeTip::ShowTwoButtonTip(const std::string& title, const std::string& content, const std::string& btnText1,
                                   const std::string& btnText2, Action callback1, Action callback2) {
    HOTFIX(UINoticeTipHooks, ShowTwoButtonTip_0, void, this, title, content, btnText1, btnText2, callback1, callback2);
    if (go.IsNull()) return Logger::LogError(NOT_SET_ERROR);
    ResetView(true);
    SetLabel(titleText, title);
    SetLabel(noticeText, content);
    ShowSlot(slots[LEFT], btnText1);
    ShowSlot(slots[RIGHT], btnText2);
    // Indexes follow the order of the arguments, not the slots: the right button answers 1 here
    // but 2 in the three-button form, where the middle one takes 1.
    BindButton(LEFT, 0, std::move(callback1));
    BindButton(RIGHT, 1, std::move(callback2));
}

void UINoticeTip::ShowThreeButtonTip(const std::string& title, const std::string& content, const std::string& btnText1,
                                     const std::string& btnText2, const std::string& btnText3, Action callback1,
                                     Action callback2, Action callback3) {
    HOTFIX(UINoticeTipHooks, ShowThreeButtonTip_0, void, this, title, content, btnText1, btnText2, btnText3, callback1,
           callback2, callback3);
    if (go.IsNull()) return Logger::LogError(NOT_SET_ERROR);
    ResetView(true);
    SetLabel(titleText, title);
    SetLabel(noticeText, content);
    ShowSlot(slots[LEFT], btnText1);
    ShowSlot(slots[MIDDLE], btnText2);
    ShowSlot(slots[RIGHT], btnText3);
    BindButton(LEFT, 0, std::move(callback1));
    BindButton(MIDDLE, 1, std::move(callback2));
    BindButton(RIGHT, 2, std::move(callback3));
}

// Only switches the root object off. The answer, the showing flag and the button listeners stay as
// they are, so a routine in WaitForResponse goes on waiting.
void UINoticeTip::HideTip() {
    HOTFIX(UINoticeTipHooks, HideTip_0, void, this);
    if (engine::GameObject* root = go.Get()) root->SetActive(false);
}

// A plain function around the coroutine: the hook line runs at the call itself, not when the
// routine is first stepped.
engine::Routine UINoticeTip::WaitForResponse() {
    HOTFIX(UINoticeTipHooks, WaitForResponse_0, engine::Routine, this);
    return WaitForResponseBody();
}

// Polls once per frame. An action that shows a follow-up notice keeps the answer at -1, so one
// wait spans the whole series of notices.
engine::Routine UINoticeTip::WaitForResponseBody() {
    while (get_LastClickIndex() == -1) co_await engine::NextFrame{};
}

void UINoticeTip::Dispose() {
    HOTFIX(UINoticeTipHooks, Dispose_0, void, this);
    if (engine::GameObject* root = go.Get()) engine::Object::Destroy(root);
    // With the handle cleared, get_isDone is false and later show calls are refused, whatever
    // answer is still stored.
    go = nullptr;
    MonoSingleton::Dispose();
}
