// The window on SDL's dummy video driver: it opens at the screen size, shows frames, turns its
// mouse events into engine input (y flipped) and quits the game when closed; without a usable
// video driver it refuses and the player stays headless.
#include <SDL.h>
#include <gtest/gtest.h>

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

    EXPECT_FALSE(engine::Engine::IsQuitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    window.PollEvents();
    EXPECT_TRUE(engine::Engine::IsQuitRequested());
    window.Close();
    EXPECT_FALSE(window.isOpen());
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
