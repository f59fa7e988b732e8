#pragma once
// The player's scripted keyboard: `--key KEY@FRAME` presses KEY (a key name: "a", "left shift",
// "Return", "up"; letter case ignored) in frame FRAME and releases it in the next, with the
// backspace and return keys typing their "\b" and "\n" as the window's keyboard does;
// `--type TEXT@FRAME` types TEXT (UTF-8; the last "@" separates the frame) in frame FRAME.
// They reach the game through engine::Input, as the window's keys and typed text do.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/runtime/KeyCode.h"

namespace tools {

struct PlayerKey {
    bool isText = false;
    engine::KeyCode key = engine::KeyCode::None;
    std::string text;
    std::int64_t frame = 1;
};

// False with a message for a text that is no key press (option "--key") or typing ("--type").
bool ParsePlayerKey(const std::string& text, PlayerKey& key, std::string& error);
bool ParsePlayerText(const std::string& text, PlayerKey& key, std::string& error);

// Injects each press and text ahead of its frame (call before the frame loop runs).
void SchedulePlayerKeys(const std::vector<PlayerKey>& keys);

}  // namespace tools
