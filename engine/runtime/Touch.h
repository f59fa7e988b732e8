#pragma once
// engine::Touch: one finger on the screen during a frame.
#include "engine/core/Vector2.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vector2 position{};
    Vector2 deltaPosition{};
    // Seconds since the touch last changed (began, moved or ended); 0 in the frame it began.
    float deltaTime = 0;
    // Successive taps of this finger (see Input); an injected touch with 0 lets Input count them.
    int tapCount = 0;
};

}  // namespace engine
