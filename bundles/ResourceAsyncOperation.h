#pragma once
// ResourceAsyncOperation: the base of every asynchronous operation of the bundle system (web
// requesters and loaders). The bundle manager advances live operations once a frame (Update);
// callers poll IsDone/Progress or co_await the operation (a step routine waits while IsDone() is
// false), read the result and Dispose it, which hands a pooled object back to its pool.
// Main thread only.

namespace AssetBundles {

class ResourceAsyncOperation {
public:
    virtual ~ResourceAsyncOperation() = default;

    virtual void Update() = 0;
    virtual bool IsDone() = 0;
    virtual float Progress() = 0;
    virtual void Dispose() {}

    bool isDone() { return IsDone(); }
    float progress() { return Progress(); }
    // As a wait object it has no current value and ignores a request to start over.
    bool KeepWaiting() { return !IsDone(); }
};

}  // namespace AssetBundles
