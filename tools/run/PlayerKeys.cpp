/*
 * Turns KEY@FRAME and TEXT@FRAME options into PlayerKey entries and injects them into
 * engine::Input. The parse functions fill one entry each; SchedulePlayerKeys then takes the whole
 * list and, after each frame, injects what the next one needs.
 */
#include "tools/run/PlayerKeys.h"

#include <charconv>
#include <string_view>

#include "engine/runtime/Engine.h"
#include "engine/runtime/Input.h"
#include "engine/runtime/Time.h"

namespace tools {

namespace {

// "WHAT@FRAME" split at the last '@'.
bool SplitFrame(std::string_view text, std::string_view& what, std::int64_t& frame) {
    // The last '@' splits, so typed text may hold others: "a@b@12" gives "a@b" and frame 12.
    const auto at = text.rfind('@');
    if (at == std::string_view::npos) return false;
    what = text.substr(0, at);
    const std::string_view digits = text.substr(at + 1);
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), frame);
    // The digits must be used up and give 1 or more: "5x", "0" and an empty number fail. `frame`
    // may already be changed on failure.
    return ec == std::errc() && ptr == digits.data() + digits.size() && frame >= 1;
}

// Text goes with the press alone, so a press and its release type one character.
void Press(const PlayerKey& k, bool down) {
    engine::Input::InjectKey(k.key, down);
    if (!down) return;
    if (k.key == engine::KeyCode::Backspace) engine::Input::InjectText("\b");
    if (k.key == engine::KeyCode::Return || k.key == engine::KeyCode::KeypadEnter) engine::Input::InjectText("\n");
}

// What frame `frame` needs injected before it starts: presses and texts of that frame, the
// releases of the presses of the frame before.
void InjectFor(const std::vector<PlayerKey>& keys, std::int64_t frame) {
    // A key for frame 5 goes down in the call for frame 5 and up in the call for frame 6.
    for (const PlayerKey& k : keys) {
        if (k.isText && k.frame == frame) engine::Input::InjectText(k.text);
        if (!k.isText && k.frame == frame) Press(k, true);
        if (!k.isText && k.frame + 1 == frame) Press(k, false);
    }
}

}  // namespace

bool ParsePlayerKey(const std::string& text, PlayerKey& key, std::string& error) {
    std::string_view name;
    if (SplitFrame(text, name, key.frame))
        if (auto k = engine::KeyCodeFromName(name)) {
            key.key = *k;
            key.isText = false;
            return true;
        }
    error = "--key needs KEY@FRAME (a key name such as a, space, left shift, return, up; frames from 1), not " + text;
    return false;
}

bool ParsePlayerText(const std::string& text, PlayerKey& key, std::string& error) {
    std::string_view typed;
    if (SplitFrame(text, typed, key.frame)) {
        key.text = std::string(typed);
        key.isText = true;
        return true;
    }
    error = "--type needs TEXT@FRAME (frames from 1), not " + text;
    return false;
}

void SchedulePlayerKeys(const std::vector<PlayerKey>& keys) {
    if (keys.empty()) return;
    // Input is read at a frame's start: what frame N sees is injected after frame N - 1.
    InjectFor(keys, engine::Time::frameCount() + 1);
    // The callback keeps its own copy of the list, as it outlives this call. Frames already past
    // when scheduling starts get no press.
    engine::Engine::AddFrameCallback(engine::FramePhase::PostFrame,
                                     [keys] { InjectFor(keys, engine::Time::frameCount() + 1); });
}

}  // namespace tools
