#pragma once
// UINoticeTip: the modal notice of the loading phase: a title, a text and one, two or three
// buttons, each with its own action. It drives a dialog object built from a template, finding
// its parts by path; a part the object lacks is logged once when the object is set and skipped
// by every operation that would touch it. Each notice answers exactly once: the click runs the
// action, records the button's index in LastClickIndex, then hides the dialog and unbinds every
// button. A MonoSingleton; every operation carries a hook slot. Main thread only.
#include <array>
#include <functional>
#include <string>

#include "binding/HookSlot.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/runtime/Routine.h"
#include "launch/MonoSingleton.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

#define UI_NOTICE_TIP_HOOKS(OP, CTOR) \
    CTOR()                            \
    OP(get_UIGameObject, 0)           \
    OP(set_UIGameObject, 0)           \
    OP(get_IsShowing, 0)              \
    OP(set_IsShowing, 0)              \
    OP(get_LastClickIndex, 0)         \
    OP(set_LastClickIndex, 0)         \
    OP(get_isDone, 0)                 \
    OP(get_progress, 0)               \
    OP(InitGo, 0)                     \
    OP(ResetView, 0)                  \
    OP(BindButton, 0)                 \
    OP(ShowOneButtonTip, 0)           \
    OP(ShowTwoButtonTip, 0)           \
    OP(ShowThreeButtonTip, 0)         \
    OP(HideTip, 0)                    \
    OP(WaitForResponse, 0)            \
    OP(Dispose, 0)
BINDING_HOOK_TABLE(UINoticeTipHooks, "UINoticeTip", UI_NOTICE_TIP_HOOKS);

class UINoticeTip : public MonoSingleton<UINoticeTip> {
    ENGINE_TYPE(UINoticeTip, engine::Component)

public:
    using Action = std::function<void()>;

    // The template the launch sequence instantiates, as a package path.
    static constexpr const char* PREFAB_PATH = "UI/Prefabs/Common/UINoticeTip.prefab";
    static constexpr const char* NOT_SET_ERROR = "You should set UIGameObject first!";

    // Paths of the parts below the dialog object's root.
    static constexpr const char* TITLE_PATH = "ContentRoot/BgParent/TitleBg/Name";
    static constexpr const char* NOTICE_PATH = "ContentRoot/NoticeInfo";
    // Left, middle and right slot of the layout.
    static constexpr std::array<const char*, 3> BUTTON_GO_PATHS{"ContentRoot/ButtonOne", "ContentRoot/ButtonTwo",
                                                                "ContentRoot/ButtonThree"};
    static constexpr const char* BUTTON_CHILD = "/Button";
    static constexpr const char* BUTTON_TEXT_CHILD = "/Button/Text";

    UINoticeTip();

    engine::GameObject* get_UIGameObject();
    void set_UIGameObject(engine::GameObject* value);
    bool get_IsShowing();
    static int get_LastClickIndex();
    // True when the dialog object exists and the last notice has been answered.
    bool get_isDone();
    float get_progress();

    void ShowOneButtonTip(const std::string& title, const std::string& content, const std::string& btnText,
                          Action callback);
    void ShowTwoButtonTip(const std::string& title, const std::string& content, const std::string& btnText1,
                          const std::string& btnText2, Action callback1, Action callback2);
    void ShowThreeButtonTip(const std::string& title, const std::string& content, const std::string& btnText1,
                            const std::string& btnText2, const std::string& btnText3, Action callback1,
                            Action callback2, Action callback3);
    // Hides the dialog; the notice stays unanswered.
    void HideTip();
    // Finishes once the current notice is answered (at once when none waits).
    engine::Routine WaitForResponse();
    void Dispose() override;

    // One slot of the layout: its container, button and button text.
    struct Slot {
        engine::Ref<engine::GameObject> go;
        engine::Ref<engine::Button> button;
        engine::Ref<engine::Text> text;
    };
    enum SlotIndex { LEFT = 0, MIDDLE = 1, RIGHT = 2 };

private:
    void set_IsShowing(bool value);
    static void set_LastClickIndex(int value);
    void InitGo();
    void ResetView(bool isShow);
    void BindButton(int slot, int index, Action callback);
    engine::Routine WaitForResponseBody();

    engine::Ref<engine::GameObject> go;
    engine::Ref<engine::Text> titleText;
    engine::Ref<engine::Text> noticeText;
    std::array<Slot, 3> slots;
    bool IsShowing = false;
    unsigned shown_ = 0;  // notices shown so far
    static inline int LastClickIndex = 0;
};
