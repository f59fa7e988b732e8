#pragma once
// engine::LoadOperation: an asynchronous operation of the engine (a scene load or unload, a
// resource request, unloading unused assets) as scripts see it: progress, isDone, priority,
// allowSceneActivation and a completed event. Operations are started with Start and advanced
// by the frame loop at its input step, in the order they were started; each Advance of an
// operation runs one step of its own and ends, at the latest, when it calls Finish. So an
// operation started in frame N is done, at the earliest, in frame N + 1, before that frame's
// Update. A routine waits on one with co_await (it has IsDone). Main thread only.
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class LoadOperation : public std::enable_shared_from_this<LoadOperation> {
public:
    using Completed = std::function<void(LoadOperation&)>;

    LoadOperation() = default;
    virtual ~LoadOperation() = default;
    LoadOperation(const LoadOperation&) = delete;
    LoadOperation& operator=(const LoadOperation&) = delete;

    bool isDone() const { return done_; }
    bool IsDone() const { return done_; }
    // 0..1; a scene load waiting for activation stays at 0.9.
    float progress() const { return progress_; }
    int priority() const { return priority_; }
    void SetPriority(int priority) { priority_ = priority; }
    // Only scene loads read it: while false, a loaded scene waits at 0.9 and is not activated.
    bool allowSceneActivation() const { return allowActivation_; }
    void SetAllowSceneActivation(bool allow) { allowActivation_ = allow; }

    // Called once when the operation finishes (at once when it already has).
    void AddCompleted(Completed callback);

    // Queues the operation for the frame loop; the list keeps it alive until it is done.
    static void Start(std::shared_ptr<LoadOperation> operation);
    // Frame loop side: one step of every queued operation.
    static void AdvanceAll();
    static std::size_t pendingCount();
    // Drops every queued operation unfinished (engine reset).
    static void Reset();

protected:
    // One step; returns when it has done what it can this frame.
    virtual void Advance() = 0;
    void SetProgress(float progress) { progress_ = progress; }
    // Marks the operation done (progress 1) and raises the completed event.
    void Finish();

private:
    bool done_ = false;
    bool allowActivation_ = true;
    float progress_ = 0;
    int priority_ = 0;
    std::vector<Completed> completed_;
};

}  // namespace engine
