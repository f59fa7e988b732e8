#pragma once
// engine::ScreenWindow: shows the screen framebuffer in an SDL2 window of the screen's size and
// feeds the window's mouse, touch and keyboard input (keys and typed text) to engine::Input, with
// small finger ids (the lowest free one) for touches; the left mouse button, held, is a finger
// too (began, moved, ended), as a phone game played with a mouse expects. The player opens one for --window.
// Attached to the frame loop it presents and polls at the end of each frame; the frame loop reads
// input at a frame's start, so events polled after frame N reach the game in frame N + 1.
// Closing the window quits the game
// (Engine::Quit). Open fails (logged, false) when there is no display (SDL falling back to its
// offscreen or dummy driver counts as none unless SDL_VIDEODRIVER names it); the caller then stays
// headless. Screen y grows upwards, SDL's downwards: the window flips rows and y positions.
// Main thread only; one window at a time.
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
    // Adds the frame callbacks: present after rendering, then poll events. Removed by Close.
    void AttachToFrameLoop();
    void Close();

    // One step of each, for callers that drive it themselves (tests).
    void Present(const Framebuffer& frame);
    void PollEvents();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
