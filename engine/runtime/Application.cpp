#include "engine/runtime/Application.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "engine/platform/AndroidInterop.h"
#include "engine/platform/PushNotifications.h"
#include "engine/platform/SceneMessages.h"
#include "engine/platform/ServiceLog.h"
#include "engine/runtime/AppConfig.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Screen.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Apart from openedURLs and ready, what Apply puts here derives from AppOptions, app.json and the
// environment.
struct AppState {
    AppConfig config;
    std::string appDir;
    std::string dataPath;
    std::string streamingAssetsPath;
    std::string persistentDataPath;
    std::string temporaryCachePath;
    // A live copy, separate from config.reachability, so that SetInternetReachability leaves the
    // loaded settings unchanged.
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    std::vector<std::string> openedURLs;
    bool ready = false;
};

// Gives paths the form the header promises. With /srv/game as the current folder, "./Data/"
// becomes "/srv/game/Data". Normalising works on the text alone: symbolic links are not resolved
// and the path need not exist.
std::string EnginePath(const fs::path& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) absolute = path;
    // lexically_normal keeps a trailing slash, so it is trimmed below; the size test there keeps
    // the root "/" from becoming empty.
    std::string text = absolute.lexically_normal().generic_string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// Tries a non-empty HOME, then the user's passwd entry, then the system's temporary folder.
fs::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    std::error_code ec;
    return fs::temp_directory_path(ec);
}

// XDG base folders: the variable when it holds an absolute path (relative ones are ignored, as
// the XDG rules say), else the fallback under the home folder.
fs::path UserFolder(const char* variable, const char* fallback) {
    if (const char* value = std::getenv(variable); value && *value && fs::path(value).is_absolute()) {
        return value;
    }
    return HomeFolder() / fallback;
}

// A failure is logged and nothing more: the path stays set, and later writes under it have to cope
// with a missing folder.
void EnsureFolder(const std::string& path, const char* what) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) detail::ServiceLogError(std::string("cannot create the ") + what + " folder " + path + ": " + ec.message());
}

// Rebuilds the state from the options. app.json has to be loaded first, because the packaged
// folder and the identifier used in the paths below come from it. A folder given in the options
// wins over the derived one.
void Apply(AppState& state, const AppOptions& options) {
    fs::path appDir = options.appDir.empty() ? fs::path(".") : options.appDir;
    state.config = AppConfig::Load(appDir);
    state.appDir = EnginePath(appDir);
    state.dataPath = EnginePath(appDir / "Data");
    fs::path packaged = state.config.packagedDir.empty() ? fs::path("packaged") : fs::path(state.config.packagedDir);
    state.streamingAssetsPath =
        EnginePath(options.streamingAssetsDir.empty() ? appDir / packaged : options.streamingAssetsDir);
    // The identifier is either the default or one that passed IsSafeIdentifier, so it adds exactly
    // one folder level.
    fs::path gameFolder = fs::path("gameshell") / state.config.identifier;
    state.persistentDataPath =
        EnginePath(options.persistentDir.empty() ? UserFolder("XDG_DATA_HOME", ".local/share") / gameFolder
                                                 : options.persistentDir);
    state.temporaryCachePath =
        EnginePath(options.cacheDir.empty() ? UserFolder("XDG_CACHE_HOME", ".cache") / gameFolder : options.cacheDir);
    state.reachability = state.config.reachability;
    state.openedURLs.clear();
    // Size and dpi come from the settings, while the current full-screen choice is passed back
    // unchanged.
    Screen::SetResolution(state.config.screenWidth, state.config.screenHeight, Screen::fullScreen());
    Screen::SetDpi(state.config.screenDpi);
    AndroidInterop::Configure(state.config.sdk);
    PushNotifications::Reset();
    SceneMessages::Clear();
}

// Hands out the state without loading anything. Configure uses it so that default settings are not
// loaded just before its own replace them.
AppState& RawState() {
    static AppState state;
    return state;
}

AppState& State() {
    AppState& state = RawState();
    if (!state.ready) {
        // Set before Apply, so a call back into Application while Apply runs gets the state as
        // filled so far instead of starting Apply again.
        state.ready = true;
        Apply(state, AppOptions{});
    }
    return state;
}

}  // namespace

// Can be called again: Apply replaces the settings and paths and empties the opened addresses.
// Unlike the implicit setup in State(), it also creates the two writable folders.
void Application::Configure(const AppOptions& options) {
    AppState& state = RawState();
    state.ready = true;
    Apply(state, options);
    EnsureFolder(state.persistentDataPath, "persistent data");
    EnsureFolder(state.temporaryCachePath, "temporary cache");
}

const AppConfig& Application::config() { return State().config; }
bool Application::isConfigured() { return RawState().ready; }
const std::string& Application::appDir() { return State().appDir; }
const std::string& Application::dataPath() { return State().dataPath; }
const std::string& Application::streamingAssetsPath() { return State().streamingAssetsPath; }
const std::string& Application::persistentDataPath() { return State().persistentDataPath; }
const std::string& Application::temporaryCachePath() { return State().temporaryCachePath; }

// Unlike the two setters below, this creates no folder, as packaged data is not a writable
// location.
void Application::SetStreamingAssetsPath(const fs::path& path) { State().streamingAssetsPath = EnginePath(path); }

// State() comes first so that the implicit setup, if still due, cannot later overwrite the path
// set here.
void Application::SetPersistentDataPath(const fs::path& path) {
    AppState& state = State();
    state.persistentDataPath = EnginePath(path);
    EnsureFolder(state.persistentDataPath, "persistent data");
}

void Application::SetTemporaryCachePath(const fs::path& path) {
    AppState& state = State();
    state.temporaryCachePath = EnginePath(path);
    EnsureFolder(state.temporaryCachePath, "temporary cache");
}

RuntimePlatform Application::platform() { return State().config.platform; }
const std::string& Application::identifier() { return State().config.identifier; }
const std::string& Application::version() { return State().config.version; }
SystemLanguage Application::systemLanguage() { return State().config.systemLanguage; }

// True with the default settings, whose platform is Android; it depends on app.json, not on the
// machine underneath.
bool Application::isMobilePlatform() {
    auto p = platform();
    return p == RuntimePlatform::Android || p == RuntimePlatform::IPhonePlayer;
}

// Starts as the value from app.json and changes through the setter until the next Configure
// restores it.
NetworkReachability Application::internetReachability() { return State().reachability; }
void Application::SetInternetReachability(NetworkReachability reachability) { State().reachability = reachability; }

int Application::targetFrameRate() { return Engine::GetTargetFrameRate(); }
void Application::SetTargetFrameRate(int frameRate) { Engine::SetTargetFrameRate(frameRate); }

void Application::OpenURL(const std::string& url) {
    if (url.empty()) {
        detail::ServiceLogWarning("Application.OpenURL: empty address, nothing opened");
        return;
    }
    detail::ServiceLog("Application.OpenURL: " + url);
    // Kept in call order, with repeats, until ClearOpenedURLs or Configure empties the list.
    State().openedURLs.push_back(url);
}

const std::vector<std::string>& Application::openedURLs() { return State().openedURLs; }
void Application::ClearOpenedURLs() { State().openedURLs.clear(); }

void Application::Quit() { Engine::Quit(); }
bool Application::isQuitRequested() { return Engine::IsQuitRequested(); }

}  // namespace engine
