#include "update/UpdateSettings.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "engine/runtime/AppConfig.h"
#include "launch/Logger.h"

namespace {

using Json = nlohmann::json;

template <class T>
void ReadWhole(const Json& section, const char* key, T& value, double min, double max) {
    const auto it = section.find(key);
    if (it == section.end()) return;
    if (!it->is_number_integer() && !it->is_number_unsigned()) {
        Logger::LogError(std::string("app.json: \"update\".\"") + key + "\" must be a whole number");
        return;
    }
    const double number = it->get<double>();
    if (number < min || number > max) {
        Logger::LogError(std::string("app.json: \"update\".\"") + key + "\" is out of range");
        return;
    }
    value = it->get<T>();
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

void ReadSchemes(const Json& section, std::vector<std::string>& schemes) {
    const auto it = section.find("allowedSchemes");
    if (it == section.end()) return;
    std::vector<std::string> read;
    if (it->is_array()) {
        for (const Json& item : *it) {
            if (!item.is_string() || item.get<std::string>().empty()) {
                read.clear();
                break;
            }
            read.push_back(Lower(item.get<std::string>()));
        }
    }
    if (read.empty()) {
        Logger::LogError("app.json: \"update\".\"allowedSchemes\" must be a list of scheme names");
        return;
    }
    schemes = std::move(read);
}

}  // namespace

UpdateSettings UpdateSettings::Parse(std::string_view sectionJson) {
    UpdateSettings settings;
    const Json section = Json::parse(sectionJson, nullptr, false);
    if (!section.is_object()) {
        Logger::LogError("app.json: \"update\" must be an object");
        return settings;
    }
    constexpr double MAX_BYTES = 1ull << 50;
    ReadWhole(section, "maxBodyBytes", settings.maxBodyBytes, 1, MAX_BYTES);
    ReadWhole(section, "floorBytesPerSecond", settings.floorBytesPerSecond, 0, MAX_BYTES);
    ReadWhole(section, "floorGraceSeconds", settings.floorGraceSeconds, 1, 86400);
    ReadWhole(section, "stallSeconds", settings.stallSeconds, 1, 86400);
    ReadWhole(section, "diskMarginBytes", settings.diskMarginBytes, 0, MAX_BYTES);
    ReadSchemes(section, settings.allowedSchemes);
    return settings;
}

UpdateSettings UpdateSettings::FromConfig(const engine::AppConfig& config) {
    const auto text = config.SectionText("update");
    return text ? Parse(*text) : UpdateSettings{};
}

bool UpdateSettings::IsAllowedUrl(std::string_view url) const {
    const std::size_t colon = url.find("://");
    if (colon == std::string_view::npos || colon == 0) return false;
    const std::string scheme = Lower(std::string(url.substr(0, colon)));
    return std::find(allowedSchemes.begin(), allowedSchemes.end(), scheme) != allowedSchemes.end();
}
