/*
 * Keeps the screen settings in one shared ScreenState, which the getters read and the setters
 * overwrite. Size and dpi are brought into range on the way in; the sleep time-out and the
 * full-screen flag are stored as given.
 */
#include "engine/runtime/Screen.h"

#include <algorithm>

#include "engine/runtime/AppConfig.h"

namespace engine {

namespace {
struct ScreenState {
    int width = AppConfig::DEFAULT_SCREEN_WIDTH;
    int height = AppConfig::DEFAULT_SCREEN_HEIGHT;
    int sleepTimeout = SleepTimeout::SystemSetting;
    bool fullScreen = true;
    float dpi = Screen::DEFAULT_DPI;
};

// Built on first use, so it is ready even for a call made during static initialisation.
ScreenState& State() {
    static ScreenState state;
    return state;
}
}  // namespace

int Screen::width() { return State().width; }
int Screen::height() { return State().height; }

void Screen::SetResolution(int width, int height, bool fullScreen) {
    ScreenState& state = State();
    state.width = std::clamp(width, 1, AppConfig::MAX_SCREEN_SIDE);
    state.height = std::clamp(height, 1, AppConfig::MAX_SCREEN_SIDE);
    state.fullScreen = fullScreen;
}

int Screen::sleepTimeout() { return State().sleepTimeout; }
void Screen::SetSleepTimeout(int value) { State().sleepTimeout = value; }

bool Screen::fullScreen() { return State().fullScreen; }
void Screen::SetFullScreen(bool value) { State().fullScreen = value; }

float Screen::dpi() { return State().dpi; }
// Zero, a negative value and NaN all fail the comparison and give the default.
void Screen::SetDpi(float dpi) { State().dpi = dpi > 0 ? dpi : DEFAULT_DPI; }

}  // namespace engine
