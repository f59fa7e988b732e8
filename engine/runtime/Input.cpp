/*
 * Turns injected events into a picture of touches and mouse buttons that holds for one frame.
 * Touch and button events queue up until ReadFrame applies them in order of arrival, while the
 * mouse position is stored at once. The getters read the shared InputState and change nothing.
 */
#include "engine/runtime/Input.h"

#include <algorithm>
#include <array>

namespace engine {

namespace {

constexpr int MOUSE_BUTTONS = 3;

struct InputState {
    std::vector<Touch> touches;
    std::vector<Touch> injected;
    std::array<bool, MOUSE_BUTTONS> held{}, down{}, up{};
    std::vector<std::pair<int, bool>> injectedButtons;
    Vector2 mouse{};
};

InputState& S() {
    static InputState s;
    return s;
}

bool Finished(TouchPhase p) { return p == TouchPhase::Ended || p == TouchPhase::Canceled; }

}  // namespace

int Input::touchCount() { return static_cast<int>(S().touches.size()); }

Touch Input::GetTouch(int index) {
    auto& t = S().touches;
    if (index < 0 || index >= static_cast<int>(t.size())) return Touch{-1};
    return t[index];
}

// This is the live list, not a copy: the next ReadFrame or Reset changes what the reference shows.
const std::vector<Touch>& Input::touches() { return S().touches; }

// The range test comes first and guards the array index; buttons outside 0 to 2 read as not
// pressed.
bool Input::GetMouseButton(int b) { return b >= 0 && b < MOUSE_BUTTONS && S().held[b]; }
bool Input::GetMouseButtonDown(int b) { return b >= 0 && b < MOUSE_BUTTONS && S().down[b]; }
bool Input::GetMouseButtonUp(int b) { return b >= 0 && b < MOUSE_BUTTONS && S().up[b]; }
Vector2 Input::mousePosition() { return S().mouse; }

void Input::InjectTouch(const Touch& touch) { S().injected.push_back(touch); }
void Input::InjectMouseButton(int button, bool down) { S().injectedButtons.emplace_back(button, down); }
void Input::InjectMousePosition(Vector2 position) { S().mouse = position; }

void Input::ReadFrame() {
    InputState& s = S();
    // 1. Last frame's ended touches go; the others are stationary unless told otherwise.
    std::erase_if(s.touches, [](const Touch& t) { return Finished(t.phase); });
    for (auto& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    // 2. This frame's events, by finger.
    for (const Touch& in : s.injected) {
        auto it =
            std::find_if(s.touches.begin(), s.touches.end(), [&](const Touch& t) { return t.fingerId == in.fingerId; });
        if (it == s.touches.end()) {
            s.touches.push_back(in);
        } else {
            // Taken before the old position is overwritten: from x = 10 to x = 14 gives 4. If a
            // finger has several events in one frame, the last one is what shows.
            Vector2 delta = in.position - it->position;
            *it = in;
            it->deltaPosition = delta;
        }
    }
    s.injected.clear();
    // 3. Mouse buttons: down/up hold for the frame in which they arrive.
    s.down.fill(false);
    s.up.fill(false);
    for (auto [button, isDown] : s.injectedButtons) {
        if (button < 0 || button >= MOUSE_BUTTONS) continue;
        // Only a change of state counts, so a repeated press raises no second down. A press and
        // release queued together set both down and up and leave held false, so a quick click is
        // not lost.
        if (isDown && !s.held[button]) s.down[button] = true;
        if (!isDown && s.held[button]) s.up[button] = true;
        s.held[button] = isDown;
    }
    s.injectedButtons.clear();
}

void Input::Reset() { S() = InputState{}; }

}  // namespace engine
