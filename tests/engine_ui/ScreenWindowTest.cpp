// The window on SDL's dummy video driver: it opens at the screen size, shows frames, turns its
// mouse events into engine input (y flipped) and quits the game when closed; without a usable
// video driver it refuses and the player stays headless.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/render/Framebuffer.h"
#include "engine/render/ScreenWindow.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Input.h"
#include "tests/support/LogCapture.h"

namespace {

class ScreenWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    }
    void TearDown() override {
        ::unsetenv("SDL_VIDEODRIVER");
        engine::Engine::Reset();
    }
};

void PushMouseButton(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

// The window ScreenWindow opened last (window ids grow with every window SDL opens).
SDL_Window* LatestWindow() {
    SDL_Window* latest = nullptr;
    for (std::uint32_t id = 1; id < 256; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) latest = w;
    return latest;
}

void PushWindowEvent(SDL_WindowEventID event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<std::uint8_t>(event);
    SDL_PushEvent(&e);
}

TEST_F(ScreenWindowTest, ShowsFramesAndFeedsInput) {
    engine::ScreenWindow window;
    ASSERT_TRUE(window.Open("test", 64, 32));
    engine::Framebuffer frame(64, 32);
    frame.Clear(engine::Color32(10, 20, 30));
    window.Present(frame);

    // A window pixel lands on the screen pixel it shows: the top row is y = 31, the bottom 0.
    const struct {
        int windowX, windowY;
        engine::Vector2 screen;
    } clicks[] = {{10, 5, {10, 26}}, {0, 0, {0, 31}}, {63, 31, {63, 0}}};
    for (const auto& c : clicks) {
        PushMouseButton(c.windowX, c.windowY);
        window.PollEvents();
        engine::Input::ReadFrame();
        EXPECT_TRUE(engine::Input::GetMouseButtonDown(0));
        EXPECT_EQ(engine::Input::mousePosition(), c.screen) << c.windowX << "," << c.windowY;
        engine::Input::InjectMouseButton(0, false);
        engine::Input::ReadFrame();
    }

    EXPECT_FALSE(engine::Engine::IsQuitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    window.PollEvents();
    EXPECT_TRUE(engine::Engine::IsQuitRequested());
    EXPECT_TRUE(window.closed());
    EXPECT_FALSE(window.displayLost());
    window.Close();
    EXPECT_FALSE(window.isOpen());
}

TEST_F(ScreenWindowTest, KeysTextAndFingersReachInput) {
    engine::ScreenWindow window;
    ASSERT_TRUE(window.Open("test", 64, 32));
    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_UP;
    push(key);
    key.key.keysym.sym = SDLK_a;
    push(key);
    key.key.keysym.sym = SDLK_BACKSPACE;
    push(key);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "a");
    push(text);
    // Two fingers with SDL's large ids become fingers 0 and 1; a finger that lifts frees its id.
    for (SDL_FingerID id : {SDL_FingerID{900001}, SDL_FingerID{900002}}) {
        SDL_Event finger{};
        finger.type = SDL_FINGERDOWN;
        finger.tfinger.fingerId = id;
        finger.tfinger.x = 0.5f;
        finger.tfinger.y = 0.25f;
        push(finger);
    }
    window.PollEvents();
    engine::Input::ReadFrame();
    EXPECT_TRUE(engine::Input::GetKeyDown(engine::KeyCode::UpArrow));
    EXPECT_TRUE(engine::Input::GetKey(engine::KeyCode::A));
    EXPECT_EQ(engine::Input::inputString(), "\ba");
    ASSERT_EQ(engine::Input::touchCount(), 2);
    EXPECT_EQ(engine::Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(engine::Input::GetTouch(1).fingerId, 1);
    EXPECT_EQ(engine::Input::GetTouch(0).position, engine::Vector2(32, 24));

    SDL_Event up{};
    up.type = SDL_FINGERUP;
    up.tfinger.fingerId = 900001;
    push(up);
    SDL_Event again{};
    again.type = SDL_FINGERDOWN;
    again.tfinger.fingerId = 900003;
    push(again);
    window.PollEvents();
    engine::Input::ReadFrame();
    // The freed id is given to the new finger, which begins once the old one's end was seen.
    ASSERT_EQ(engine::Input::touchCount(), 2);
    EXPECT_EQ(engine::Input::GetTouch(0).phase, engine::TouchPhase::Ended);
    engine::Input::ReadFrame();
    ASSERT_EQ(engine::Input::touchCount(), 2);
    EXPECT_EQ(engine::Input::GetTouch(1).fingerId, 0);
    EXPECT_EQ(engine::Input::GetTouch(1).phase, engine::TouchPhase::Began);
    window.Close();
}

TEST_F(ScreenWindowTest, TheHeldLeftButtonIsAFinger) {
    engine::ScreenWindow window;
    ASSERT_TRUE(window.Open("test", 64, 32));
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 10;
    e.button.y = 5;
    SDL_PushEvent(&e);
    window.PollEvents();
    engine::Input::ReadFrame();
    ASSERT_EQ(engine::Input::touchCount(), 1);
    EXPECT_EQ(engine::Input::GetTouch(0).phase, engine::TouchPhase::Began);
    EXPECT_EQ(engine::Input::GetTouch(0).position, engine::Vector2(10, 26));
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 14;
    move.motion.y = 5;
    SDL_PushEvent(&move);
    window.PollEvents();
    engine::Input::ReadFrame();
    EXPECT_EQ(engine::Input::GetTouch(0).phase, engine::TouchPhase::Moved);
    EXPECT_EQ(engine::Input::GetTouch(0).deltaPosition, engine::Vector2(4, 0));
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
    window.PollEvents();
    engine::Input::ReadFrame();
    EXPECT_EQ(engine::Input::GetTouch(0).phase, engine::TouchPhase::Ended);
    EXPECT_TRUE(engine::Input::GetMouseButtonUp(0));
    // A move with the button up is the mouse's only.
    SDL_PushEvent(&move);
    window.PollEvents();
    engine::Input::ReadFrame();
    EXPECT_EQ(engine::Input::touchCount(), 0);
    window.Close();
}

// A window twice as wide as the screen shows it in the middle with bars at the sides: touches
// (normalised to the whole window) go through the same letterbox as the mouse.
TEST_F(ScreenWindowTest, TouchesAreMappedThroughTheLetterbox) {
    engine::ScreenWindow window;
    ASSERT_TRUE(window.Open("test", 64, 32));
    SDL_SetWindowSize(LatestWindow(), 128, 32);
    const struct {
        float nx, ny;
        engine::Vector2 screen;
    } touches[] = {{0.5f, 0.5f, {32, 16}}, {0.25f, 0.25f, {0, 24}}, {0.75f, 1.0f, {64, 0}}, {0.125f, 0.5f, {0, 16}}};
    for (const auto& t : touches) {
        SDL_Event e{};
        e.type = SDL_FINGERDOWN;
        e.tfinger.x = t.nx;
        e.tfinger.y = t.ny;
        SDL_PushEvent(&e);
        window.PollEvents();
        engine::Input::ReadFrame();
        ASSERT_EQ(engine::Input::touchCount(), 1);
        EXPECT_EQ(engine::Input::GetTouch(0).position, t.screen) << t.nx << "," << t.ny;
        SDL_Event up = e;
        up.type = SDL_FINGERUP;
        SDL_PushEvent(&up);
        window.PollEvents();
        engine::Input::ReadFrame();
        engine::Input::ReadFrame();
    }
}

// An idle screen is not presented again, nor anything while the window is minimised; a window
// that comes back, or is exposed, gets the frame again.
TEST_F(ScreenWindowTest, PresentsOnlyChangedFramesAndNothingWhileMinimised) {
    engine::ScreenWindow window;
    ASSERT_TRUE(window.Open("test", 64, 32));
    engine::Framebuffer frame(64, 32);
    const auto step = [&](auto change) {
        change();
        window.PollEvents();
        window.Present(frame);
        return window.presentCount();
    };
    EXPECT_EQ(step([] {}), 1u);
    EXPECT_EQ(step([] {}), 1u) << "the same frame again";
    EXPECT_EQ(step([&] { frame.SetPixel(3, 3, engine::Color32(255, 0, 0)); }), 2u);
    EXPECT_EQ(step([] { PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED); }), 2u);
    EXPECT_EQ(step([&] { frame.SetPixel(4, 4, engine::Color32(0, 255, 0)); }), 2u) << "minimised";
    EXPECT_EQ(step([] { PushWindowEvent(SDL_WINDOWEVENT_RESTORED); }), 3u);
    EXPECT_EQ(step([] { PushWindowEvent(SDL_WINDOWEVENT_EXPOSED); }), 4u) << "the window lost its contents";
    EXPECT_EQ(step([] {}), 4u);
}

TEST_F(ScreenWindowTest, NoDisplayLeavesItClosed) {
    testsupport::LogCapture log;
    ::setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    engine::ScreenWindow window;
    EXPECT_FALSE(window.Open("test", 64, 32));
    EXPECT_FALSE(window.isOpen());
    EXPECT_TRUE(log.Contains("running headless"));
    window.Present(engine::Framebuffer(64, 32));  // harmless
}

}  // namespace
