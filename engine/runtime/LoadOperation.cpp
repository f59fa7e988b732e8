#include "engine/runtime/LoadOperation.h"

#include <algorithm>

#include "engine/runtime/Debug.h"

namespace engine {

namespace {

std::vector<std::shared_ptr<LoadOperation>>& Queue() {
    static std::vector<std::shared_ptr<LoadOperation>> queue;
    return queue;
}

void RunCompleted(const LoadOperation::Completed& callback, LoadOperation& op) {
    try {
        callback(op);
    } catch (const std::exception& e) {
        Debug::LogError(std::string("AsyncOperation completed: ") + e.what());
    }
}

}  // namespace

void LoadOperation::AddCompleted(Completed callback) {
    if (!callback) return;
    if (done_) {
        RunCompleted(callback, *this);
        return;
    }
    completed_.push_back(std::move(callback));
}

void LoadOperation::Finish() {
    if (done_) return;
    done_ = true;
    progress_ = 1;
    auto callbacks = std::move(completed_);
    completed_.clear();
    for (auto& cb : callbacks) RunCompleted(cb, *this);
}

void LoadOperation::Start(std::shared_ptr<LoadOperation> operation) {
    if (operation && !operation->isDone()) Queue().push_back(std::move(operation));
}

void LoadOperation::AdvanceAll() {
    // A step may start further operations (a completed handler loading the next scene): they
    // wait for the next frame, so the walk covers the operations queued before it began.
    auto running = Queue();
    for (auto& op : running) {
        if (op->isDone()) continue;
        try {
            op->Advance();
        } catch (const std::exception& e) {
            Debug::LogError(std::string("AsyncOperation: ") + e.what());
            op->Finish();
        }
    }
    std::erase_if(Queue(), [](const auto& op) { return op->isDone(); });
}

std::size_t LoadOperation::pendingCount() { return Queue().size(); }

void LoadOperation::Reset() { Queue().clear(); }

}  // namespace engine
