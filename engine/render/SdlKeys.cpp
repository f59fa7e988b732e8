/*
 * Translates the SDL key codes and mouse buttons of window events into the engine's numbering. A
 * key goes through three stages: codes that carry over unchanged, two consecutive runs shifted by
 * an offset, then a switch for the rest. Neither function keeps state, and a key without a
 * counterpart gives nullopt, which the window's event loop takes as no key to inject.
 */
#include "engine/render/SdlKeys.h"

#include <SDL.h>

namespace engine {

std::optional<KeyCode> SdlKeyCode(std::int32_t key) {
    // SDL's key codes equal the engine's for the printable ASCII keys, backspace, tab, return,
    // escape and delete; the others are looked up.
    if (key >= 8 && key < 128) {
        // The range has gaps, numbers that stand for no engine key; an empty name marks them, so
        // no unnamed KeyCode value gets out.
        if (KeyCodeName(static_cast<KeyCode>(key)).empty()) return std::nullopt;
        return static_cast<KeyCode>(key);
    }
    // Needs F1 to F12 to be consecutive in both enumerations: SDLK_F3 is 2 past SDLK_F1 and
    // becomes F1 + 2.
    if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
    // SDL numbers keypad 0 after keypad 9, so the run starts at 1 and 0 has its own case below.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (key - SDLK_KP_1));
    switch (key) {
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_INSERT: return KeyCode::Insert;
        case SDLK_HOME: return KeyCode::Home;
        case SDLK_END: return KeyCode::End;
        case SDLK_PAGEUP: return KeyCode::PageUp;
        case SDLK_PAGEDOWN: return KeyCode::PageDown;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LALT: return KeyCode::LeftAlt;
        case SDLK_RALT: return KeyCode::RightAlt;
        case SDLK_LGUI: return KeyCode::LeftCommand;
        case SDLK_RGUI: return KeyCode::RightCommand;
        case SDLK_CAPSLOCK: return KeyCode::CapsLock;
        case SDLK_NUMLOCKCLEAR: return KeyCode::Numlock;
        case SDLK_SCROLLLOCK: return KeyCode::ScrollLock;
        case SDLK_PAUSE: return KeyCode::Pause;
        case SDLK_PRINTSCREEN: return KeyCode::Print;
        case SDLK_MENU: return KeyCode::Menu;
        case SDLK_KP_0: return KeyCode::Keypad0;
        case SDLK_KP_PERIOD: return KeyCode::KeypadPeriod;
        case SDLK_KP_DIVIDE: return KeyCode::KeypadDivide;
        case SDLK_KP_MULTIPLY: return KeyCode::KeypadMultiply;
        case SDLK_KP_MINUS: return KeyCode::KeypadMinus;
        case SDLK_KP_PLUS: return KeyCode::KeypadPlus;
        case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
        case SDLK_KP_EQUALS: return KeyCode::KeypadEquals;
        default: return std::nullopt;
    }
}

int SdlMouseButtonIndex(std::uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        case SDL_BUTTON_X1: return 3;
        // SDL_BUTTON_X2 and any higher button share index 4.
        default: return 4;
    }
}

}  // namespace engine
