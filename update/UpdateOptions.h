#pragma once
// UpdateOptions: the update's own settings, from the "update" section of app.json:
//   "publicKeys"           Ed25519 public keys (base64 of the 32 raw bytes) the update metadata
//                          must be signed with; absent or empty: metadata is taken unsigned.
//   "startTimeoutSeconds"  how long new content may take to start the game after StartGame
//                          (seconds of frame time) before it counts as unable to start.
// A member with a wrong type is logged and keeps its default; a key that does not read is logged
// and left out, and signing stays required even when no key is left, so a typo never turns the
// check off.
#include <string_view>
#include <vector>

#include "update/MetadataSignature.h"

namespace engine {
class AppConfig;
}

struct UpdateOptions {
    static constexpr double DEFAULT_START_TIMEOUT_SECONDS = 30;

    bool signatureRequired = false;
    std::vector<MetadataSignature::PublicKey> publicKeys;
    double startTimeoutSeconds = DEFAULT_START_TIMEOUT_SECONDS;

    static UpdateOptions Parse(std::string_view sectionJson);
    static UpdateOptions FromConfig(const engine::AppConfig& config);
    // The options of the configured application (Application::config()).
    static UpdateOptions Current();
};
