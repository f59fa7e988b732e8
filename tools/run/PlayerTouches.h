#pragma once
// The player's scripted touches, `--touch [FINGER/]PHASE:X,Y@FRAME` (repeatable): a touch of
// finger FINGER (0 when left out) with the phase began, moved, stationary, ended or canceled at
// screen pixel (X, Y), counted from the lower-left corner, in frame FRAME (1 is the first);
// "tap" is a began in FRAME and its end in the next frame. They reach the game as the window's
// touches do, through engine::Input.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/runtime/Touch.h"

namespace tools {

struct PlayerTouch {
    int finger = 0;
    engine::TouchPhase phase = engine::TouchPhase::Began;
    bool tap = false;
    float x = 0, y = 0;
    std::int64_t frame = 1;
};

// False with a message for a text that is no touch.
bool ParsePlayerTouch(const std::string& text, PlayerTouch& touch, std::string& error);

// Injects each touch ahead of its frame (call before the frame loop runs).
void SchedulePlayerTouches(const std::vector<PlayerTouch>& touches);

}  // namespace tools
