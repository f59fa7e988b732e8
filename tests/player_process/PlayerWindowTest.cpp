// The player's window on a real X server without a window manager (Xvfb): a window destroyed by
// another client is a close (summary, status 0); a display that goes away ends the run with
// status 4 and the summary, instead of Xlib ending the process; without any display the
// libraries' own complaints stay off the terminal.
#include <gtest/gtest.h>

#include "tests/player_process/DemoApp.h"
#include "tests/player_process/XClient.h"
#include "tests/player_process/XvfbServer.h"

namespace {

using namespace std::chrono_literals;
using testsupport::DemoApp;
using testsupport::XvfbServer;

constexpr const char* TITLE = "com.example.gameshell.process";  // the app's identifier

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class PlayerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!x.available()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it)";
    }

    // Starts the player with a window on the server and waits for the window to show.
    std::unique_ptr<testsupport::ChildProcess> StartWithWindow(unsigned long& window) {
        auto run = app.Start({"--window", "--seconds", "60"},
                             {"DISPLAY=" + x.display(), "SDL_VIDEODRIVER=", "XDG_RUNTIME_DIR=", "WAYLAND_DISPLAY="});
        // Once the frame loop runs, the window is the one that stays (SDL may create it anew
        // for its renderer).
        run->WaitFor([&] { return Has(app.Out(), "status: "); }, 60s);
        client = std::make_unique<testsupport::XClient>(x.display());
        EXPECT_TRUE(client->connected());
        run->WaitFor([&] { return (window = client->FindWindow(TITLE)) != 0; }, 60s);
        return run;
    }

    XvfbServer x;
    DemoApp app{DemoApp::Server::None};
    std::unique_ptr<testsupport::XClient> client;
};

TEST_F(PlayerWindowTest, AWindowDestroyedByAnotherClientIsAClose) {
    unsigned long window = 0;
    auto run = StartWithWindow(window);
    ASSERT_NE(window, 0u) << app.Out() << app.Err();
    client->DestroyWindow(window);
    EXPECT_EQ(run->Wait(30s), 0) << app.Out() << app.Err();
    EXPECT_TRUE(Has(app.Out(), "; window closed\n")) << app.Out();
    EXPECT_FALSE(Has(app.Err(), "X Error")) << app.Err();
}

TEST_F(PlayerWindowTest, ALostDisplayEndsTheRunWithItsOwnStatusAndTheSummary) {
    unsigned long window = 0;
    auto run = StartWithWindow(window);
    ASSERT_NE(window, 0u) << app.Out() << app.Err();
    client->Disconnect();
    x.Kill();
    EXPECT_EQ(run->Wait(30s), 4) << app.Out() << app.Err();
    EXPECT_TRUE(Has(app.Out(), "; the window's display was lost\n")) << app.Out();
    EXPECT_FALSE(Has(app.Err(), "X connection")) << app.Err();
}

// Without a display the player runs headless and says so in its own words; what SDL's back ends
// print while they look for one (Wayland's "XDG_RUNTIME_DIR is invalid") goes to the log.
TEST(PlayerNoDisplay, LibrariesNoiseStaysOffTheTerminal) {
    DemoApp app(DemoApp::Server::None);
    auto run = app.Start({"--window", "--frames", "3"},
                         {"DISPLAY=", "SDL_VIDEODRIVER=", "XDG_RUNTIME_DIR=", "WAYLAND_DISPLAY="});
    EXPECT_EQ(run->Wait(60s), 3) << app.Out() << app.Err();
    EXPECT_TRUE(Has(app.Err(), "window: no display")) << app.Err();
    EXPECT_FALSE(Has(app.Err(), "XDG_RUNTIME_DIR")) << app.Err();
    EXPECT_FALSE(Has(app.Err(), "error:")) << app.Err();
}

}  // namespace
