#include "engine/runtime/Time.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "engine/runtime/Debug.h"

namespace engine {

namespace {
struct Clock {
    double delta = 0, unscaledDelta = 0, time = 0, unscaledTime = 0, fixedTime = 0;
    double scale = 1, fixedDelta = 0.02, maxDelta = 1.0 / 3.0;
    std::int64_t frames = 0;
    bool inFixed = false;
};
Clock& C() {
    static Clock c;
    return c;
}
const auto startup = std::chrono::steady_clock::now();
}  // namespace

double Time::deltaTime() { return C().inFixed ? C().fixedDelta : C().delta; }
double Time::unscaledDeltaTime() { return C().unscaledDelta; }
double Time::time() { return C().inFixed ? C().fixedTime : C().time; }
double Time::unscaledTime() { return C().unscaledTime; }
double Time::fixedTime() { return C().fixedTime; }
double Time::timeScale() { return C().scale; }
void Time::SetTimeScale(double scale) {
    // NaN would pass every later comparison and a negative scale would run time backwards:
    // both are refused and the previous scale stays.
    if (!std::isfinite(scale) || scale < 0) {
        Debug::LogError("Time.timeScale: refused " + std::to_string(scale) + " (must be a finite number >= 0)");
        return;
    }
    C().scale = scale;
}
double Time::fixedDeltaTime() { return C().fixedDelta; }
void Time::SetFixedDeltaTime(double seconds) {
    if (seconds > 0 && std::isfinite(seconds)) C().fixedDelta = seconds;
}
double Time::maximumDeltaTime() { return C().maxDelta; }
void Time::SetMaximumDeltaTime(double seconds) {
    if (seconds > 0 && std::isfinite(seconds)) C().maxDelta = seconds;
}
std::int64_t Time::frameCount() { return C().frames; }
double Time::realtimeSinceStartup() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - startup).count();
}
bool Time::inFixedTimeStep() { return C().inFixed; }

void Time::BeginFrame(double unscaledDelta) {
    Clock& c = C();
    if (!std::isfinite(unscaledDelta) || unscaledDelta < 0) {
        Debug::LogError("frame delta refused: " + std::to_string(unscaledDelta) + " (counted as 0)");
        unscaledDelta = 0;
    }
    unscaledDelta = std::min(unscaledDelta, c.maxDelta);
    ++c.frames;
    c.unscaledDelta = unscaledDelta;
    c.unscaledTime += unscaledDelta;
    // The scaled frame is bounded too, so a huge time scale costs at most
    // maximumDeltaTime / fixedDeltaTime fixed steps per frame instead of hanging the loop.
    c.delta = std::min(unscaledDelta * c.scale, c.maxDelta);
    c.time += c.delta;
}

bool Time::BeginFixedStep() {
    Clock& c = C();
    // A small tolerance so that 0.02-second frames give exactly one step each despite rounding.
    if (c.fixedTime + c.fixedDelta > c.time + 1e-9) {
        c.inFixed = false;
        return false;
    }
    c.fixedTime += c.fixedDelta;
    c.inFixed = true;
    return true;
}

void Time::EndFixedSteps() { C().inFixed = false; }

void Time::Reset() {
    Clock& c = C();
    double fixedDelta = 0.02;
    c = Clock{};
    c.fixedDelta = fixedDelta;
}

}  // namespace engine
