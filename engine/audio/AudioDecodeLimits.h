#pragma once
// AudioDecodeLimits: how much a clip may cost to decode, from the "audio" section of app.json
// ("maxClipSeconds", "maxClipBytes"). A clip beyond either is refused before its samples are
// allocated, so a bundle cannot make the player decode an hour of sound into memory.
#include <cstddef>
#include <string_view>

namespace engine {

class AppConfig;

struct AudioDecodeLimits {
    static constexpr double DEFAULT_MAX_CLIP_SECONDS = 300;
    static constexpr std::size_t DEFAULT_MAX_CLIP_BYTES = 32u << 20;

    double maxClipSeconds = DEFAULT_MAX_CLIP_SECONDS;
    std::size_t maxClipBytes = DEFAULT_MAX_CLIP_BYTES;  // encoded bytes

    // A missing section gives the defaults; a member with a wrong type or a value that is not
    // positive is logged and keeps its default.
    static AudioDecodeLimits FromConfig(const AppConfig& config);
    static AudioDecodeLimits Parse(std::string_view sectionJson);
    // The limits of the configured application (Application::config()).
    static AudioDecodeLimits Current();
};

}  // namespace engine
