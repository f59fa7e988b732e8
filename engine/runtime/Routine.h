#pragma once
// engine::Routine: a step routine, a C++20 coroutine run by the frame loop.
//
//   engine::Routine Blink(Foo* self) { for (;;) { co_await engine::WaitForSeconds{0.5}; ... } }
//   auto handle = component->StartCoroutine(Blink(this));
//
// A Routine is move-only and owns its coroutine frame; once started, its owner component owns
// it, and it dies with the component (destroyed, or its object deactivated). Starting runs the
// body up to its first co_await; after that only the frame loop resumes it (engine/runtime/
// WaitKinds.h lists where). A routine may co_await:
//   - the plain waits of WaitKinds.h;
//   - another Routine: it runs in place of the caller until it ends, then the caller goes on in
//     the same step (nesting costs no C++ stack: the loop drives the innermost routine);
//   - a RoutineHandle of a routine started elsewhere, or anything with IsDone() (by reference or
//     shared_ptr: an async operation), or a YieldInstruction: checked after Update each frame.
// Under g++ 12 an owning closure or aggregate must not be a temporary of a co_await statement
// (WaitKinds.h says why and how the waits keep to it).
// An exception escaping a routine marks it failed and is logged; it never reaches the loop.
// Main thread only.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/runtime/WaitKinds.h"
#include "engine/runtime/YieldInstruction.h"

namespace engine {

namespace detail {
struct RoutineTask;
struct RoutineOutcome {
    bool done = false;
    bool failed = false;
};
}  // namespace detail
class RoutineHandle;

template <class T>
concept AsyncOperation = requires(T& op) {
    { op.IsDone() } -> std::convertible_to<bool>;
};

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool IsValid() const { return static_cast<bool>(handle_); }
    // True once the body has ended (returned or failed); an empty Routine counts as done.
    bool IsDone() const;
    bool Failed() const;
    Handle handle() const { return handle_; }
    // Gives up ownership of the frame (the task takes over a child's frame while it runs).
    Handle Release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

// Awaiter for the waits that always suspend (the wait is recorded in the promise).
struct RoutineSuspend {
    bool ready = false;
    bool await_ready() const noexcept { return ready; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
};

// co_await on another Routine: the child is pushed onto the task and driven by the loop.
struct RoutineChildAwaiter {
    Routine owned;           // a child awaited by value
    Routine* ref = nullptr;  // a child awaited by reference
    const Routine& target() const { return ref ? *ref : owned; }
    bool await_ready() const noexcept { return target().IsDone(); }
    bool await_suspend(std::coroutine_handle<Routine::promise_type> parent);
    void await_resume() const noexcept {}
};

struct Routine::promise_type {
    WaitKind wait = WaitKind::None;
    double until = 0;
    std::int64_t setFrame = 0;
    std::function<bool()> condition;
    detail::RoutineTask* task = nullptr;
    bool failed = false;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;

    RoutineSuspend await_transform(NextFrame);
    RoutineSuspend await_transform(WaitForSeconds w);
    RoutineSuspend await_transform(WaitForSecondsRealtime w);
    RoutineSuspend await_transform(WaitForEndOfFrame);
    RoutineSuspend await_transform(WaitForFixedUpdate);
    RoutineSuspend await_transform(WaitUntil w);
    RoutineSuspend await_transform(WaitWhile w);
    RoutineSuspend await_transform(const RoutineHandle& h);
    RoutineChildAwaiter await_transform(Routine&& child) { return RoutineChildAwaiter{std::move(child)}; }
    // By reference: the caller keeps the Routine alive (a local of the awaiting body, usually).
    RoutineChildAwaiter await_transform(Routine& child) { return RoutineChildAwaiter{Routine(), &child}; }

    template <AsyncOperation T>
    RoutineSuspend await_transform(std::shared_ptr<T> op) {
        if (!op) return RoutineSuspend{true};
        return WaitOn([op] { return static_cast<bool>(op->IsDone()); });
    }
    template <AsyncOperation T>
    requires(!std::is_same_v<std::remove_cvref_t<T>, Routine>) RoutineSuspend await_transform(T& op) {
        return WaitOn([p = &op] { return static_cast<bool>(p->IsDone()); });
    }

private:
    RoutineSuspend Suspend(WaitKind kind);
    RoutineSuspend WaitOn(std::function<bool()> done);
};

// A weak handle on a started routine: reads as done once it ended, was stopped, or its owner died.
class RoutineHandle {
public:
    RoutineHandle() = default;
    RoutineHandle(std::weak_ptr<detail::RoutineTask> task, std::shared_ptr<const detail::RoutineOutcome> outcome)
        : task_(std::move(task)), outcome_(std::move(outcome)) {}

    bool IsDone() const;
    bool Failed() const;
    // Stops the routine now (its frame is released once it is not running).
    void Stop();
    const std::weak_ptr<detail::RoutineTask>& task() const { return task_; }

private:
    std::weak_ptr<detail::RoutineTask> task_;
    std::shared_ptr<const detail::RoutineOutcome> outcome_;
};

}  // namespace engine
