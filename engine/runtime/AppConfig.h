#pragma once
// AppConfig: the deployment settings of one game, read from APP_DIR/app.json: identity,
// emulated platform, language, screen, connectivity, packaged data folder, server hosts, log
// endpoint and the Android activity stand-in. Every top-level member is also kept as raw JSON
// text so that later subsystems can read sections of their own.
// A missing file gives the defaults; a file that does not parse is logged and gives the
// defaults; a member with a wrong type or value is logged and keeps its default.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/ActivityScript.h"
#include "engine/platform/NetworkReachability.h"
#include "engine/platform/RuntimePlatform.h"
#include "engine/platform/SystemLanguage.h"

namespace engine {

// Where error reports are posted: http://host:port/path.
struct LogEndpoint {
    static constexpr std::string_view DEFAULT_HOST = "127.0.0.1";
    static constexpr int DEFAULT_PORT = 12609;
    static constexpr std::string_view DEFAULT_PATH = "/log";

    std::string host{DEFAULT_HOST};
    int port = DEFAULT_PORT;
    std::string path{DEFAULT_PATH};

    std::string Url() const;
};

// "http": limits of the HTTP helper's requests.
struct HttpSettings {
    static constexpr std::uint64_t DEFAULT_MAX_RESPONSE_BYTES = 16 * 1024 * 1024;

    // A response body larger than this fails its request.
    std::uint64_t maxResponseBytes = DEFAULT_MAX_RESPONSE_BYTES;
};

class AppConfig {
public:
    static constexpr std::string_view FILE_NAME = "app.json";
    static constexpr std::string_view DEFAULT_IDENTIFIER = "com.example.gameshell";
    static constexpr std::string_view DEFAULT_VERSION = "1.0.0";
    static constexpr int DEFAULT_SCREEN_WIDTH = 1280;
    static constexpr int DEFAULT_SCREEN_HEIGHT = 720;
    static constexpr int MAX_SCREEN_SIDE = 16384;

    // Reads appDir/app.json.
    static AppConfig Load(const std::filesystem::path& appDir);
    // Parses the text of an app.json; origin names it in log lines.
    static AppConfig Parse(std::string_view text, std::string_view origin = FILE_NAME);

    std::string identifier{DEFAULT_IDENTIFIER};
    std::string version{DEFAULT_VERSION};
    RuntimePlatform platform = RuntimePlatform::Android;
    SystemLanguage systemLanguage = SystemLanguage::English;
    int screenWidth = DEFAULT_SCREEN_WIDTH;
    int screenHeight = DEFAULT_SCREEN_HEIGHT;
    float screenDpi = 160;
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    // The packaged data folder as app.json names it (relative to APP_DIR); empty: "packaged".
    std::string packagedDir;
    // "servers": host settings by name, read by the publisher channels.
    std::map<std::string, std::string, std::less<>> servers;
    LogEndpoint log;
    HttpSettings http;
    // "sdk": the scripted Android activity; none when app.json has no such section.
    std::optional<ActivityScript> sdk;

    // The raw JSON text of a top-level member ("servers" -> "{...}"), or nothing.
    std::optional<std::string> SectionText(std::string_view name) const;
    std::vector<std::string> SectionNames() const;

    // Whether text can name a folder of its own: the identifier becomes part of the persistent
    // and cache paths, so it must not carry separators or dot segments.
    static bool IsSafeIdentifier(std::string_view text);

private:
    friend class AppConfigReader;
    std::map<std::string, std::string, std::less<>> sections_;
};

}  // namespace engine
