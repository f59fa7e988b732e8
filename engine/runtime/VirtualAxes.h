#pragma once
// engine::VirtualAxes: the named axes and buttons a game reads instead of keys, with the usual
// default bindings: "Horizontal" (left/right arrows, a/d), "Vertical" (down/up arrows, s/w),
// "Mouse X" and "Mouse Y" (the mouse's move), "Fire1" (left control, mouse 0), "Fire2" (left alt,
// mouse 1), "Fire3" (left shift, mouse 2), "Jump" (space), "Submit" (return, keypad enter, space)
// and "Cancel" (escape). A key axis moves towards its keys' direction at `sensitivity` units per
// second, back towards 0 at `gravity` units per second when no key is held, and snaps to 0 first
// when the keys turn it around; its raw value is -1, 0 or 1 at once. A mouse axis is the move of
// this frame in pixels times its sensitivity (0.1). Input owns one and updates it at its input
// step. Main thread only.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/runtime/KeyCode.h"

namespace engine {

class VirtualAxes {
public:
    enum class Source { Keys, MouseX, MouseY };

    struct Axis {
        std::string name;
        Source source = Source::Keys;
        std::vector<KeyCode> negative, positive;
        float gravity = 3, sensitivity = 3;
        bool snap = true;
        float value = 0, raw = 0;
    };

    // What the axes read at an update: whether a key is held, went down or up this frame.
    using KeyQuery = std::function<bool(KeyCode)>;

    VirtualAxes();

    bool Has(std::string_view name) const;
    // Unknown names read 0 / false.
    float Get(std::string_view name) const;
    float GetRaw(std::string_view name) const;
    bool Button(std::string_view name, const KeyQuery& held) const;
    bool ButtonDown(std::string_view name, const KeyQuery& down) const;
    bool ButtonUp(std::string_view name, const KeyQuery& up, const KeyQuery& held) const;

    // One frame of `seconds`, the keys as they are now and the mouse's move in this frame.
    void Update(double seconds, const KeyQuery& held, Vector2 mouseDelta);
    void Reset();

private:
    const Axis* Find(std::string_view name) const;

    std::vector<Axis> axes_;
};

}  // namespace engine
