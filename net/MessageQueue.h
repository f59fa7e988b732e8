#pragma once
// MessageQueue: the packets from the receive thread, or the messages for the send thread. Add,
// MoveTo and Empty take the queue's lock; MoveTo moves the arrays (their storage is kept), so a
// steady flow allocates nothing once the lists have grown. The queue counts the bytes it holds so
// that a producer can wait while too many are queued (WaitWhileAbove); MoveTo wakes it. Empty
// reads a count kept beside the list, so a consumer polling an idle queue never contends with
// the producer for the lock. Dispose, the first time only, returns every queued array to the
// byte-array pool.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

#include "net/IMessageQueue.h"

namespace Networks {

class MessageQueue : public IMessageQueue {
public:
    explicit MessageQueue(std::size_t capacity = 10);
    ~MessageQueue() override;

    void Add(CustomDataStruct::ByteArray bytes) override;
    // Adds every array of `list` in order under one lock and empties `list` (keeping its storage).
    void AddAll(std::vector<CustomDataStruct::ByteArray>& list);
    void MoveTo(std::vector<CustomDataStruct::ByteArray>& list) override;
    bool Empty() override;
    void Dispose();

    // Blocks while more than `limit` bytes are queued and keepWaiting() holds. keepWaiting is
    // read under the queue's lock: whoever changes what it reads calls WakeWaiters afterwards.
    template <class Pred>
    void WaitWhileAbove(std::size_t limit, Pred keepWaiting) {
        std::unique_lock lock(mMutex);
        mDrained.wait(lock, [&] { return mQueuedBytes <= limit || !keepWaiting(); });
    }
    // Blocks while more than `count` arrays are queued and keepWaiting() holds, for at most
    // `timeout` (the same rules as WaitWhileAbove); false when it gave up because of the timeout.
    template <class Duration, class Pred>
    bool WaitWhileMoreThanFor(std::size_t count, Duration timeout, Pred keepWaiting) {
        std::unique_lock lock(mMutex);
        return mDrained.wait_for(lock, timeout, [&] { return mMessageList.size() <= count || !keepWaiting(); });
    }
    // The number of queued arrays, read without the lock.
    std::size_t Count() const { return mCount.load(std::memory_order_acquire); }
    void WakeWaiters();

    std::size_t QueuedBytes();
    // The most bytes ever queued at once.
    std::size_t PeakBytes();

private:
    std::mutex mMutex;
    std::condition_variable mDrained;
    std::vector<CustomDataStruct::ByteArray> mMessageList;
    // The number of queued arrays, changed under mMutex.
    std::atomic<std::size_t> mCount{0};
    bool disposedValue = false;
    std::size_t mQueuedBytes = 0;
    std::size_t mPeakBytes = 0;
};

}  // namespace Networks
