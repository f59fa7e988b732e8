/*
 * Builds a throwaway copy of the demo game and launches the player binary on it. The constructor
 * copies and packs the app, picks a host, and writes that host into app.json last, so the optional
 * server must already be running. Start then points each child at folders inside the same
 * temporary directory, where its output can be read back.
 */
#include "tests/player_process/DemoApp.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tools/pack/PackTool.h"

namespace fs = std::filesystem;

namespace testsupport {

namespace {
constexpr const char* DEMO = GAMESHELL_SOURCE_DIR "/examples/demo";
}  // namespace

DemoApp::DemoApp(Server server) {
    fs::copy(fs::path(DEMO) / "app", dir_.path() / "app", fs::copy_options::recursive);
    tools::PackOptions o;
    o.projectDir = (fs::path(DEMO) / "project").string();
    // Must match "res_ver" and "ver" in the URL list below, or UpToDate would no longer name the
    // packaged version.
    o.version = "1.0.0";
    o.packagedDir = (dir_.path() / "app/packaged").string();
    o.channel = "Android_Velmora";
    tools::PackSummary summary;
    std::string error;
    // EXPECT, because gtest's ASSERT macros return from the function and cannot be used in a
    // constructor; setup carries on after a failure.
    EXPECT_TRUE(tools::PackTool::Pack(o, summary, error)) << error;

    std::string host = "127.0.0.1:9";  // discard: nothing answers there
    if (server == Server::UpToDate) {
        fs::create_directories(dir_.path() / "server");
        tools::ServeOptions serve;
        serve.root = (dir_.path() / "server").string();
        // Port 0 lets the system choose a free port, so the real number is known only after Start.
        serve.port = 0;
        serve.keepAlive = false;
        server_ = std::make_unique<tools::ServeTool>(serve);
        EXPECT_TRUE(server_->Start(error)) << error;
        host = "127.0.0.1:" + std::to_string(server_->port());
        dir_.Write("server/apk/velmora_android_verify", "{}");
        dir_.Write("server/apk/velmora_android",
                   R"({"res_url": "http://)" + host + R"(/res/", "res_ver": "1.0.0", "ver": "1.0.0"})");
    }
    dir_.Write("app/app.json", R"({"identifier": "com.example.gameshell.process", "systemLanguage": "English",
        "packaged": "packaged", "screen": {"width": 320, "height": 180}, "servers": {"velmoraConfig": ")" +
                                   host + R"("}})");
}

DemoApp::~DemoApp() {
    // Null for Server::None.
    if (server_) server_->Stop();
}

std::unique_ptr<ChildProcess> DemoApp::Start(const std::vector<std::string>& extra,
                                             const std::vector<std::string>& env) const {
    std::vector<std::string> args{"run",          (dir_.path() / "app").string(),
                                  "--persistent", (dir_.path() / "persistent").string(),
                                  "--cache",      (dir_.path() / "cache").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return std::make_unique<ChildProcess>(GAMESHELL_BINARY, args, dir_.path() / "run.out", dir_.path() / "run.err",
                                          env);
}

}  // namespace testsupport
