/*
 * Runs coroutines as tasks of the frame loop. Each co_await passes through the promise, which
 * records what the frame waits for; Run then visits the scheduled tasks at a point of the frame,
 * WaitOver tests that record, and Drive resumes the innermost frame on the task's stack. The
 * schedule holds weak pointers, so it keeps no task alive, and an outcome shared with the handles
 * still tells the result once the task is gone.
 */
#include "engine/runtime/Routine.h"

#include <string>

#include "engine/core/Component.h"
#include "engine/runtime/Debug.h"
#include "engine/runtime/RoutineScheduler.h"
#include "engine/runtime/Time.h"

namespace engine {

// ---- Routine -------------------------------------------------------------------------------

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        // The frame held so far goes first, or it would leak when the handle is overwritten.
        if (handle_) handle_.destroy();
        handle_ = std::exchange(o.handle_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

bool Routine::IsDone() const { return !handle_ || handle_.done(); }
bool Routine::Failed() const { return handle_ && handle_.promise().failed; }

void Routine::promise_type::unhandled_exception() noexcept {
    failed = true;
    // Only the outermost routine's failure fails the task; a failed child just ends.
    if (task && task->stack.size() == 1) task->failed = true;
    // Rethrowing the exception being handled recovers its type, so what() can be logged.
    try {
        throw;
    } catch (const std::exception& e) {
        Debug::LogException(std::string("Routine failed: ") + e.what());
    } catch (...) {
        Debug::LogException("Routine failed: unknown exception");
    }
}

RoutineSuspend Routine::promise_type::Suspend(WaitKind kind) {
    wait = kind;
    // Lets WaitOver refuse to end a timed or condition wait in the frame that set it.
    setFrame = Time::frameCount();
    condition = nullptr;
    return RoutineSuspend{false};
}

RoutineSuspend Routine::promise_type::WaitOn(std::function<bool()> done) {
    // A condition that already holds does not suspend at all. This first call runs inside the
    // awaiting body, so what it throws can be caught there; a later throw surfaces in Drive and
    // stops the routine.
    if (done()) return RoutineSuspend{true};
    RoutineSuspend s = Suspend(WaitKind::Condition);
    // Set after Suspend, which clears the condition.
    condition = std::move(done);
    return s;
}

RoutineSuspend Routine::promise_type::await_transform(NextFrame) { return Suspend(WaitKind::NextFrame); }

RoutineSuspend Routine::promise_type::await_transform(WaitForSeconds w) {
    RoutineSuspend s = Suspend(WaitKind::Seconds);
    // At time 10 a wait of 1.5 sets 11.5; zero or negative seconds still wait for a later frame.
    until = Time::time() + w.seconds;
    return s;
}

RoutineSuspend Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
    RoutineSuspend s = Suspend(WaitKind::RealSeconds);
    until = Time::realtimeSinceStartup() + w.seconds;
    return s;
}

RoutineSuspend Routine::promise_type::await_transform(WaitForEndOfFrame) { return Suspend(WaitKind::EndOfFrame); }
RoutineSuspend Routine::promise_type::await_transform(WaitForFixedUpdate) { return Suspend(WaitKind::FixedUpdate); }

RoutineSuspend Routine::promise_type::await_transform(WaitUntil w) {
    // Calling an empty std::function would throw, so a missing predicate counts as no wait.
    if (!w.predicate) return RoutineSuspend{true};
    return WaitOn(std::move(w.predicate));
}

RoutineSuspend Routine::promise_type::await_transform(WaitWhile w) {
    if (!w.predicate) return RoutineSuspend{true};
    return WaitOn([p = std::move(w.predicate)] { return !p(); });
}

RoutineSuspend Routine::promise_type::await_transform(const RoutineHandle& h) {
    return WaitOn([h] { return h.IsDone(); });
}

bool RoutineChildAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> parent) {
    auto& p = parent.promise();
    if (!p.task) return false;
    p.wait = WaitKind::Child;
    p.condition = nullptr;
    const bool byValue = ref == nullptr;
    // Release empties the awaiter's Routine, so the task's stack becomes the one owner of a child
    // awaited by value; a child awaited by reference stays with its Routine.
    Routine::Handle h = byValue ? owned.Release() : ref->handle();
    h.promise().task = p.task;
    p.task->stack.push_back({h, byValue});
    return true;
}

// ---- RoutineHandle -------------------------------------------------------------------------

bool RoutineHandle::IsDone() const {
    if (outcome_ && outcome_->done) return true;
    auto t = task_.lock();
    return !t || t->Finished();
}

bool RoutineHandle::Failed() const { return outcome_ && outcome_->failed; }

void RoutineHandle::Stop() {
    auto t = task_.lock();
    if (!t) return;
    // A body that stops itself still runs on to its next suspension, where Drive sees the flag.
    t->stopped = true;
    if (auto owner = std::dynamic_pointer_cast<Component>(t->owner.lock())) owner->ForgetRoutine(t.get());
}

// ---- Scheduler -----------------------------------------------------------------------------

namespace detail {

// Writes the outcome for handles that outlive the task, then destroys the owned child frames. The
// root's entry is not owned, since the root member destroys that frame afterwards.
RoutineTask::~RoutineTask() {
    outcome->done = true;
    outcome->failed = failed;
    while (!stack.empty()) {
        RoutineFrame f = stack.back();
        stack.pop_back();
        if (f.owned) f.handle.destroy();
    }
}

namespace {

std::vector<std::weak_ptr<RoutineTask>>& Scheduled() {
    static std::vector<std::weak_ptr<RoutineTask>> tasks;
    return tasks;
}

// NextFrame, timed and condition waits need a later frame: one set in frame 7 fails 7 > 7 in that
// frame's AfterUpdate pass and can end from frame 8. FixedUpdate and EndOfFrame waits may end in
// the frame that set them.
bool WaitOver(Routine::promise_type& p, RoutinePhase phase) {
    const bool laterFrame = Time::frameCount() > p.setFrame;
    switch (p.wait) {
        case WaitKind::None: return true;
        case WaitKind::FixedUpdate: return phase == RoutinePhase::FixedUpdate;
        case WaitKind::EndOfFrame: return phase == RoutinePhase::EndOfFrame;
        case WaitKind::NextFrame: return phase == RoutinePhase::AfterUpdate && laterFrame;
        case WaitKind::Seconds: return phase == RoutinePhase::AfterUpdate && laterFrame && Time::time() >= p.until;
        case WaitKind::RealSeconds:
            return phase == RoutinePhase::AfterUpdate && laterFrame && Time::realtimeSinceStartup() >= p.until;
        case WaitKind::Condition:
            return phase == RoutinePhase::AfterUpdate && laterFrame && (!p.condition || p.condition());
        case WaitKind::Child: return false;
    }
    return false;
}

void ForgetFinished(const std::shared_ptr<RoutineTask>& task) {
    if (auto owner = std::dynamic_pointer_cast<Component>(task->owner.lock())) owner->ForgetRoutine(task.get());
}

// Resumes the innermost frame and keeps going while frames end or push children, so nesting
// stays a loop. A wait condition that throws stops the routine.
void Drive(const std::shared_ptr<RoutineTask>& task, RoutinePhase phase, bool starting) {
    // Resuming a coroutine that is already running is undefined, so a nested call for the same
    // task returns here.
    if (task->Finished() || task->running) return;
    Routine::Handle h = task->stack.back().handle;
    try {
        if (!starting && !WaitOver(h.promise(), phase)) return;
    } catch (const std::exception& e) {
        Debug::LogException(std::string("Routine wait condition failed: ") + e.what());
        task->failed = task->stopped = true;
    } catch (...) {
        Debug::LogException("Routine wait condition failed");
        task->failed = task->stopped = true;
    }
    // The owner stays allocated while its routine runs, even if the body destroys it.
    auto ownerAlive = task->owner.lock();
    task->running = true;
    while (!task->stopped) {
        h.promise().wait = WaitKind::None;
        h.promise().condition = nullptr;
        h.resume();
        // With A awaiting B the stack goes from [A] to [A, B]; when B ends it is popped, destroyed
        // if owned, and A resumes in this same call.
        if (h.done()) {
            RoutineFrame ended = task->stack.back();
            task->stack.pop_back();
            if (ended.owned) ended.handle.destroy();
            if (task->stack.empty()) break;
            h = task->stack.back().handle;  // the parent goes on at once
            continue;
        }
        if (task->stack.back().handle != h) {  // the body awaited a child: run it now
            h = task->stack.back().handle;
            continue;
        }
        break;
    }
    task->running = false;
    if (task->Finished()) {
        task->outcome->done = true;
        task->outcome->failed = task->failed;
        ForgetFinished(task);
    }
}

}  // namespace

void RoutineScheduler::Start(const std::shared_ptr<RoutineTask>& task) {
    if (!task->root.IsValid() || task->root.IsDone()) {
        // An empty stack makes the task read as finished, and it is never scheduled.
        task->stack.clear();
        return;
    }
    // Must precede the first resume, since a child await and a failure in the body both use this
    // pointer.
    task->root.handle().promise().task = task.get();
    task->stack = {RoutineFrame{task->root.handle(), false}};
    // Listed before its first step, so that routines started by that step come after it in the
    // order.
    Scheduled().push_back(task);
    Drive(task, RoutinePhase::AfterUpdate, true);
}

void RoutineScheduler::Run(RoutinePhase phase) {
    // A snapshot: routines started while this pass runs wait for the next one.
    auto snapshot = Scheduled();
    // Walking the live list would break when a resumed routine starts another, as push_back may
    // reallocate it.
    for (auto& weak : snapshot) {
        if (auto task = weak.lock()) Drive(task, phase, false);
    }
    std::erase_if(Scheduled(), [](const std::weak_ptr<RoutineTask>& w) {
        auto t = w.lock();
        return !t || t->Finished();
    });
}

std::size_t RoutineScheduler::ScheduledCount() {
    std::size_t n = 0;
    for (auto& w : Scheduled()) {
        auto t = w.lock();
        if (t && !t->Finished()) ++n;
    }
    return n;
}

void RoutineScheduler::Clear() { Scheduled().clear(); }

}  // namespace detail
}  // namespace engine
