#include "engine/runtime/Input.h"

#include <algorithm>
#include <array>

namespace engine {

namespace {

constexpr int MOUSE_BUTTONS = 7;
constexpr int KEYS = MAX_KEY_CODE + 1;

bool ValidKey(KeyCode key) { return static_cast<int>(key) > 0 && static_cast<int>(key) < KEYS; }
int MouseKey(int button) { return static_cast<int>(KeyCode::Mouse0) + button; }

struct InputState {
    std::vector<Touch> touches;
    std::vector<Touch> injected;
    std::array<bool, KEYS> held{}, down{}, up{};
    std::vector<std::pair<int, bool>> injectedKeys;
    Vector2 mouse{};
    std::string text, injectedText;
    std::string composition, injectedComposition;
    bool compositionInjected = false;
};

InputState& S() {
    static InputState s;
    return s;
}

bool Finished(TouchPhase p) { return p == TouchPhase::Ended || p == TouchPhase::Canceled; }

// Applies this frame's touch events; those that would hide a phase wait for the next frame.
void ReadTouches(InputState& s) {
    std::vector<int> began;  // fingers that began in this frame
    std::vector<int> deferred;
    std::vector<Touch> later;
    for (const Touch& in : s.injected) {
        if (std::find(deferred.begin(), deferred.end(), in.fingerId) != deferred.end()) {
            later.push_back(in);
            continue;
        }
        auto it =
            std::find_if(s.touches.begin(), s.touches.end(), [&](const Touch& t) { return t.fingerId == in.fingerId; });
        if (it == s.touches.end()) {
            s.touches.push_back(in);
            s.touches.back().deltaPosition = {};
            if (in.phase == TouchPhase::Began) began.push_back(in.fingerId);
            continue;
        }
        const bool newThisFrame = std::find(began.begin(), began.end(), in.fingerId) != began.end();
        // An end after a start in this frame, or anything after an end in this frame (a finger
        // id given again), waits for the next frame.
        if ((newThisFrame && Finished(in.phase)) || Finished(it->phase)) {
            deferred.push_back(in.fingerId);
            later.push_back(in);
            continue;
        }
        const Vector2 delta = it->deltaPosition + (in.position - it->position);
        const TouchPhase phase = newThisFrame ? TouchPhase::Began : in.phase;
        *it = in;
        it->phase = phase;
        it->deltaPosition = newThisFrame ? Vector2{} : delta;
    }
    s.injected = std::move(later);
}

void ReadKeys(InputState& s) {
    for (auto [key, isDown] : s.injectedKeys) {
        if (isDown && !s.held[key]) s.down[key] = true;
        if (!isDown && s.held[key]) s.up[key] = true;
        s.held[key] = isDown;
    }
    s.injectedKeys.clear();
}

}  // namespace

int Input::touchCount() { return static_cast<int>(S().touches.size()); }

Touch Input::GetTouch(int index) {
    auto& t = S().touches;
    if (index < 0 || index >= static_cast<int>(t.size())) return Touch{-1};
    return t[index];
}

const std::vector<Touch>& Input::touches() { return S().touches; }

bool Input::GetMouseButton(int b) { return b >= 0 && b < MOUSE_BUTTONS && S().held[MouseKey(b)]; }
bool Input::GetMouseButtonDown(int b) { return b >= 0 && b < MOUSE_BUTTONS && S().down[MouseKey(b)]; }
bool Input::GetMouseButtonUp(int b) { return b >= 0 && b < MOUSE_BUTTONS && S().up[MouseKey(b)]; }
Vector2 Input::mousePosition() { return S().mouse; }

bool Input::GetKey(KeyCode key) { return ValidKey(key) && S().held[static_cast<int>(key)]; }
bool Input::GetKeyDown(KeyCode key) { return ValidKey(key) && S().down[static_cast<int>(key)]; }
bool Input::GetKeyUp(KeyCode key) { return ValidKey(key) && S().up[static_cast<int>(key)]; }
bool Input::anyKey() { return std::find(S().held.begin(), S().held.end(), true) != S().held.end(); }
bool Input::anyKeyDown() { return std::find(S().down.begin(), S().down.end(), true) != S().down.end(); }
const std::string& Input::inputString() { return S().text; }
const std::string& Input::compositionString() { return S().composition; }

void Input::InjectTouch(const Touch& touch) { S().injected.push_back(touch); }
void Input::InjectMouseButton(int button, bool down) {
    if (button >= 0 && button < MOUSE_BUTTONS) S().injectedKeys.emplace_back(MouseKey(button), down);
}
void Input::InjectMousePosition(Vector2 position) { S().mouse = position; }
void Input::InjectKey(KeyCode key, bool down) {
    if (ValidKey(key)) S().injectedKeys.emplace_back(static_cast<int>(key), down);
}
void Input::InjectText(const std::string& text) { S().injectedText += text; }
void Input::InjectComposition(const std::string& text) {
    S().injectedComposition = text;
    S().compositionInjected = true;
}

void Input::ReadFrame() {
    InputState& s = S();
    // 1. Last frame's ended touches go; the others are stationary unless told otherwise.
    std::erase_if(s.touches, [](const Touch& t) { return Finished(t.phase); });
    for (auto& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    // 2. This frame's events, by finger.
    ReadTouches(s);
    // 3. Keys and mouse buttons: down/up hold for the frame in which they are read.
    s.down.fill(false);
    s.up.fill(false);
    ReadKeys(s);
    s.text = std::move(s.injectedText);
    s.injectedText.clear();
    // Typed text ends a composition; a composition stays until it changes or text arrives.
    if (s.compositionInjected) s.composition = std::move(s.injectedComposition);
    else if (!s.text.empty()) s.composition.clear();
    s.injectedComposition.clear();
    s.compositionInjected = false;
}

void Input::Reset() { S() = InputState{}; }

}  // namespace engine
