#pragma once
// The player's screen: the interface painter attached to the frame loop (so screenshots show
// the screen), the scheduled clicks of `--click X,Y@FRAME` and, with `--window`, an SDL2 window.
// Kept apart from the option parsing: it takes parsed values.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class ScreenWindow;
}

namespace tools {

// A left-button click at screen pixel (x, y), counted from the lower-left corner as the
// engine's screen coordinates are, delivered in frame `frame` (1 is the first).
struct PlayerClick {
    float x = 0, y = 0;
    std::int64_t frame = 1;
};

// "X,Y@FRAME"; false with a message for anything else.
bool ParsePlayerClick(const std::string& text, PlayerClick& click, std::string& error);

class PlayerScreen {
public:
    // Call after the launch scene is loaded and before the frame loop runs. A window that
    // cannot open leaves the player headless (logged).
    static std::unique_ptr<PlayerScreen> Start(bool window, const std::vector<PlayerClick>& clicks,
                                               const std::string& title);
    ~PlayerScreen();

    bool hasWindow() const;
    // The window was closed (by the user or another X client) or lost with its display.
    bool closed() const;
    bool displayLost() const;

private:
    PlayerScreen();
    std::unique_ptr<engine::ScreenWindow> window_;
};

}  // namespace tools
