/*
 * Parses scripted touches from text and hands them to engine::Input ahead of the frame that reads
 * them. Parse splits the text and leaves the pieces to Phase and Number. SchedulePlayerTouches
 * injects what is due by the next frame at once and leaves later touches to a PostFrame callback.
 */
#include "tools/run/PlayerTouches.h"

#include <charconv>
#include <string_view>
#include <utility>

#include "engine/runtime/Engine.h"
#include "engine/runtime/Input.h"
#include "engine/runtime/Time.h"

namespace tools {

namespace {

template <class T>
bool Number(std::string_view text, T& out) {
    // from_chars stops at the first character it cannot use, so ptr must reach the end: "12x" is
    // refused, as is an empty text.
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

bool Phase(std::string_view name, PlayerTouch& touch) {
    using P = engine::TouchPhase;
    constexpr std::pair<std::string_view, P> PHASES[] = {{"began", P::Began},           {"moved", P::Moved},
                                                         {"stationary", P::Stationary}, {"ended", P::Ended},
                                                         {"canceled", P::Canceled},     {"tap", P::Began}};
    for (const auto& [text, phase] : PHASES) {
        if (name != text) continue;
        touch.phase = phase;
        // Tap shares Began with "began"; only this flag tells them apart.
        touch.tap = text == "tap";
        return true;
    }
    return false;
}

// "1/tap:100,200@5" gives finger 1, Began with tap set, position (100, 200) and frame 5. Without a
// slash the finger keeps the caller's value. A refused text may leave touch partly filled.
bool Parse(std::string_view text, PlayerTouch& touch) {
    if (const auto slash = text.find('/'); slash != std::string_view::npos) {
        if (!Number(text.substr(0, slash), touch.finger) || touch.finger < 0) return false;
        text.remove_prefix(slash + 1);
    }
    // The order check keeps the substr lengths below from wrapping around. A surplus separator
    // fails in Number: "tap:1,2,3@4" yields "2,3" for y.
    const auto colon = text.find(':'), comma = text.find(','), at = text.find('@');
    if (colon == std::string_view::npos || comma == std::string_view::npos || at == std::string_view::npos ||
        !(colon < comma && comma < at))
        return false;
    return Phase(text.substr(0, colon), touch) && Number(text.substr(colon + 1, comma - colon - 1), touch.x) &&
           Number(text.substr(comma + 1, at - comma - 1), touch.y) && Number(text.substr(at + 1), touch.frame) &&
           touch.frame >= 1;
}

void Inject(const PlayerTouch& t) {
    engine::Touch touch;
    touch.fingerId = t.finger;
    touch.phase = t.phase;
    touch.position = {t.x, t.y};
    engine::Input::InjectTouch(touch);
    // The end of a tap injected with its start shows in the next frame (engine::Input).
    if (t.tap) {
        touch.phase = engine::TouchPhase::Ended;
        engine::Input::InjectTouch(touch);
    }
}

}  // namespace

bool ParsePlayerTouch(const std::string& text, PlayerTouch& touch, std::string& error) {
    if (Parse(text, touch)) return true;
    error =
        "--touch needs [FINGER/]PHASE:X,Y@FRAME (PHASE one of began, moved, stationary, ended, canceled, tap; "
        "pixels from the lower-left corner, frames from 1), not " +
        text;
    return false;
}

void SchedulePlayerTouches(const std::vector<PlayerTouch>& touches) {
    if (touches.empty()) return;
    // Input is read at a frame's start: a touch for frame N is injected after frame N - 1.
    for (const PlayerTouch& t : touches)
        if (t.frame <= engine::Time::frameCount() + 1) Inject(t);
    // Holds its own copy of the list, as it runs after this function has returned. The exact match
    // injects each touch once: one for frame 5 goes in after frame 4.
    engine::Engine::AddFrameCallback(engine::FramePhase::PostFrame, [touches] {
        const auto next = engine::Time::frameCount() + 1;
        for (const PlayerTouch& t : touches)
            if (t.frame == next) Inject(t);
    });
}

}  // namespace tools
