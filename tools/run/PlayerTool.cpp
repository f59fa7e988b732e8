#include "tools/run/PlayerTool.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <unistd.h>

#include "engine/audio/AudioTypes.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/PlatformServices.h"
#include "engine/render/Camera.h"
#include "engine/render/ScreenCapture.h"
#include "engine/runtime/AppConfig.h"
#include "update/UpdateOutcome.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Debug.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Time.h"
#include "engine/ui/UiTypes.h"
#include "launch/chain/GameLaunch.h"
#include "tools/run/NoticeAutoConfirm.h"
#include "tools/run/PlayerAssets.h"
#include "tools/run/PlayerConsole.h"
#include "tools/run/PlayerScreen.h"
#include "ui/UiComponentTypes.h"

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
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    json = text.str();
    return true;
}

std::string LaunchSceneName() {
    auto text = engine::Application::config().SectionText("launchScene");
    if (text && text->size() >= 2 && text->front() == '"' && text->back() == '"')
        return text->substr(1, text->size() - 2);
    return "Launch";
}

}  // namespace

int RunPlayer(const PlayerOptions& options) {
    const fs::path appDir = fs::absolute(options.appDir);
    if (!fs::is_directory(appDir)) {
        std::fprintf(stderr, "gameshell run: %s is not a folder\n", appDir.c_str());
        return 1;
    }
    engine::AppOptions app;
    app.appDir = appDir;
    app.persistentDir = options.persistentDir;
    app.cacheDir = options.cacheDir;
    engine::Application::Configure(app);
    engine::Debug::SetLogFile(engine::Application::persistentDataPath() + "/gameshell.log");
    PlayerConsole console(std::cout, isatty(STDOUT_FILENO) == 1, options.verbose,
                          {options.screenshots, options.gameSeconds});
    engine::RegisterRenderTypes();
    engine::RegisterAudioTypes();  // before the launch scene names its components
    engine::RegisterUiTypes();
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
    if (!engine::SceneManager::LoadScene(launch)) {
        engine::Debug::LogError("run: cannot load the launch scene " + launch);
        return 1;
    }
    const auto screen =
        PlayerScreen::Start(options.ui.window, options.ui.clicks, engine::Application::config().identifier);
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
    if (!AttachPlayerAudio(options.audio)) return 1;
    engine::RunLimits limits;
    limits.maxFrames = options.maxFrames;
    limits.maxSeconds = options.maxSeconds;
    const auto frames = engine::Engine::Run(limits);
    DetachPlayerAudio();
    PlayerAssets::Detach();
    engine::Debug::Log("run: " + std::to_string(frames) + " frames");
    console.Finish(frames);
    return UpdateOutcome::ExitStatus(UpdateOutcome::Get());
}

}  // namespace tools
