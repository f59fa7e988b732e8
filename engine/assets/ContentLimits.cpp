#include "engine/assets/ContentLimits.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/runtime/AppConfig.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Debug.h"

namespace engine {

namespace {

// The upper bound keeps the conversion defined; no content comes near it.
constexpr double MAX_SETTING = 1e15;

void ReadCount(const nlohmann::json& section, const char* key, std::uint64_t& value) {
    auto it = section.find(key);
    if (it == section.end()) return;
    if (!it->is_number() || it->get<double>() < 1 || it->get<double>() > MAX_SETTING ||
        it->get<double>() != static_cast<double>(static_cast<std::uint64_t>(it->get<double>()))) {
        Debug::LogError(std::string("app.json: \"content\".\"") + key + "\" must be a whole number from 1 to 1e15");
        return;
    }
    value = static_cast<std::uint64_t>(it->get<double>());
}

}  // namespace

ContentLimits ContentLimits::Parse(std::string_view sectionJson) {
    ContentLimits limits;
    nlohmann::json section = nlohmann::json::parse(sectionJson, nullptr, false);
    if (!section.is_object()) {
        Debug::LogError("app.json: \"content\" must be an object");
        return limits;
    }
    ReadCount(section, "maxTemplateObjects", limits.maxTemplateObjects);
    ReadCount(section, "maxImagePixels", limits.maxImagePixels);
    return limits;
}

ContentLimits ContentLimits::FromConfig(const AppConfig& config) {
    auto text = config.SectionText("content");
    return text ? Parse(*text) : ContentLimits{};
}

const ContentLimits& ContentLimits::Current() {
    static std::optional<std::string> readFrom;
    static ContentLimits limits;
    static bool read = false;
    // Asking for the settings of an application not yet configured would configure it (folders,
    // screen) from deep inside a template build: the defaults stand in until then.
    static const ContentLimits defaults;
    if (!Application::isConfigured()) return defaults;
    auto text = Application::config().SectionText("content");
    if (!read || text != readFrom) {
        limits = text ? Parse(*text) : ContentLimits{};
        readFrom = std::move(text);
        read = true;
    }
    return limits;
}

}  // namespace engine
