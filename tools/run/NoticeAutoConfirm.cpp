/*
 * Answers the game's notice dialogs without a player by clicking their first available button.
 * Attach registers a frame callback, and on each run Step looks for a waiting notice, counts how
 * long it has been up and, after the delay, sends a click through the event system at the button's
 * centre. The State object carries the count from frame to frame.
 */
#include "tools/run/NoticeAutoConfirm.h"

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/runtime/Debug.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UILayout.h"
#include "launch/UINoticeTip.h"

namespace tools {

namespace {

// A missing child or text component gives an empty string, so the log line can still be written.
std::string TextAt(engine::GameObject& root, const std::string& path) {
    engine::GameObject* go = root.FindChild(path);
    engine::Text* text = go ? go->GetComponent<engine::Text>() : nullptr;
    return text ? text->text() : std::string();
}

// The first shown slot's button graphic, left to right; null when none can be clicked.
engine::Graphic* FirstButton(engine::GameObject& dialog, std::string& label) {
    for (const char* slot : UINoticeTip::BUTTON_GO_PATHS) {
        engine::GameObject* container = dialog.FindChild(slot);
        if (!container || !container->activeInHierarchy()) continue;
        engine::GameObject* buttonGo = container->FindChild("Button");
        engine::Button* button = buttonGo ? buttonGo->GetComponent<engine::Button>() : nullptr;
        engine::Graphic* graphic = button ? button->targetGraphic() : nullptr;
        if (!graphic) continue;
        label = TextAt(dialog, std::string(slot) + UINoticeTip::BUTTON_TEXT_CHILD);
        return graphic;
    }
    return nullptr;
}

// The dialog object of a notice waiting for its answer, or null.
engine::GameObject* WaitingDialog() {
    if (!UINoticeTip::HasInstance()) return nullptr;
    UINoticeTip* tip = UINoticeTip::Instance();
    engine::GameObject* dialog = tip->get_UIGameObject();
    // An index of -1 is taken to mean that no button has been clicked yet.
    const bool waiting = tip->get_IsShowing() && UINoticeTip::get_LastClickIndex() == -1;
    return waiting && dialog && dialog->activeInHierarchy() ? dialog : nullptr;
}

// Belongs to the notice now on screen: shownFrames counts its consecutive waiting frames, and both
// it and reportedStuck are reset once no notice waits.
struct State {
    int delayFrames;
    int shownFrames = 0;
    bool reportedStuck = false;
};

void Step(State& state) {
    engine::GameObject* dialog = WaitingDialog();
    if (!dialog) {
        state.shownFrames = 0;
        state.reportedStuck = false;
        return;
    }
    // With a delay of 3, the first two frames return here and the third goes on to click.
    if (++state.shownFrames < state.delayFrames) return;
    std::string label;
    engine::Graphic* button = FirstButton(*dialog, label);
    engine::EventSystem* events = engine::EventSystem::current();
    if (!button || !events) {
        if (!state.reportedStuck) {
            engine::Debug::LogError(std::string("auto-confirm: the notice cannot be clicked (") +
                                    (events ? "no button shown" : "no event system") + ")");
        }
        // The frame count is not reset here, so the click is tried again on every following frame,
        // while this flag keeps the error to one log entry per wait.
        state.reportedStuck = true;
        return;
    }
    engine::Debug::Log("auto-confirm: answered the notice \"" + TextAt(*dialog, UINoticeTip::TITLE_PATH) +
                       "\" with \"" + label + "\"");
    engine::UILayout::Update();  // the rectangles of a notice shown since the last pass
    // The position is read after the layout pass, since an older rectangle could put the click
    // beside the button.
    events->Click(button->screenRect().center());
    // Starts the delay afresh, so a notice that is still waiting, or one that follows at once, is
    // not clicked on the very next frame.
    state.shownFrames = 0;
}

}  // namespace

int NoticeAutoConfirm::Attach(int delayFrames) {
    // Delays below 1 are raised to 1, which clicks on the first frame a notice is seen waiting.
    // The callback shares ownership of the state, which therefore outlives this call.
    auto state = std::make_shared<State>(State{delayFrames < 1 ? 1 : delayFrames});
    return engine::Engine::AddFrameCallback(engine::FramePhase::PreLateUpdate, [state] { Step(*state); });
}

}  // namespace tools
