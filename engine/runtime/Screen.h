#pragma once
// Screen: the size and density of the (headless) screen, the device sleep time-out and the
// full-screen flag.
// The size starts from app.json (Application::Configure) and can be changed; the framebuffer
// follows it. Main thread only.

namespace engine {

// Values of Screen::sleepTimeout besides a number of seconds.
struct SleepTimeout {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

class Screen {
public:
    static int width();
    static int height();
    // Sides below 1 are raised to 1.
    static void SetResolution(int width, int height, bool fullScreen);

    static int sleepTimeout();
    static void SetSleepTimeout(int value);

    static bool fullScreen();
    static void SetFullScreen(bool value);

    // Dots per inch of the emulated screen (app.json "screen.dpi", DEFAULT_DPI without it).
    static constexpr float DEFAULT_DPI = 160;
    static float dpi();
    static void SetDpi(float dpi);
};

}  // namespace engine
