#pragma once
// engine::Input: touches and mouse buttons as seen by the current frame. There is no device here:
// the player and tests inject events, and the frame loop reads them at its input step, so a frame
// sees a stable picture. A touch that began or moved and is not injected again stays, as
// Stationary, until an Ended or Canceled touch for its finger arrives; ended touches are
// visible for one frame. Main thread only.
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/runtime/Touch.h"

namespace engine {

class Input {
public:
    static int touchCount();
    // Out of range gives a default Touch (finger -1).
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();

    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mousePosition();

    // Seen from the next input step on.
    static void InjectTouch(const Touch& touch);
    static void InjectMouseButton(int button, bool down);
    static void InjectMousePosition(Vector2 position);

    // Frame loop side: applies what was injected since the last read.
    static void ReadFrame();
    static void Reset();
};

}  // namespace engine
