/*
 * Alternates a check, a 200 microsecond sleep and one frame; the check comes before the clock, so
 * a condition met by the last frame still counts.
 */
#include "tests/support/StepLoop.h"

#include <chrono>
#include <thread>

#include "engine/runtime/Engine.h"

namespace testsupport {

bool StepUntil(const std::function<bool()>& done, double dt, int limitMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        engine::Engine::Step(dt);
    }
    return true;
}

}  // namespace testsupport
