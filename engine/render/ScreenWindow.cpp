/*
 * Carries finished frames out to an SDL window and brings its events back in. Open builds video
 * subsystem, window, renderer and streaming texture in that order, and a non-null texture is what
 * counts as open. Present copies a framebuffer into that texture and shows it; PollEvents drains
 * SDL's queue into Input or Engine::Quit. Close undoes it all, and runs before each Open and on
 * destruction.
 */
#include "engine/render/ScreenWindow.h"

#include <SDL.h>

#include <cstring>

#include "engine/render/Framebuffer.h"
#include "engine/runtime/Debug.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Input.h"

namespace engine {

// width and height hold the size given to Open, not the window's current one; SDL's logical size
// scales between them when the user resizes.
struct ScreenWindow::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    int presentId = -1, pollId = -1;
    bool videoStarted = false;

    // With height 600, SDL's y 150 from the top becomes 450 from the bottom.
    Vector2 ToScreen(float x, float y) const { return {x, static_cast<float>(height) - y}; }

    void Destroy() {
        // Callbacks go first because they hold a pointer to the window object. Then texture,
        // renderer, window: SDL frees a renderer's textures with it, so the texture must not be
        // destroyed after the renderer. Cleared ids and handles make a second call do nothing.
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
        // On a little-endian machine ABGR8888 lies in memory as R, G, B, A bytes; Present copies
        // rows in unconverted.
        w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    }
    // One check covers all three steps, since a failed window or renderer leaves the texture null.
    // The error text is read before Destroy, whose SDL calls could replace it.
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
    // The copy below uses one size for both sides, so a frame of another size is skipped rather
    // than read out of bounds.
    if (!isOpen() || frame.width() != w.width || frame.height() != w.height) return;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(w.texture, nullptr, &pixels, &pitch) != 0) return;
    // pitch can exceed row through padding, so rows are copied one by one: at width 100 row is 400
    // bytes while pitch may be 512.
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
                if (e.motion.which != SDL_TOUCH_MOUSEID) Input::InjectMousePosition(w.ToScreen(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.which == SDL_TOUCH_MOUSEID) break;  // the finger events below carry touches
                // Every button other than left and right, the side buttons included, counts as 2.
                const int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
                Input::InjectMousePosition(w.ToScreen(e.button.x, e.button.y));
                Input::InjectMouseButton(button, e.type == SDL_MOUSEBUTTONDOWN);
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                Touch t;
                t.fingerId = static_cast<int>(e.tfinger.fingerId & 0x7fffffff);
                t.phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                          : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                   : TouchPhase::Moved;
                // Finger positions run from 0 to 1 across the window: y 0.25 at height 600 gives
                // 450.
                t.position = {e.tfinger.x * w.width, (1 - e.tfinger.y) * w.height};
                Input::InjectTouch(t);
                break;
            }
            default: break;
        }
    }
}

}  // namespace engine
