#pragma once
// The window's keys and mouse buttons in the engine's terms: SDL key codes as KeyCode values and
// SDL mouse buttons as the engine's button numbers (0 left, 1 right, 2 middle, 3 and 4 the side
// buttons). Kept apart from the window's X11 code, whose headers define names such as None.
#include <cstdint>
#include <optional>

#include "engine/runtime/KeyCode.h"

namespace engine {

// Nothing for a key the engine does not name.
std::optional<KeyCode> SdlKeyCode(std::int32_t sdlKey);
int SdlMouseButtonIndex(std::uint8_t sdlButton);

}  // namespace engine
