#pragma once
// Frame-loop side of step routines: the task that owns a started routine, and the scheduler that
// resumes tasks at the points of the frame. Used by Component and Engine; not for general use.
#include <memory>
#include <vector>

#include "engine/runtime/Routine.h"

namespace engine {

class Object;

namespace detail {

struct RoutineTask {
    Routine root;
    // The frames being run: the root first, then each routine it co_awaits, innermost last.
    std::vector<Routine::Handle> stack;
    std::weak_ptr<Object> owner;
    bool running = false;
    bool stopped = false;
    bool failed = false;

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
