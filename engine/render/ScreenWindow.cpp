#include "engine/render/ScreenWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>

#include "engine/render/Framebuffer.h"
#include "engine/runtime/Debug.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Input.h"

namespace engine {

namespace {

// SDL's key codes equal the engine's for the printable ASCII keys, backspace, tab, return,
// escape and delete; the others are looked up.
KeyCode ToKeyCode(SDL_Keycode key) {
    if (key >= 8 && key < 128)
        return KeyCodeName(static_cast<KeyCode>(key)).empty() ? KeyCode::None : static_cast<KeyCode>(key);
    if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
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
        default: return KeyCode::None;
    }
}

// The finger the left mouse button stands for; SDL gives real fingers other ids.
constexpr SDL_FingerID MOUSE_FINGER = std::numeric_limits<SDL_FingerID>::min();

int MouseButtonIndex(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        case SDL_BUTTON_X1: return 3;
        default: return 4;
    }
}

}  // namespace

struct ScreenWindow::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    int presentId = -1, pollId = -1;
    bool videoStarted = false;
    // SDL's finger ids are arbitrary numbers; a game expects small ones, reused once free.
    std::map<SDL_FingerID, int> fingers;

    int FingerIndex(SDL_FingerID id) {
        if (auto it = fingers.find(id); it != fingers.end()) return it->second;
        int index = 0;
        while (std::any_of(fingers.begin(), fingers.end(), [&](const auto& f) { return f.second == index; })) ++index;
        fingers[id] = index;
        return index;
    }

    Vector2 ToScreen(float x, float y) const { return {x, static_cast<float>(height) - y}; }

    // The left mouse button is a finger too, as a phone game played with a mouse expects.
    void MouseTouch(TouchPhase phase, float x, float y) {
        Touch t;
        t.fingerId = FingerIndex(MOUSE_FINGER);
        t.phase = phase;
        t.position = ToScreen(x, y);
        if (phase == TouchPhase::Ended) fingers.erase(MOUSE_FINGER);
        Input::InjectTouch(t);
    }

    void Destroy() {
        if (presentId >= 0) Engine::RemoveFrameCallback(presentId);
        if (pollId >= 0) Engine::RemoveFrameCallback(pollId);
        presentId = pollId = -1;
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        texture = nullptr, renderer = nullptr, window = nullptr;
        if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoStarted = false;
    }
};

ScreenWindow::ScreenWindow() : impl_(std::make_unique<Impl>()) {}
ScreenWindow::~ScreenWindow() { Close(); }

bool ScreenWindow::Open(const std::string& title, int width, int height) {
    Close();
    Impl& w = *impl_;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Debug::LogWarning(std::string("window: no display (") + SDL_GetError() + "); running headless");
        return false;
    }
    w.videoStarted = true;
    // Without a display SDL falls back to drivers that show nothing; those count as no display
    // unless SDL_VIDEODRIVER asked for them by name (tests do).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const bool invisible = driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    if (invisible && !(asked && SDL_strcasecmp(asked, driver) == 0)) {
        Debug::LogWarning("window: no display (only SDL's " + std::string(driver) + " video driver); running headless");
        w.Destroy();
        return false;
    }
    w.width = width, w.height = height;
    w.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_RESIZABLE);
    if (w.window) w.renderer = SDL_CreateRenderer(w.window, -1, 0);
    if (!w.renderer && w.window) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
    if (w.renderer) {
        SDL_RenderSetLogicalSize(w.renderer, width, height);
        w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    }
    if (!w.texture) {
        Debug::LogWarning(std::string("window: cannot open (") + SDL_GetError() + "); running headless");
        w.Destroy();
        return false;
    }
    return true;
}

bool ScreenWindow::isOpen() const { return impl_->texture != nullptr; }

void ScreenWindow::AttachToFrameLoop() {
    Impl& w = *impl_;
    if (!isOpen() || w.presentId >= 0) return;
    w.presentId = Engine::AddFrameCallback(FramePhase::PostFrame, [this] { Present(Framebuffer::ScreenBuffer()); });
    w.pollId = Engine::AddFrameCallback(FramePhase::PostFrame, [this] { PollEvents(); });
}

void ScreenWindow::Close() { impl_->Destroy(); }

void ScreenWindow::Present(const Framebuffer& frame) {
    Impl& w = *impl_;
    if (!isOpen() || frame.width() != w.width || frame.height() != w.height) return;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(w.texture, nullptr, &pixels, &pitch) != 0) return;
    const std::size_t row = static_cast<std::size_t>(w.width) * 4;
    // The framebuffer's first row is the bottom one; SDL's is the top.
    for (int y = 0; y < w.height; ++y)
        std::memcpy(static_cast<std::uint8_t*>(pixels) + static_cast<std::size_t>(y) * pitch,
                    frame.pixels().data() + static_cast<std::size_t>(w.height - 1 - y) * row, row);
    SDL_UnlockTexture(w.texture);
    SDL_RenderClear(w.renderer);
    SDL_RenderCopy(w.renderer, w.texture, nullptr, nullptr);
    SDL_RenderPresent(w.renderer);
}

void ScreenWindow::PollEvents() {
    Impl& w = *impl_;
    if (!isOpen()) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: Engine::Quit(); break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) Engine::Quit();
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                Input::InjectMousePosition(w.ToScreen(e.motion.x, e.motion.y));
                if (w.fingers.contains(MOUSE_FINGER)) w.MouseTouch(TouchPhase::Moved, e.motion.x, e.motion.y);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.which == SDL_TOUCH_MOUSEID) break;  // the finger events below carry touches
                const int button = MouseButtonIndex(e.button.button);
                const bool down = e.type == SDL_MOUSEBUTTONDOWN;
                Input::InjectMousePosition(w.ToScreen(e.button.x, e.button.y));
                Input::InjectMouseButton(button, down);
                if (button == 0) w.MouseTouch(down ? TouchPhase::Began : TouchPhase::Ended, e.button.x, e.button.y);
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                Touch t;
                t.fingerId = w.FingerIndex(e.tfinger.fingerId);
                t.phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                          : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                   : TouchPhase::Moved;
                t.position = {e.tfinger.x * w.width, (1 - e.tfinger.y) * w.height};
                if (e.type == SDL_FINGERUP) w.fingers.erase(e.tfinger.fingerId);
                Input::InjectTouch(t);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (e.key.repeat) break;
                const KeyCode key = ToKeyCode(e.key.keysym.sym);
                if (key != KeyCode::None) Input::InjectKey(key, e.type == SDL_KEYDOWN);
                // Editing keys type a character too, as a text field expects.
                if (e.type == SDL_KEYDOWN && (key == KeyCode::Backspace || key == KeyCode::Return))
                    Input::InjectText(key == KeyCode::Backspace ? "\b" : "\n");
                break;
            }
            case SDL_TEXTINPUT: Input::InjectText(e.text.text); break;
            default: break;
        }
    }
}

}  // namespace engine
