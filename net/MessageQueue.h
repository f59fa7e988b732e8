#pragma once
// MessageQueue: the packets from the receive thread, or the messages for the send thread. Add,
// MoveTo and Empty take the queue's lock; MoveTo moves the arrays (their storage is kept), so a
// steady flow allocates nothing once the lists have grown. The queue counts what it holds (each
// array's storage and its entry, so empty arrays count too) so that a producer can wait while too
// much is queued (WaitWhileAbove); MoveTo wakes it. Empty
// reads a count kept beside the list, so a consumer polling an idle queue never contends with
// the producer for the lock. WaitWhile lets a producer wait for any condition that whoever
// changes it signals with WakeWaiters. Dispose, the first time only, returns every queued array to the
// byte-array pool.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

#include "net/BriefMutex.h"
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

    // Blocks while more than `limit` bytes are queued and keepWaiting() holds. keepWaiting reads
    // atomics (full ordering) or state changed under the queue's lock: whoever changes what it
    // reads calls WakeWaiters afterwards.
    template <class Pred>
    void WaitWhileAbove(std::size_t limit, Pred keepWaiting) {
        WaitWhile([&] { return mQueuedBytes > limit && keepWaiting(); });
    }
    // Blocks while keepWaiting() holds (the same rules as WaitWhileAbove).
    template <class Pred>
    void WaitWhile(Pred keepWaiting) {
        std::unique_lock lock(mMutex.Native());
        if (!keepWaiting()) return;
        // Announced before the condition is read again inside the wait (see WakeWaiters).
        mWaiters.fetch_add(1);
        mDrained.wait(lock, [&] { return !keepWaiting(); });
        mWaiters.fetch_sub(1);
    }
    // The number of queued arrays, read without the lock.
    std::size_t Count() const { return mCount.load(std::memory_order_acquire); }
    // Wakes the waiters after the caller changed what their conditions read. Without a waiter it
    // only reads a count: a waiter announces itself before it reads its condition and the caller
    // changed the condition before it reads the count (all with full ordering), so either the
    // waiter sees the change or the caller sees the waiter, and then notifies under the lock,
    // which the waiter holds until it is inside the wait.
    void WakeWaiters();

    // The memory the queued arrays take (storage and entries).
    std::size_t QueuedBytes();
    // The most ever queued at once.
    std::size_t PeakBytes();

private:
    CustomDataStruct::BriefMutex mMutex;
    std::condition_variable mDrained;
    // Threads inside WaitWhile; changed under mMutex.
    std::atomic<int> mWaiters{0};
    std::vector<CustomDataStruct::ByteArray> mMessageList;
    // The number of queued arrays, changed under mMutex.
    std::atomic<std::size_t> mCount{0};
    bool disposedValue = false;
    std::size_t mQueuedBytes = 0;
    std::size_t mPeakBytes = 0;
};

}  // namespace Networks
