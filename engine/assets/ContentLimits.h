#pragma once
// ContentLimits: how much memory downloaded content may make the player take, from the "content"
// section of app.json ("maxTemplateObjects", "maxImagePixels"). Content beyond a limit is refused
// with an error line before the memory it would need is taken: a template before any of its
// objects is built, an image before its pixels are allocated. Main thread only.
#include <cstdint>
#include <string_view>

namespace engine {

class AppConfig;

struct ContentLimits {
    static constexpr std::uint64_t DEFAULT_MAX_TEMPLATE_OBJECTS = 100000;
    // 4096 x 4096: 64 MiB of decoded RGBA.
    static constexpr std::uint64_t DEFAULT_MAX_IMAGE_PIXELS = 4096ull * 4096ull;

    // Scene objects in one tree built from a document (a template, a scene's root object, a copy).
    std::uint64_t maxTemplateObjects = DEFAULT_MAX_TEMPLATE_OBJECTS;
    // Pixels (width x height) of one decoded image.
    std::uint64_t maxImagePixels = DEFAULT_MAX_IMAGE_PIXELS;

    // A missing section gives the defaults; a member that is not a whole number of at least 1 is
    // logged and keeps its default.
    static ContentLimits FromConfig(const AppConfig& config);
    static ContentLimits Parse(std::string_view sectionJson);
    // The limits of the configured application (Application::config()), read again only when
    // its "content" section changes; the defaults before the application is configured.
    static const ContentLimits& Current();
};

}  // namespace engine
