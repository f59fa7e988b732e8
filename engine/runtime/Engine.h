#pragma once
// engine::Engine: the frame loop. One main thread; each frame, in this order:
//   1. time advances                      6. routines waiting on a frame, seconds, a condition,
//   2. input is read, load operations        another routine or an async operation
//      advance (EarlyUpdate callbacks)    7. (PreLateUpdate callbacks) LateUpdate
//   3. fixed steps, 0..n of fixedDeltaTime: 8. rendering (Render callbacks)
//      FixedUpdate, then their routines   9. routines waiting for the end of the frame,
//                                            then the audio mix of the frame's time
//   4. Start of components added since    10. deferred destruction (PostFrame callbacks)
//   5. Update                             11. the frame-rate cap (Run only)
//   6b. after the routines of step 6: tweens advance, then Animation components, then timeline
//       directors (so a timeline wins where it drives what a tween or clip drives)
// Components added since the last frame also get Start ahead of a fixed step, so none sees
// FixedUpdate before Start. Step(dt) runs one frame with a given delta and never sleeps (tests, tools); Run() runs
// frames in real time with the cap until Quit() or a limit. Main thread only.
#include <cstdint>
#include <functional>

namespace engine {

enum class FramePhase { EarlyUpdate, PreLateUpdate, Render, PostFrame };

struct RunLimits {
    std::int64_t maxFrames = 0;  // 0: no limit
    double maxSeconds = 0;       // real seconds; 0: no limit
};

class Engine {
public:
    static void Step(double unscaledDelta);
    // Returns the number of frames run.
    static std::int64_t Run(const RunLimits& limits = {});

    // Ends the run: OnApplicationQuit goes to every awake component and the quit callbacks run,
    // once, at the end of the current frame (at once outside a frame). Run returns after it.
    static void Quit();
    static bool IsQuitRequested();
    static bool HasQuit();
    static int AddQuitCallback(std::function<void()> callback);
    static void RemoveQuitCallback(int id);

    // Frames per second for Run; 0 or less means the default of 60 (the player is headless and
    // must not spin).
    static void SetTargetFrameRate(int fps);
    static int GetTargetFrameRate();

    // Per-frame callbacks for engine services (a completion pump, the renderer). Exceptions are
    // logged and contained.
    static int AddFrameCallback(FramePhase phase, std::function<void()> callback);
    static void RemoveFrameCallback(int id);

    // OnApplicationPause / OnApplicationFocus to every awake component, when the state changes.
    static void SetPaused(bool paused);
    static void SetFocused(bool focused);

    static bool InFrame();
    // Back to a fresh start: every object and scene destroyed, routines, time, input, callbacks
    // and the quit state cleared (tests, and the player between runs).
    static void Reset();
};

}  // namespace engine
