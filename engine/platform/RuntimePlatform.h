#pragma once
// The platform the engine reports to the game (Application::platform). The shell runs on Linux
// but emulates the phone platform named in app.json, so the values are those a phone engine has.
#include <optional>
#include <string_view>

namespace engine {

enum class RuntimePlatform {
    OSXEditor = 0,
    OSXPlayer = 1,
    WindowsPlayer = 2,
    WindowsEditor = 7,
    IPhonePlayer = 8,
    Android = 11,
    LinuxPlayer = 13,
    LinuxEditor = 16,
    WebGLPlayer = 17,
};

// The value's name ("Android"); "Unknown" for a value outside the list.
std::string_view RuntimePlatformName(RuntimePlatform platform);
std::optional<RuntimePlatform> ParseRuntimePlatform(std::string_view name);

}  // namespace engine
