#include "engine/render/ScreenWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <xxhash.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>

#include "engine/platform/SdlLog.h"
#include "engine/render/Framebuffer.h"
#include "engine/render/SdlKeys.h"
#include "engine/runtime/Debug.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Input.h"
#include "engine/runtime/StderrCapture.h"

namespace engine {

// Sections: the window's state; the X11 error handlers (a window destroyed from outside, a lost
// display); opening; presenting; events.

struct ScreenWindow::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    int presentId = -1, pollId = -1;
    bool videoStarted = false;
    bool minimised = false;
    bool presentDue = true;  // the window needs the frame again (shown, exposed, resized)
    XXH64_hash_t lastFrame = 0;
    // The framebuffer (serial, change count) last hashed: an unwritten frame is not hashed again.
    std::uint64_t lastSerial = 0, lastChangeCount = 0;
    std::uint64_t presents = 0;
    bool closed = false;
    bool displayLost = false;
    bool destroyedOutside = false;  // by another X client
    // X11 only: the connection and the window, for the error handlers.
    Display* display = nullptr;
    unsigned long xWindow = 0;
    XErrorHandler previousErrorHandler = nullptr;
    XIOErrorHandler previousIoHandler = nullptr;
    // SDL's finger ids are arbitrary numbers; a game expects small ones, reused once free.
    std::map<SDL_FingerID, int> fingers;

    // A window pixel (top-left origin, in the logical size SDL maps mouse events to) as screen
    // coordinates (lower-left origin): the top row is height - 1.
    Vector2 PixelToScreen(int x, int y) const { return {float(x), float(height - 1 - y)}; }
    // A touch, normalised to the logical size, to continuous screen coordinates.
    Vector2 TouchToScreen(float nx, float ny) const;
    int FingerIndex(SDL_FingerID id);
    // The left mouse button is a finger too, as a phone game played with a mouse expects.
    void MouseTouch(TouchPhase phase, int x, int y);

    void Gone(bool lost);
    void InstallX11Handlers();
    void RemoveX11Handlers();
    void Destroy();
};

namespace {

// The finger the left mouse button stands for; SDL gives real fingers other ids.
constexpr SDL_FingerID MOUSE_FINGER = std::numeric_limits<SDL_FingerID>::min();

// Xlib's handlers are process-wide and take no user data; one window at a time.
ScreenWindow::Impl* x11Window = nullptr;

int OnXError(Display*, XErrorEvent* e) {
    // A window destroyed by another client (no window manager to ask ours to close) fails our
    // next draw with BadWindow or BadDrawable: that is a close. Anything else is logged; the
    // default handler would end the process.
    if (x11Window && (e->error_code == BadWindow || e->error_code == BadDrawable) &&
        (e->resourceid == x11Window->xWindow || x11Window->closed)) {
        x11Window->Gone(false);
        return 0;
    }
    Debug::Log("window: X error " + std::to_string(int(e->error_code)) + " on request " +
               std::to_string(int(e->request_code)));
    return 0;
}

// Xlib's default prints "X connection ... broken" and exits; the exit handler below takes over.
int OnXIoError(Display*) { return 0; }

void OnXIoExit(Display*, void*) {
    if (x11Window) x11Window->Gone(true);
}

}  // namespace

void ScreenWindow::Impl::Gone(bool lost) {
    if (lost && !displayLost) Debug::LogWarning("window: the display connection was lost");
    else if (!lost && !closed) Debug::Log("window: closed from outside");
    destroyedOutside = destroyedOutside || !lost;
    closed = true;
    displayLost = displayLost || lost;
    Engine::Quit();
}

void ScreenWindow::Impl::InstallX11Handlers() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    display = info.info.x11.display;
    xWindow = info.info.x11.window;
    x11Window = this;
    previousErrorHandler = XSetErrorHandler(&OnXError);
    previousIoHandler = XSetIOErrorHandler(&OnXIoError);
    XSetIOErrorExitHandler(display, &OnXIoExit, nullptr);
    // Raw X events reach PollEvents too: SDL makes nothing of a DestroyNotify for its window.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void ScreenWindow::Impl::RemoveX11Handlers() {
    if (x11Window != this) return;
    XSetErrorHandler(previousErrorHandler);
    XSetIOErrorHandler(previousIoHandler);
    x11Window = nullptr;
    display = nullptr;
}

Vector2 ScreenWindow::Impl::TouchToScreen(float nx, float ny) const {
    // SDL's renderer has already taken the letterbox out (its event watch renormalises touches
    // to the logical size, as it maps mouse events to logical pixels); what is left is the flip.
    return {nx * float(width), (1 - ny) * float(height)};
}

int ScreenWindow::Impl::FingerIndex(SDL_FingerID id) {
    if (auto it = fingers.find(id); it != fingers.end()) return it->second;
    int index = 0;
    while (std::any_of(fingers.begin(), fingers.end(), [&](const auto& f) { return f.second == index; })) ++index;
    fingers[id] = index;
    return index;
}

void ScreenWindow::Impl::MouseTouch(TouchPhase phase, int x, int y) {
    Touch t;
    t.fingerId = FingerIndex(MOUSE_FINGER);
    t.phase = phase;
    t.position = PixelToScreen(x, y);
    if (phase == TouchPhase::Ended) fingers.erase(MOUSE_FINGER);
    Input::InjectTouch(t);
}

void ScreenWindow::Impl::Destroy() {
    if (presentId >= 0) Engine::RemoveFrameCallback(presentId);
    if (pollId >= 0) Engine::RemoveFrameCallback(pollId);
    presentId = pollId = -1;
    // Errors of requests still on their way meet our handler, not the default one that exits.
    if (display && !displayLost) XSync(display, False);
    // On a lost display every X call fails, and a window another client destroyed cannot be
    // destroyed again: SDL's clean-up would only make more errors, met by the default handler
    // it puts back before it closes the display. The process is ending; the rest goes with it.
    if (!displayLost && !destroyedOutside) {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        // The display closes here, with the errors of a window already gone still handled.
        if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    RemoveX11Handlers();
    texture = nullptr, renderer = nullptr, window = nullptr;
    videoStarted = false;
}

ScreenWindow::ScreenWindow() : impl_(std::make_unique<Impl>()) {}
ScreenWindow::~ScreenWindow() { Close(); }

bool ScreenWindow::Open(const std::string& title, int width, int height) {
    Close();
    *impl_ = Impl{};
    Impl& w = *impl_;
    RouteSdlLog();
    // The player handles SIGINT and SIGTERM itself, in every mode alike.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    {
        // What the back ends print while SDL probes them (Wayland without XDG_RUNTIME_DIR, Xlib
        // without a display) goes to the log.
        StderrCapture quiet("window");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            Debug::LogWarning(std::string("window: no display (") + SDL_GetError() + "); running headless");
            return false;
        }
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
    StderrCapture quiet("window");
    w.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_RESIZABLE);
    if (w.window) w.renderer = SDL_CreateRenderer(w.window, -1, 0);
    if (!w.renderer && w.window) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
    // After the renderer: an OpenGL renderer makes SDL create the X window anew, and the
    // handlers must know the window that stays.
    if (w.renderer) w.InstallX11Handlers();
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

bool ScreenWindow::isOpen() const { return impl_->texture != nullptr && !impl_->closed; }
bool ScreenWindow::closed() const { return impl_->closed; }
bool ScreenWindow::displayLost() const { return impl_->displayLost; }
std::uint64_t ScreenWindow::presentCount() const { return impl_->presents; }

void ScreenWindow::AttachToFrameLoop() {
    Impl& w = *impl_;
    if (!isOpen() || w.presentId >= 0) return;
    w.presentId = Engine::AddFrameCallback(FramePhase::PostFrame, [this] { Present(Framebuffer::ScreenBuffer()); });
    w.pollId = Engine::AddFrameCallback(FramePhase::PostFrame, [this] { PollEvents(); });
}

void ScreenWindow::Close() { impl_->Destroy(); }

void ScreenWindow::Present(const Framebuffer& frame) {
    Impl& w = *impl_;
    if (!isOpen() || w.minimised || frame.width() != w.width || frame.height() != w.height) return;
    // Only a frame that differs from the one shown (or a window that lost its contents) is
    // copied and presented: an idle screen, which the painter leaves unwritten, costs nothing;
    // a written one a hash.
    const bool written = frame.serial() != w.lastSerial || frame.changeCount() != w.lastChangeCount;
    if (!w.presentDue && !written) return;
    w.lastSerial = frame.serial(), w.lastChangeCount = frame.changeCount();
    const XXH64_hash_t hash = XXH3_64bits(frame.pixels().data(), frame.pixels().size());
    if (!w.presentDue && hash == w.lastFrame) return;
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
    w.lastFrame = hash;
    w.presentDue = false;
    ++w.presents;
}

void ScreenWindow::PollEvents() {
    Impl& w = *impl_;
    if (!isOpen()) return;
    SDL_Event e;
    while (isOpen() && SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                w.closed = true;
                Engine::Quit();
                break;
            case SDL_WINDOWEVENT: HandleWindowEvent(e.window.event); break;
            case SDL_SYSWMEVENT:
                // Destroyed by another X client, with no window manager to ask us to close.
                if (e.syswm.msg && e.syswm.msg->subsystem == SDL_SYSWM_X11 &&
                    e.syswm.msg->msg.x11.event.type == DestroyNotify &&
                    e.syswm.msg->msg.x11.event.xdestroywindow.window == w.xWindow) {
                    w.Gone(false);
                }
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                Input::InjectMousePosition(w.PixelToScreen(e.motion.x, e.motion.y));
                if (w.fingers.contains(MOUSE_FINGER)) w.MouseTouch(TouchPhase::Moved, e.motion.x, e.motion.y);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.which == SDL_TOUCH_MOUSEID) break;  // the finger events below carry touches
                const int button = SdlMouseButtonIndex(e.button.button);
                const bool down = e.type == SDL_MOUSEBUTTONDOWN;
                Input::InjectMousePosition(w.PixelToScreen(e.button.x, e.button.y));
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
                t.position = w.TouchToScreen(e.tfinger.x, e.tfinger.y);
                if (e.type == SDL_FINGERUP) w.fingers.erase(e.tfinger.fingerId);
                Input::InjectTouch(t);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (e.key.repeat) break;
                const auto key = SdlKeyCode(e.key.keysym.sym);
                if (key) Input::InjectKey(*key, e.type == SDL_KEYDOWN);
                // Editing keys type a character too, as a text field expects.
                if (e.type == SDL_KEYDOWN && (key == KeyCode::Backspace || key == KeyCode::Return))
                    Input::InjectText(key == KeyCode::Backspace ? "\b" : "\n");
                break;
            }
            case SDL_TEXTINPUT: Input::InjectText(e.text.text); break;
            case SDL_TEXTEDITING: Input::InjectComposition(e.edit.text); break;
            default: break;
        }
    }
}

void ScreenWindow::HandleWindowEvent(std::uint8_t event) {
    Impl& w = *impl_;
    switch (event) {
        case SDL_WINDOWEVENT_CLOSE:
            w.closed = true;
            Engine::Quit();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: w.minimised = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
            w.minimised = false;
            w.presentDue = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: w.presentDue = true; break;
        default: break;
    }
}

}  // namespace engine
