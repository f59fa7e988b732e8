#include "tools/run/PlayerTool.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <unistd.h>

#include <fmt/format.h>

#include "engine/audio/AudioTypes.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/PlatformServices.h"
#include "engine/render/Camera.h"
#include "engine/render/ScreenCapture.h"
#include "engine/runtime/AppConfig.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Debug.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/StderrCapture.h"
#include "engine/runtime/Time.h"
#include "engine/skeleton/SkeletonDataAsset.h"
#include "engine/ui/UiTypes.h"
#include "launch/chain/GameLaunch.h"
#include "tools/run/NoticeAutoConfirm.h"
#include "tools/run/PlayerAssets.h"
#include "tools/run/PlayerConsole.h"
#include "tools/run/PlayerScenes.h"
#include "tools/run/PlayerScreen.h"
#include "tools/run/PlayerStop.h"
#include "ui/UiComponentTypes.h"
#include "update/UpdateOutcome.h"

namespace fs = std::filesystem;

namespace tools {

namespace {

// Scenes come from APP_DIR/scenes/<name>.json; a name that would leave the folder is refused.
bool ReadScene(const fs::path& appDir, std::string_view name, std::string& json) {
    if (name.empty() || name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
        name.find("..") != std::string_view::npos) {
        engine::Debug::LogError("run: refused scene name " + std::string(name));
        return false;
    }
    std::ifstream in(appDir / "scenes" / (std::string(name) + ".json"), std::ios::binary);
    // A missing file is not logged here; for the launch scene the caller reports the failed load.
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    json = text.str();
    return true;
}

struct StderrKeptOffTheTerminal {
    explicit StderrKeptOffTheTerminal(bool on) { engine::StderrCapture::SetEnabled(on); }
    StderrKeptOffTheTerminal(const StderrKeptOffTheTerminal&) = delete;
    StderrKeptOffTheTerminal& operator=(const StderrKeptOffTheTerminal&) = delete;
    ~StderrKeptOffTheTerminal() { engine::StderrCapture::SetEnabled(false); }
};

struct AudioOutputsClosed {
    AudioOutputsClosed() = default;
    AudioOutputsClosed(const AudioOutputsClosed&) = delete;
    AudioOutputsClosed& operator=(const AudioOutputsClosed&) = delete;
    ~AudioOutputsClosed() { DetachPlayerAudio(); }
};

struct PlayerEnd {
    int status;
    std::string reason;  // for the summary; empty when the game quit by itself
};

std::string LaunchSceneName() {
    auto text = engine::Application::config().SectionText("launchScene");
    // The section comes as raw JSON text, so the quotes are cut off: "Arena" with its quotes is 7
    // characters, and substr(1, 5) leaves Arena. The size check keeps a lone quote from counting
    // as both ends. Anything that is not a quoted string falls back to the default.
    if (text && text->size() >= 2 && text->front() == '"' && text->back() == '"')
        return text->substr(1, text->size() - 2);
    return "Launch";
}

// Why the frame loop ended, and the status that gives: a stop the user asked for (a signal, the
// window closed) or the game's own quit is a good end; a limit that came before the game started
// is not, so that scripts and CI notice a run that never reached the game.
PlayerEnd EndOfRun(const PlayerOptions& options, std::int64_t frames, const PlayerStop& stop,
                   const PlayerScreen& screen, bool gameExpected, bool gameStarted) {
    if (screen.displayLost()) return {PLAYER_DISPLAY_LOST, "the window's display was lost"};
    if (stop.signal() != 0) return {PLAYER_OK, "stopped by " + stop.signalName()};
    if (engine::Engine::IsQuitRequested()) return {PLAYER_OK, screen.closed() ? "window closed" : ""};
    const std::string limit = options.maxFrames > 0 && frames >= options.maxFrames
                                  ? "--frames " + std::to_string(options.maxFrames)
                                  : "--seconds " + fmt::format("{:g}", options.maxSeconds);
    if (gameExpected && !gameStarted) return {PLAYER_NOT_STARTED, limit + " reached before the game started"};
    return {PLAYER_OK, limit + " reached"};
}

}  // namespace

int RunPlayer(const PlayerOptions& options) {
    const fs::path appDir = fs::absolute(options.appDir).lexically_normal();
    if (!fs::is_directory(appDir)) {
        std::fprintf(stderr, "gameshell run: APP_DIR %s is not a folder\n", appDir.c_str());
        return PLAYER_FAILED;
    }
    if (!fs::is_regular_file(appDir / "app.json")) {
        std::fprintf(stderr, "gameshell run: no app.json found at %s (APP_DIR must be an application folder)\n",
                     (appDir / "app.json").c_str());
        return PLAYER_FAILED;
    }
    // Taken before anything slow happens, so that a stop asked for during the launch is a clean
    // one too.
    PlayerStop stop;
    // What SDL's back ends print goes to the log unless every line is wanted on the terminal.
    const StderrKeptOffTheTerminal quietLibraries(!options.verbose);
    engine::AppOptions app;
    app.appDir = appDir;
    app.persistentDir = options.persistentDir;
    app.cacheDir = options.cacheDir;
    engine::Application::Configure(app);
    engine::Debug::SetLogFile(engine::Application::persistentDataPath() + "/gameshell.log");
    PlayerConsole console(std::cout, isatty(STDOUT_FILENO) == 1, options.verbose,
                          {options.screenshots, options.gameSeconds});
    // The sound device runs before the first frame mixes anything, so the start of the music
    // is heard.
    if (!AttachPlayerAudio(options.audio)) return PLAYER_FAILED;
    // Every way out closes the outputs: the recording is complete, the device drained.
    const AudioOutputsClosed audioOutputsClosed;
    engine::RegisterRenderTypes();
    engine::RegisterAudioTypes();  // before the launch scene names its components
    engine::RegisterUiTypes();
    engine::RegisterSkeletonTypes();
    RegisterUiComponentTypes();  // launch scenes may name the interface components
    engine::RegisterType<GameLaunch>();
    engine::PlatformServices::Attach();
    PlayerAssets::Attach();  // templates from bundles name their images and fonts

    engine::SceneManager::SetSceneSource([appDir](std::string_view name, engine::Value& document) {
        std::string json;
        if (!ReadScene(appDir, name, json)) return false;
        std::string error;
        if (!engine::Value::ParseJson(json, document, &error)) {
            engine::Debug::LogError("run: scene " + std::string(name) + " does not parse: " + error);
            return false;
        }
        return true;
    });
    const std::string launch = LaunchSceneName();
    const fs::path launchFile = appDir / "scenes" / (launch + ".json");
    if (!fs::is_regular_file(launchFile)) {
        engine::Debug::LogError("run: no launch scene " + launch + " found at " + launchFile.string());
        return PLAYER_FAILED;
    }
    engine::SceneManager::SetBuildScenes(ListPlayerScenes(appDir, launch));
    if (!engine::SceneManager::LoadScene(launch)) {
        engine::Debug::LogError("run: cannot load the launch scene " + launch + " (" + launchFile.string() + ")");
        return PLAYER_FAILED;
    }
    // A launch scene with the launch chain is expected to start the game; one without (a bare
    // interface scene) has no game start to wait for.
    const bool gameExpected = engine::Object::FindObjectOfType<GameLaunch>(true) != nullptr;
    const auto screen =
        PlayerScreen::Start(options.ui.window, options.ui.clicks, engine::Application::config().identifier);
    SchedulePlayerTouches(options.ui.touches);
    SchedulePlayerKeys(options.ui.keys);
    if (options.screenshotEvery > 0) {
        const int every = options.screenshotEvery;
        engine::Engine::AddFrameCallback(engine::FramePhase::PostFrame, [every] {
            const auto frame = engine::Time::frameCount();
            if (frame % every == 0) {
                engine::ScreenCapture::CaptureScreenshot(engine::Application::temporaryCachePath() + "/frame_" +
                                                         std::to_string(frame) + ".png");
            }
        });
    }
    if (options.autoConfirm) NoticeAutoConfirm::Attach();
    engine::RunLimits limits;
    limits.maxFrames = options.maxFrames;
    limits.maxSeconds = options.maxSeconds;
    const auto frames = engine::Engine::Run(limits);
    const PlayerEnd end = EndOfRun(options, frames, stop, *screen, gameExpected, console.summary().gameStarted);
    DetachPlayerAudio();
    PlayerAssets::Detach();
    engine::Debug::Log("run: " + std::to_string(frames) + " frames" + (end.reason.empty() ? "" : "; " + end.reason));
    console.Finish(frames, end.reason);
    // A run that ended well tells the update's outcome apart: kept the old content, rolled back.
    if (end.status == PLAYER_OK && stop.signal() == 0) return UpdateOutcome::ExitStatus(UpdateOutcome::Get());
    return end.status;
}

}  // namespace tools
