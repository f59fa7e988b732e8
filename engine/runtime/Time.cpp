#include "engine/runtime/Time.h"

#include <algorithm>
#include <chrono>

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
void Time::SetTimeScale(double scale) { C().scale = std::max(0.0, scale); }
double Time::fixedDeltaTime() { return C().fixedDelta; }
void Time::SetFixedDeltaTime(double seconds) {
    if (seconds > 0) C().fixedDelta = seconds;
}
double Time::maximumDeltaTime() { return C().maxDelta; }
void Time::SetMaximumDeltaTime(double seconds) {
    if (seconds > 0) C().maxDelta = seconds;
}
std::int64_t Time::frameCount() { return C().frames; }
double Time::realtimeSinceStartup() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - startup).count();
}
bool Time::inFixedTimeStep() { return C().inFixed; }

void Time::BeginFrame(double unscaledDelta) {
    Clock& c = C();
    unscaledDelta = std::clamp(unscaledDelta, 0.0, c.maxDelta);
    ++c.frames;
    c.unscaledDelta = unscaledDelta;
    c.unscaledTime += unscaledDelta;
    c.delta = unscaledDelta * c.scale;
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
