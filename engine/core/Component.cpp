/*
 * Connects a component to its object and to the routine scheduler. The link to the object is weak,
 * so gameObject and transform give null once the object is freed, and callers must check. The
 * routine list is shared state: StartCoroutine adds a task, the stop methods mark tasks and drop
 * them, and ForgetRoutine removes one that has ended.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Debug.h"
#include "engine/runtime/RoutineScheduler.h"

namespace engine {

Component::Component() = default;

Component::~Component() {
    // Frames of routines die here at the latest; none can be running (the scheduler holds the
    // component while it resumes one of its routines).
    routines_.clear();
}

GameObject* Component::gameObject() const {
    auto go = gameObject_.lock();
    return go ? go.get() : nullptr;
}

Transform* Component::transform() const {
    GameObject* go = gameObject();
    return go ? go->transform() : nullptr;
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // A destroyed component still records the flag but gets no more hooks.
    if (IsDestroyed()) return;
    if (enabled) detail::Lifecycle::ActivateComponent(this);
    else detail::Lifecycle::DeactivateComponent(this);
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    GameObject* go = gameObject();
    if (IsDestroyed() || !go || !go->activeInHierarchy()) {
        Debug::LogError("StartCoroutine: object '" + (go ? go->GetName() : std::string()) +
                        "' is inactive or destroyed; the routine does not start");
        return {};
    }
    auto task = std::make_shared<detail::RoutineTask>();
    task->root = std::move(routine);
    task->owner = weak_from_this();
    // Listed before Start runs, because the routine may end or be stopped during that call and
    // must be found here.
    routines_.push_back(task);
    RoutineHandle handle(task, task->outcome);
    detail::RoutineScheduler::Start(task);
    if (task->Finished()) ForgetRoutine(task.get());
    return handle;
}

void Component::StopCoroutine(const RoutineHandle& handle) {
    auto task = handle.task().lock();
    if (!task) return;
    for (auto& t : routines_)
        if (t == task) {
            t->stopped = true;
            // ForgetRoutine erases from the vector being walked, so the loop must return straight
            // after it.
            ForgetRoutine(t.get());
            return;
        }
}

void Component::StopAllCoroutines() {
    for (auto& t : routines_) t->stopped = true;
    // Moved out first: releasing a frame runs destructors of its locals, which may start or stop
    // routines on this same component.
    auto dying = std::move(routines_);
    routines_.clear();
}

std::size_t Component::RunningCoroutineCount() const {
    std::size_t n = 0;
    for (auto& t : routines_)
        if (!t->Finished()) ++n;
    return n;
}

void Component::ForgetRoutine(const detail::RoutineTask* task) {
    for (auto it = routines_.begin(); it != routines_.end(); ++it) {
        if (it->get() == task) {
            // Taken out of the list first, so the routine's frame is released only after the
            // erase, when the list is consistent again.
            auto dying = std::move(*it);
            routines_.erase(it);
            return;
        }
    }
}

}  // namespace engine
