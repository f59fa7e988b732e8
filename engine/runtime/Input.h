#pragma once
// engine::Input: touches, mouse buttons and keys as seen by the current frame. There is no device
// here: the window (ScreenWindow), the player's options, scripts and tests inject events, and the
// frame loop reads them at its input step, so a frame sees a stable picture.
// Touches: a touch that began or moved and is not injected again stays, as Stationary, until an
// Ended or Canceled touch for its finger arrives; ended touches are visible for one frame. A
// finger keeps its Began phase for the frame it began in (a move in the same frame only moves
// it), an end injected in that frame is seen in the next one, and a finger that ended in a frame
// begins again only in the next one, so no phase is lost. Keys and
// mouse buttons: held from the frame their press is read until the frame their release is read;
// "down" and "up" hold for that one frame (a press and a release read in one frame show both,
// and the key is not held). Tap counting: a touch that begins within TAP_TIME seconds of the end
// of its finger's last tap and within TAP_DISTANCE of it counts one more tap (a tap is a touch
// that ended within TAP_DISTANCE of where it began); otherwise its tapCount is 1. Named axes and
// buttons: engine/runtime/VirtualAxes.h, updated at the input step. Main thread only.
#include <string>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/runtime/KeyCode.h"
#include "engine/runtime/Touch.h"

namespace engine {

class Input {
public:
    static constexpr double TAP_TIME = 0.5;
    // Screen pixels; at the usual 160 dots per inch about a sixth of an inch.
    static constexpr float TAP_DISTANCE = 25;

    static int touchCount();
    // Out of range gives a default Touch (finger -1).
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();

    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mousePosition();

    // Keys; the mouse buttons are the keys Mouse0..Mouse6 (0 left, 1 right, 2 middle).
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // Some key or mouse button is held / went down this frame.
    static bool anyKey();
    static bool anyKeyDown();
    // The named axes and buttons; false from HasAxis for a name that is not one.
    static bool HasAxis(const std::string& name);
    static float GetAxis(const std::string& name);
    static float GetAxisRaw(const std::string& name);
    static bool GetButton(const std::string& name);
    static bool GetButtonDown(const std::string& name);
    static bool GetButtonUp(const std::string& name);
    // The mouse's move in this frame, in pixels.
    static Vector2 mouseDelta();

    // The text typed in this frame (UTF-8; "\b" for a backspace, "\n" for a return).
    static const std::string& inputString();
    // The text an input method is composing (not typed yet; empty when none), as of this frame.
    static const std::string& compositionString();

    // Seen from the next input step on.
    static void InjectTouch(const Touch& touch);
    static void InjectMouseButton(int button, bool down);
    static void InjectMousePosition(Vector2 position);
    static void InjectKey(KeyCode key, bool down);
    static void InjectText(const std::string& text);
    static void InjectComposition(const std::string& text);

    // Frame loop side: applies what was injected since the last read.
    static void ReadFrame();
    static void Reset();
};

}  // namespace engine
