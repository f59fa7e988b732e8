#pragma once
// Frame-loop side of step routines: the task that owns a started routine, and the scheduler that
// resumes tasks at the points of the frame. Used by Component and Engine; not for general use.
#include <memory>
#include <vector>

#include "engine/runtime/Routine.h"

namespace engine {

class Object;

namespace detail {

struct RoutineFrame {
    Routine::Handle handle;
    bool owned = false;  // a child awaited by value: the task destroys it
};

struct RoutineTask {
    RoutineTask() : outcome(std::make_shared<RoutineOutcome>()) {}
    RoutineTask(const RoutineTask&) = delete;
    RoutineTask& operator=(const RoutineTask&) = delete;
    // Releases the frames innermost first, so a deep chain of children is freed in a loop rather
    // than by each frame destroying the next.
    ~RoutineTask();

    Routine root;
    // The frames being run: the root first, then each routine it co_awaits, innermost last.
    std::vector<RoutineFrame> stack;
    std::weak_ptr<Object> owner;
    bool running = false;
    bool stopped = false;
    bool failed = false;
    // Shared with the handles, so they can tell how it ended after the task is gone.
    std::shared_ptr<RoutineOutcome> outcome;

    bool Finished() const { return stopped || stack.empty(); }
};

class RoutineScheduler {
public:
    // Runs the routine up to its first suspension and keeps it scheduled if it did not end.
    static void Start(const std::shared_ptr<RoutineTask>& task);
    // Resumes every scheduled routine whose wait is over at this point of the frame, in the
    // order they were started. Routines started during the pass wait for the next one.
    static void Run(RoutinePhase phase);
    static std::size_t ScheduledCount();
    static void Clear();
};

}  // namespace detail
}  // namespace engine
