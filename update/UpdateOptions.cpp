/*
 * Turns the "update" section of app.json into an UpdateOptions value. Current takes the
 * application's configuration, FromConfig picks out the section text, and Parse reads it; with no
 * section the defaults apply. Problems are logged instead of thrown, and each member is read on
 * its own, so a bad one does not stop the other.
 */
#include "update/UpdateOptions.h"

#include <nlohmann/json.hpp>
#include <string>

#include "engine/runtime/AppConfig.h"
#include "engine/runtime/Application.h"
#include "launch/Logger.h"

UpdateOptions UpdateOptions::Parse(std::string_view sectionJson) {
    UpdateOptions options;
    // With exceptions off, malformed JSON yields a discarded value, which is not an object and so
    // ends in the check below.
    const nlohmann::json section = nlohmann::json::parse(sectionJson, nullptr, false);
    if (!section.is_object()) {
        Logger::LogError("app.json: \"update\" must be an object");
        return options;
    }
    if (auto keys = section.find("publicKeys"); keys != section.end()) {
        if (!keys->is_array()) {
            // Meant as keys, so the check stays on: nothing unsigned is taken.
            Logger::LogError("app.json: \"update\".\"publicKeys\" must be a list of keys; no signature will verify");
            options.signatureRequired = true;
        } else {
            // Taken from the listed entries, not from those that parse: one unreadable key gives
            // an empty publicKeys with signatures still required.
            options.signatureRequired = !keys->empty();
            for (const auto& key : *keys) {
                // The type is tested first because get<std::string>() throws on a value that is
                // not a string.
                auto parsed =
                    key.is_string() ? MetadataSignature::ParsePublicKey(key.get<std::string>()) : std::nullopt;
                if (parsed) {
                    options.publicKeys.push_back(*parsed);
                } else {
                    Logger::LogError(
                        "app.json: \"update\".\"publicKeys\" holds an entry that is not an Ed25519 key "
                        "(base64 of 32 bytes); it is left out");
                }
            }
        }
    }
    if (auto timeout = section.find("startTimeoutSeconds"); timeout != section.end()) {
        // Zero is refused and 86400 itself is accepted; the type test must come first, as
        // get<double>() throws on a string.
        if (!timeout->is_number() || timeout->get<double>() <= 0 || timeout->get<double>() > 86400) {
            Logger::LogError("app.json: \"update\".\"startTimeoutSeconds\" must be a positive number up to 86400");
        } else {
            options.startTimeoutSeconds = timeout->get<double>();
        }
    }
    return options;
}

UpdateOptions UpdateOptions::FromConfig(const engine::AppConfig& config) {
    auto text = config.SectionText("update");
    return text ? Parse(*text) : UpdateOptions{};
}

UpdateOptions UpdateOptions::Current() { return FromConfig(engine::Application::config()); }
