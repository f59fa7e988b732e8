/*
 * Sets up the player's interface output, its optional window and its scripted clicks.
 * ParsePlayerClick reads one click option; Start takes the parsed list, attaches the UI renderer,
 * makes sure clicks have an event system to reach, schedules them by frame and opens the window if
 * asked.
 */
#include "tools/run/PlayerScreen.h"

#include <charconv>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/render/ScreenWindow.h"
#include "engine/runtime/Debug.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Input.h"
#include "engine/runtime/Screen.h"
#include "engine/runtime/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UIRenderer.h"

namespace tools {

namespace {

// Succeeds only if the whole text is one number, so "12px" and an empty text fail.
template <class T>
bool Number(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// The position goes in first, so that the button acts at the new place; press and release are both
// injected ahead of the same frame.
void InjectClick(const PlayerClick& c) {
    engine::Input::InjectMousePosition({c.x, c.y});
    engine::Input::InjectMouseButton(0, true);
    engine::Input::InjectMouseButton(0, false);
}

// Pointer input reaches the interface only through an event system; the launch scene names an
// "EventSystem" object, which may not carry one yet.
void EnsureEventSystem() {
    if (engine::Object::FindObjectOfType<engine::EventSystem>()) return;
    engine::GameObject* go = engine::GameObject::Find("EventSystem");
    if (!go) go = engine::GameObject::Create("EventSystem");
    go->AddComponent<engine::EventSystem>();
}

}  // namespace

bool ParsePlayerClick(const std::string& text, PlayerClick& click, std::string& error) {
    // For "10,20@3" the comma is at 2 and the '@' at 5, giving x from "10", y from the two
    // characters after the comma, and frame 3. On failure `click` may be partly filled.
    const auto comma = text.find(','), at = text.find('@');
    if (comma == std::string::npos || at == std::string::npos || at < comma ||
        !Number(std::string_view(text).substr(0, comma), click.x) ||
        !Number(std::string_view(text).substr(comma + 1, at - comma - 1), click.y) ||
        !Number(std::string_view(text).substr(at + 1), click.frame) || click.frame < 1) {
        error = "--click needs X,Y@FRAME (pixels from the lower-left corner, frames from 1), not " + text;
        return false;
    }
    return true;
}

// Defined here, where ScreenWindow is a complete type, as destroying window_ requires.
PlayerScreen::PlayerScreen() = default;
PlayerScreen::~PlayerScreen() = default;

// Without a window all three queries answer false, so a run without one reads as neither closed
// nor lost.
bool PlayerScreen::hasWindow() const { return window_ && window_->isOpen(); }
bool PlayerScreen::closed() const { return window_ && window_->closed(); }
bool PlayerScreen::displayLost() const { return window_ && window_->displayLost(); }

std::unique_ptr<PlayerScreen> PlayerScreen::Start(bool window, const std::vector<PlayerClick>& clicks,
                                                  const std::string& title) {
    std::unique_ptr<PlayerScreen> screen(new PlayerScreen());
    engine::UIRenderer::Attach();
    if (window || !clicks.empty()) EnsureEventSystem();
    // Input is read at a frame's start: a click for frame N is injected after frame N - 1.
    for (const PlayerClick& c : clicks)
        if (c.frame <= engine::Time::frameCount() + 1) InjectClick(c);
    // Clicks due by the coming frame, late ones included, went in above; the callback handles
    // later frames by exact match. It copies the list because it runs after Start has returned.
    if (!clicks.empty()) {
        engine::Engine::AddFrameCallback(engine::FramePhase::PostFrame, [clicks] {
            const auto next = engine::Time::frameCount() + 1;
            for (const PlayerClick& c : clicks)
                if (c.frame == next) InjectClick(c);
        });
    }
    if (window) {
        screen->window_ = std::make_unique<engine::ScreenWindow>();
        if (screen->window_->Open(title, engine::Screen::width(), engine::Screen::height())) {
            screen->window_->AttachToFrameLoop();
        } else {
            // A window that fails to open does not fail Start: the caller still gets an object,
            // and hasWindow() tells the difference.
            screen->window_.reset();
        }
    }
    return screen;
}

}  // namespace tools
