#pragma once
// The plain waits a step routine can co_await (see engine/runtime/Routine.h):
//   co_await NextFrame{};              after Update of the next frame
//   co_await WaitForSeconds{1.5};      after Update, once 1.5 s of scaled time have passed
//   co_await WaitForSecondsRealtime{1};  same in unscaled time
//   co_await WaitForEndOfFrame{};      after rendering of this frame
//   co_await WaitForFixedUpdate{};     after the next fixed step's FixedUpdate
//   co_await WaitUntil{[&] { return ready; }};  after Update of the first frame where it holds
//   co_await WaitWhile{[&] { return busy; }};
#include <functional>

namespace engine {

struct NextFrame {};
struct WaitForSeconds {
    double seconds = 0;
};
struct WaitForSecondsRealtime {
    double seconds = 0;
};
struct WaitForEndOfFrame {};
struct WaitForFixedUpdate {};
struct WaitUntil {
    std::function<bool()> predicate;
};
struct WaitWhile {
    std::function<bool()> predicate;
};

// Where a routine is suspended.
enum class WaitKind { None, NextFrame, Seconds, RealSeconds, EndOfFrame, FixedUpdate, Condition, Child };

// The points of the frame where the loop resumes routines.
enum class RoutinePhase { FixedUpdate, AfterUpdate, EndOfFrame };

}  // namespace engine
