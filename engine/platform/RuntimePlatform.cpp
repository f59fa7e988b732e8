/*
 * Maps platform values to names and back by searching one constant table, so the two directions
 * cannot disagree on a spelling.
 */
#include "engine/platform/RuntimePlatform.h"

#include <array>
#include <utility>

namespace engine {

namespace {
using Entry = std::pair<RuntimePlatform, std::string_view>;
// Searched rather than indexed, because the enum's numbers have gaps (2 is followed by 7). A
// platform left out here is named "Unknown" and cannot be parsed.
constexpr std::array PLATFORMS{
    Entry{RuntimePlatform::OSXEditor, "OSXEditor"},         Entry{RuntimePlatform::OSXPlayer, "OSXPlayer"},
    Entry{RuntimePlatform::WindowsPlayer, "WindowsPlayer"}, Entry{RuntimePlatform::WindowsEditor, "WindowsEditor"},
    Entry{RuntimePlatform::IPhonePlayer, "IPhonePlayer"},   Entry{RuntimePlatform::Android, "Android"},
    Entry{RuntimePlatform::LinuxPlayer, "LinuxPlayer"},     Entry{RuntimePlatform::LinuxEditor, "LinuxEditor"},
    Entry{RuntimePlatform::WebGLPlayer, "WebGLPlayer"},
};
}  // namespace

std::string_view RuntimePlatformName(RuntimePlatform platform) {
    for (const auto& [value, name] : PLATFORMS) {
        if (value == platform) return name;
    }
    return "Unknown";
}

std::optional<RuntimePlatform> ParseRuntimePlatform(std::string_view name) {
    for (const auto& [value, entryName] : PLATFORMS) {
        if (entryName == name) return value;
    }
    // "Unknown" ends here too, since no entry carries that name.
    return std::nullopt;
}

}  // namespace engine
