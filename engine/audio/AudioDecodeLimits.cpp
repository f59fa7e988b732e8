/*
 * Turns the text of the "audio" section into limits, starting from the defaults and replacing just
 * the members that pass their check. Current supplies the application's config, FromConfig picks
 * out the section, and Parse reads it. A wrong member costs only its own setting, since the two
 * are read independently.
 */
#include "engine/audio/AudioDecodeLimits.h"

#include <nlohmann/json.hpp>
#include <string>

#include "engine/runtime/AppConfig.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Debug.h"

namespace engine {

namespace {

template <class T>
void ReadPositive(const nlohmann::json& section, const char* key, T& value) {
    auto it = section.find(key);
    // An absent key is not an error: the caller's default stays, unlogged.
    if (it == section.end()) return;
    // The upper bound keeps the conversion defined; no clip comes near it.
    if (!it->is_number() || it->get<double>() <= 0 || it->get<double>() > 1e12) {
        Debug::LogError(std::string("app.json: \"audio\".\"") + key + "\" must be a positive number up to 1e12");
        return;
    }
    value = it->get<T>();
}

}  // namespace

AudioDecodeLimits AudioDecodeLimits::Parse(std::string_view sectionJson) {
    AudioDecodeLimits limits;
    // With exceptions off, malformed text gives a discarded value, which is no object and so ends
    // in the same error below.
    nlohmann::json section = nlohmann::json::parse(sectionJson, nullptr, false);
    if (!section.is_object()) {
        Debug::LogError("app.json: \"audio\" must be an object");
        return limits;
    }
    ReadPositive(section, "maxClipSeconds", limits.maxClipSeconds);
    ReadPositive(section, "maxClipBytes", limits.maxClipBytes);
    return limits;
}

AudioDecodeLimits AudioDecodeLimits::FromConfig(const AppConfig& config) {
    auto text = config.SectionText("audio");
    return text ? Parse(*text) : AudioDecodeLimits{};
}

AudioDecodeLimits AudioDecodeLimits::Current() { return FromConfig(Application::config()); }

}  // namespace engine
