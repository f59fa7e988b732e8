// The window on SDL's dummy video driver: it opens at the screen size, shows frames, turns its
// mouse events into engine input (y flipped) and quits the game when closed; without a usable
// video driver it refuses and the player stays headless.
#include <SDL.h>
#include <gtest/gtest.h>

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

TEST_F(ScreenWindowTest, ShowsFramesAndFeedsInput) {
    engine::ScreenWindow window;
    ASSERT_TRUE(window.Open("test", 64, 32));
    engine::Framebuffer frame(64, 32);
    frame.Clear(engine::Color32(10, 20, 30));
    window.Present(frame);

    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 10;
    e.button.y = 5;
    SDL_PushEvent(&e);
    window.PollEvents();
    engine::Input::ReadFrame();
    EXPECT_TRUE(engine::Input::GetMouseButtonDown(0));
    EXPECT_EQ(engine::Input::mousePosition(), engine::Vector2(10, 27));
    // The held left button is a finger: it began, moves with the mouse and ends with the button.
    ASSERT_EQ(engine::Input::touchCount(), 1);
    EXPECT_EQ(engine::Input::GetTouch(0).phase, engine::TouchPhase::Began);
    EXPECT_EQ(engine::Input::GetTouch(0).position, engine::Vector2(10, 27));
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

    EXPECT_FALSE(engine::Engine::IsQuitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    window.PollEvents();
    EXPECT_TRUE(engine::Engine::IsQuitRequested());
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
