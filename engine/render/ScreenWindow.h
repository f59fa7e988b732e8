#pragma once
// engine::ScreenWindow: shows the screen framebuffer in an SDL2 window of the screen's size and
// feeds the window's mouse, touch and keyboard input (keys and typed text) to engine::Input,
// mouse and touches through the letterbox of a resized window (a window pixel maps to the screen
// pixel it shows); touches get small finger ids (the lowest free one), and the held left mouse
// button is a finger too (began, moved, ended), as a phone game played with a mouse expects. The
// player opens one for --window. Attached to the frame loop it presents and polls at the end of
// each frame; the frame loop reads input at a frame's start, so events polled after frame N reach
// the game in frame N + 1. A frame is presented only when it differs from the one shown or the
// window lost its contents, and not while the window is minimised or hidden.
// Closing the window quits the game (Engine::Quit); so does a window destroyed by another X
// client (no window manager to ask) or a lost X display, which the window notes (displayLost)
// instead of letting Xlib end the process. Open fails (logged, false) when there is no display
// (SDL falling back to its offscreen or dummy driver counts as none unless SDL_VIDEODRIVER names
// it); the caller then stays headless. Screen y grows upwards, SDL's downwards: the window flips
// rows and y positions. Main thread only; one window at a time.
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Framebuffer;

class ScreenWindow {
public:
    ScreenWindow();
    ~ScreenWindow();
    ScreenWindow(const ScreenWindow&) = delete;
    ScreenWindow& operator=(const ScreenWindow&) = delete;

    bool Open(const std::string& title, int width, int height);
    bool isOpen() const;
    // Closed by the user, by another X client, or with its display.
    bool closed() const;
    bool displayLost() const;
    // Frames actually presented (skipped ones do not count).
    std::uint64_t presentCount() const;
    // Adds the frame callbacks: present after rendering, then poll events. Removed by Close.
    void AttachToFrameLoop();
    void Close();

    // One step of each, for callers that drive it themselves (tests).
    void Present(const Framebuffer& frame);
    void PollEvents();

    struct Impl;

private:
    void HandleWindowEvent(std::uint8_t event);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
