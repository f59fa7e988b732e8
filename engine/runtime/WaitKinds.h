#pragma once
// The plain waits a step routine can co_await (see engine/runtime/Routine.h):
//   co_await NextFrame{};              after Update of the next frame
//   co_await WaitForSeconds{1.5};      after Update, once 1.5 s of scaled time have passed
//   co_await WaitForSecondsRealtime{1};  same in unscaled time
//   co_await WaitForEndOfFrame{};      after rendering of this frame
//   co_await WaitForFixedUpdate{};     after the next fixed step's FixedUpdate
//   co_await WaitUntil{[&] { return ready; }};  after Update of the first frame where it holds
//   co_await WaitWhile{[&] { return busy; }};
// (See below before giving a wait a callable that owns what it captures.)
#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

namespace engine {

// g++ 12 mishandles any aggregate or closure temporary in a statement that holds a co_await: it
// makes a bitwise second copy (no copy constructor runs) and destroys both after the resumption.
// A capture that owns something (a shared_ptr, a string, a std::function) is then released
// twice and the heap is corrupted, whatever the awaited type does with it. So:
//   - the plain waits below stay trivially destructible, where a stray copy is harmless;
//   - WaitUntil and WaitWhile take an owning callable only as a named one (it is copied), as a
//     std::function, or as a callable that owns nothing (captures by reference or pointer);
//     a temporary closure with owning captures does not compile:
//       auto ready = [owned = std::make_shared<X>()] { return owned->done; };
//       co_await WaitUntil{ready};
// The same holds for anything else in a co_await statement (arguments of an awaited routine
// included): name an owning closure or aggregate in its own statement first.
struct NextFrame {};
struct WaitForSeconds {
    double seconds = 0;
};
struct WaitForSecondsRealtime {
    double seconds = 0;
};
struct WaitForEndOfFrame {};
struct WaitForFixedUpdate {};
static_assert(std::is_trivially_destructible_v<WaitForSeconds> &&
              std::is_trivially_destructible_v<WaitForSecondsRealtime>);

// A condition a routine can wait on without handing a temporary owner to the co_await statement.
template <class F>
concept WaitPredicate = std::is_invocable_r_v < bool,
        std::remove_cvref_t<F>
& > &&(std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>> ||
       std::same_as<std::remove_cvref_t<F>, std::function<bool()>>);

struct WaitUntil {
    WaitUntil() = default;
    template <WaitPredicate F>
    explicit WaitUntil(F&& f) : predicate(std::forward<F>(f)) {}
    std::function<bool()> predicate;
};
struct WaitWhile {
    WaitWhile() = default;
    template <WaitPredicate F>
    explicit WaitWhile(F&& f) : predicate(std::forward<F>(f)) {}
    std::function<bool()> predicate;
};

// Where a routine is suspended.
enum class WaitKind { None, NextFrame, Seconds, RealSeconds, EndOfFrame, FixedUpdate, Condition, Child };

// The points of the frame where the loop resumes routines.
enum class RoutinePhase { FixedUpdate, AfterUpdate, EndOfFrame };

}  // namespace engine
