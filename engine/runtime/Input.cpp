#include "engine/runtime/Input.h"

#include <algorithm>
#include <array>
#include <map>

#include "engine/runtime/Time.h"
#include "engine/runtime/VirtualAxes.h"

namespace engine {

namespace {

constexpr int MOUSE_BUTTONS = 7;
constexpr int KEYS = MAX_KEY_CODE + 1;

bool ValidKey(KeyCode key) { return static_cast<int>(key) > 0 && static_cast<int>(key) < KEYS; }
int MouseKey(int button) { return static_cast<int>(KeyCode::Mouse0) + button; }

// What tap counting and the touches' times keep per finger.
struct FingerTrack {
    Vector2 start{};      // where the current touch began
    double changed = 0;   // when it last changed
    bool tapped = false;  // the last touch was a tap, ended at `tapEnd` and `tapAt`
    double tapEnd = 0;
    Vector2 tapAt{};
    int taps = 0;
};

struct InputState {
    std::vector<Touch> touches;
    std::map<int, FingerTrack> fingers;
    std::vector<Touch> injected;
    std::array<bool, KEYS> held{}, down{}, up{};
    std::vector<std::pair<int, bool>> injectedKeys;
    Vector2 mouse{}, lastFrameMouse{}, mouseDelta{};
    bool mouseKnown = false;
    VirtualAxes axes;
    std::string text, injectedText;
    std::string composition, injectedComposition;
    bool compositionInjected = false;
};

InputState& S() {
    static InputState s;
    return s;
}

bool Finished(TouchPhase p) { return p == TouchPhase::Ended || p == TouchPhase::Canceled; }

// A finger's touch began at `now`: its tap count, counting on from its last tap when that was
// close in time and place (an injected count other than 0 is kept).
void Began(InputState& s, Touch& t, double now) {
    FingerTrack& f = s.fingers[t.fingerId];
    const bool again =
        f.tapped && now - f.tapEnd <= Input::TAP_TIME && Vector2::Distance(t.position, f.tapAt) <= Input::TAP_DISTANCE;
    if (t.tapCount <= 0) t.tapCount = again ? f.taps + 1 : 1;
    f.start = t.position;
    f.changed = now;
    t.deltaTime = 0;
}

// A finger's touch changed (moved or finished) at `now`.
void Changed(InputState& s, Touch& t, int tapCount, double now) {
    FingerTrack& f = s.fingers[t.fingerId];
    if (t.tapCount <= 0) t.tapCount = tapCount;
    t.deltaTime = static_cast<float>(now - f.changed);
    f.changed = now;
    if (!Finished(t.phase)) return;
    f.tapped = t.phase == TouchPhase::Ended && Vector2::Distance(t.position, f.start) <= Input::TAP_DISTANCE;
    f.tapEnd = now;
    f.tapAt = t.position;
    f.taps = t.tapCount;
}

// Applies this frame's touch events; those that would hide a phase wait for the next frame.
void ReadTouches(InputState& s) {
    const double now = Time::unscaledTime();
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
            Touch& t = s.touches.back();
            t.deltaPosition = {};
            // A finger first seen moving or ending is counted as if it began now.
            Began(s, t, now);
            if (in.phase == TouchPhase::Began) began.push_back(in.fingerId);
            else if (Finished(in.phase)) Changed(s, t, t.tapCount, now);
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
        const int taps = it->tapCount;
        const float sinceBegan = it->deltaTime;
        *it = in;
        it->phase = phase;
        it->deltaPosition = newThisFrame ? Vector2{} : delta;
        if (newThisFrame) {
            // A move in the frame the finger began only moves it.
            it->tapCount = taps;
            it->deltaTime = sinceBegan;
            s.fingers[in.fingerId].start = in.position;
        } else {
            Changed(s, *it, taps, now);
        }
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

// This is the live list, not a copy: the next ReadFrame or Reset changes what the reference shows.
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

bool Input::HasAxis(const std::string& name) { return S().axes.Has(name); }
float Input::GetAxis(const std::string& name) { return S().axes.Get(name); }
float Input::GetAxisRaw(const std::string& name) { return S().axes.GetRaw(name); }
bool Input::GetButton(const std::string& name) {
    return S().axes.Button(name, [](KeyCode k) { return GetKey(k); });
}
bool Input::GetButtonDown(const std::string& name) {
    return S().axes.ButtonDown(name, [](KeyCode k) { return GetKeyDown(k); });
}
bool Input::GetButtonUp(const std::string& name) {
    return S().axes.ButtonUp(
        name, [](KeyCode k) { return GetKeyUp(k); }, [](KeyCode k) { return GetKey(k); });
}
Vector2 Input::mouseDelta() { return S().mouseDelta; }
const std::string& Input::compositionString() { return S().composition; }

void Input::InjectTouch(const Touch& touch) { S().injected.push_back(touch); }
void Input::InjectMouseButton(int button, bool down) {
    if (button >= 0 && button < MOUSE_BUTTONS) S().injectedKeys.emplace_back(MouseKey(button), down);
}
void Input::InjectMousePosition(Vector2 position) {
    InputState& s = S();
    // The first position known is no move.
    if (!s.mouseKnown) s.lastFrameMouse = position;
    s.mouseKnown = true;
    s.mouse = position;
}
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
    const double now = Time::unscaledTime();
    for (auto& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
        t.deltaTime = static_cast<float>(now - s.fingers[t.fingerId].changed);
    }
    // 2. This frame's events, by finger.
    ReadTouches(s);
    // 3. Keys and mouse buttons: down/up hold for the frame in which they are read.
    s.down.fill(false);
    s.up.fill(false);
    ReadKeys(s);
    // 4. The mouse's move and the named axes.
    s.mouseDelta = s.mouse - s.lastFrameMouse;
    s.lastFrameMouse = s.mouse;
    s.axes.Update(
        Time::unscaledDeltaTime(), [&s](KeyCode k) { return s.held[static_cast<int>(k)]; }, s.mouseDelta);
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
