#pragma once
// Application: what the game asks of the platform it runs on — its folders, identity, language,
// connectivity, frame-rate cap, opening an address outside the game and quitting.
//
// Folders (all absolute, "/" separated, no trailing separator):
//   dataPath              APP_DIR/Data: the application's own data folder; a path under it maps
//                         to an "Assets/..." asset path.
//   streamingAssetsPath   the packaged data folder: APP_DIR/packaged, or APP_DIR/<"packaged"
//                         of app.json>, unless set.
//   persistentDataPath    writable per-installation folder:
//                         $XDG_DATA_HOME/gameshell/<identifier> (else ~/.local/share/...).
//   temporaryCachePath    $XDG_CACHE_HOME/gameshell/<identifier> (else ~/.cache/...).
// Configure() reads APP_DIR/app.json once, sets the folders (creating the persistent and cache
// folders) and resets the run state (activity stand-in, push state, queued scene messages).
// Without Configure() the current folder is APP_DIR.
// Main thread only; configure before other threads start reading the folders.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/NetworkReachability.h"
#include "engine/platform/RuntimePlatform.h"
#include "engine/platform/SystemLanguage.h"

namespace engine {

class AppConfig;

struct AppOptions {
    std::filesystem::path appDir;              // empty: the current folder
    std::filesystem::path persistentDir;       // empty: the per-user default
    std::filesystem::path cacheDir;            // empty: the per-user default
    std::filesystem::path streamingAssetsDir;  // empty: APP_DIR/packaged
};

class Application {
public:
    static void Configure(const AppOptions& options);
    static const AppConfig& config();
    // Whether the folders and settings are in place (Configure, or the first use of any of them,
    // which configures the current folder). Lets deep code read settings without that first use.
    static bool isConfigured();
    static const std::string& appDir();

    static const std::string& dataPath();
    static const std::string& streamingAssetsPath();
    static const std::string& persistentDataPath();
    static const std::string& temporaryCachePath();
    static void SetStreamingAssetsPath(const std::filesystem::path& path);
    // Moves the writable folders (created when missing); stored preferences follow the
    // persistent folder at their next use.
    static void SetPersistentDataPath(const std::filesystem::path& path);
    static void SetTemporaryCachePath(const std::filesystem::path& path);

    static RuntimePlatform platform();
    static const std::string& identifier();
    static const std::string& version();
    static SystemLanguage systemLanguage();
    static bool isEditor() { return false; }
    static bool isMobilePlatform();

    static NetworkReachability internetReachability();
    static void SetInternetReachability(NetworkReachability reachability);

    // The frame loop's cap (Engine::SetTargetFrameRate).
    static int targetFrameRate();
    static void SetTargetFrameRate(int frameRate);

    // Hands an address to the system outside the game. Here it is recorded and logged; nothing is
    // launched. An empty address opens nothing.
    static void OpenURL(const std::string& url);
    static const std::vector<std::string>& openedURLs();
    static void ClearOpenedURLs();

    // Asks the frame loop to end the run (Engine::Quit).
    static void Quit();
    static bool isQuitRequested();
};

}  // namespace engine
