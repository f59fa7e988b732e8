#pragma once
// engine::Time: the clocks of the frame loop. Read on the main thread; the frame loop (Engine)
// advances them. Scaled times follow timeScale; unscaled times do not.
#include <cstdint>

namespace engine {

class Time {
public:
    static double deltaTime();          // scaled seconds of this frame (fixedDeltaTime inside FixedUpdate)
    static double unscaledDeltaTime();  // real seconds of this frame (or the stepped delta)
    static double time();               // scaled seconds since the start (fixed time inside FixedUpdate)
    static double unscaledTime();
    static double fixedTime();
    static double timeScale();
    static void SetTimeScale(double scale);  // NaN, infinite and negative scales are refused (logged)
    static double fixedDeltaTime();          // 0.02 by default
    static void SetFixedDeltaTime(double seconds);
    // The longest frame the loop accounts for, in real and in scaled time: a longer stall or a
    // larger scaled frame counts as this much (0.3333 s), which bounds the fixed steps per frame.
    static double maximumDeltaTime();
    static void SetMaximumDeltaTime(double seconds);
    static std::int64_t frameCount();  // frames started so far (1 during the first frame)
    static double realtimeSinceStartup();
    static bool inFixedTimeStep();

    // Frame loop side.
    static void BeginFrame(double unscaledDelta);
    // Returns true and advances the fixed clock while another fixed step is due this frame.
    static bool BeginFixedStep();
    static void EndFixedSteps();
    static void Reset();
};

}  // namespace engine
