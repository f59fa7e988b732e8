#include "tools/run/PlayerTool.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/audio/AudioTypes.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/PlatformServices.h"
#include "engine/render/Camera.h"
#include "engine/render/ScreenCapture.h"
#include "engine/runtime/AppConfig.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Debug.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Time.h"
#include "tools/run/NoticeAutoConfirm.h"
#include "engine/ui/UiTypes.h"
#include "tools/run/PlayerScreen.h"
#include "ui/UiComponentTypes.h"

namespace fs = std::filesystem;

namespace tools {

namespace {

template <class T>
bool ParseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && out >= 0;
}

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
    if (text && text->size() >= 2 && text->front() == '"' && text->back() == '"') return text->substr(1, text->size() - 2);
    return "Launch";
}

}  // namespace

bool ParsePlayerOptions(const std::vector<std::string>& args, PlayerOptions& options, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--persistent") {
            if (!value(options.persistentDir)) return false;
        } else if (a == "--cache") {
            if (!value(options.cacheDir)) return false;
        } else if (a == "--frames") {
            if (!value(v) || !ParseNumber(v, options.maxFrames)) return error = "--frames needs a count", false;
        } else if (a == "--seconds") {
            if (!value(v) || !ParseNumber(v, options.maxSeconds)) return error = "--seconds needs a number", false;
        } else if (a == "--auto-confirm") {
            options.autoConfirm = true;
        } else if (a == "--screenshot-every") {
            if (!value(v) || !ParseNumber(v, options.screenshotEvery)) return error = "--screenshot-every needs a count", false;
        } else if (a == "--audio") {
            options.audio.device = true;
        } else if (a == "--record-audio") {
            if (!value(options.audio.recordPath)) return false;
        } else if (a == "--window") {
            options.window = true;
        } else if (a == "--click") {
            if (!value(v)) return false;
            options.clicks.push_back(v);
        } else if (!a.empty() && a[0] == '-') {
            error = "unknown option " + a;
            return false;
        } else if (options.appDir.empty()) {
            options.appDir = a;
        } else {
            error = "unexpected argument " + a;
            return false;
        }
    }
    if (options.appDir.empty()) error = "run needs APP_DIR";
    return error.empty();
}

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
    engine::RegisterRenderTypes();
    engine::RegisterAudioTypes();  // before the launch scene names its components
    engine::RegisterUiTypes();
    RegisterUiComponentTypes();  // launch scenes may name the interface components
    engine::PlatformServices::Attach();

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
    std::vector<PlayerClick> clicks(options.clicks.size());
    for (std::size_t i = 0; i < clicks.size(); ++i) {
        std::string error;
        if (!ParsePlayerClick(options.clicks[i], clicks[i], error)) {
            std::fprintf(stderr, "gameshell run: %s\n", error.c_str());
            return 2;
        }
    }
    const auto screen = PlayerScreen::Start(options.window, clicks, engine::Application::config().identifier);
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
    engine::Debug::Log("run: " + std::to_string(frames) + " frames");
    return 0;
}

int RunPlayerCommand(const std::vector<std::string>& args) {
    PlayerOptions options;
    std::string error;
    if (!ParsePlayerOptions(args, options, error)) {
        std::fprintf(stderr, "gameshell run: %s\n", error.c_str());
        return 2;
    }
    return RunPlayer(options);
}

}  // namespace tools
