// How a run of the player ends, seen from outside: SIGINT and SIGTERM stop it cleanly in the
// headless mode too (summary, a whole recording, status 0), a second signal ends it at once, and
// a limit that comes before the game started gives status 3 with the reason in the summary.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>

#include "tests/player_process/DemoApp.h"

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;
using testsupport::DemoApp;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(PlayerStop, SignalsEndAHeadlessRunLikeClosingTheWindow) {
    const std::pair<int, const char*> cases[] = {{SIGINT, "stopped by SIGINT"}, {SIGTERM, "stopped by SIGTERM"}};
    for (const auto& [sig, reason] : cases) {
        SCOPED_TRACE(reason);
        DemoApp app(DemoApp::Server::None);
        const fs::path wav = app.dir().path() / "mix.wav";
        auto run = app.Start({"--seconds", "60", "--record-audio", wav.string()});
        ASSERT_TRUE(run->WaitFor([&] { return Has(app.Out(), "status: "); }, 60s)) << app.Out() << app.Err();
        run->Signal(sig);
        ASSERT_EQ(run->Wait(30s), 0) << app.Out() << app.Err();
        EXPECT_TRUE(Has(app.Out(), std::string("; ") + reason + "\n")) << app.Out();
        EXPECT_TRUE(fs::exists(wav));
        EXPECT_FALSE(fs::exists(wav.string() + ".part"));
        EXPECT_EQ(app.dir().Read("mix.wav").substr(0, 4), "RIFF");
    }
}

TEST(PlayerStop, ASecondSignalEndsTheRunAtOnce) {
    DemoApp app(DemoApp::Server::None);
    auto run = app.Start({"--seconds", "60"});
    ASSERT_TRUE(run->WaitFor([&] { return Has(app.Out(), "status: "); }, 60s)) << app.Out() << app.Err();
    // Two different signals, so that the second cannot merge with the first while pending.
    run->Signal(SIGINT);
    run->Signal(SIGTERM);
    const int status = run->Wait(30s);
    EXPECT_TRUE(status == 128 + SIGINT || status == 128 + SIGTERM) << status << app.Out();
}

struct LimitCase {
    DemoApp::Server server;
    std::vector<std::string> args;
    int status;
    const char* summary;
};

TEST(PlayerStop, ALimitBeforeTheGameStartedIsNotASuccess) {
    const LimitCase cases[] = {
        {DemoApp::Server::None, {"--frames", "30"}, 3, "game not started; --frames 30 reached before the game started"},
        {DemoApp::Server::None, {"--seconds", "0.5"}, 3, "--seconds 0.5 reached before the game started"},
        {DemoApp::Server::UpToDate, {"--seconds", "60", "--game-seconds", "0.1"}, 0, "; game started\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summary);
        DemoApp app(c.server);
        auto run = app.Start(c.args);
        EXPECT_EQ(run->Wait(90s), c.status) << app.Out() << app.Err();
        EXPECT_TRUE(Has(app.Out(), c.summary)) << app.Out();
    }
}

}  // namespace
