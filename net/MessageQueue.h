#pragma once
// MessageQueue: the packets from the receive thread, or the messages for the send thread. Add,
// MoveTo and Empty take the queue's lock; MoveTo moves the arrays (their storage is kept), so a
// steady flow allocates nothing once the lists have grown. The queue counts the bytes it holds so
// that a producer can wait while too many are queued (WaitWhileAbove); MoveTo wakes it.
// Dispose, the first time only, returns every queued array to the byte-array pool.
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
    void WakeWaiters();

    std::size_t QueuedBytes();
    // The most bytes ever queued at once.
    std::size_t PeakBytes();

private:
    std::mutex mMutex;
    std::condition_variable mDrained;
    std::vector<CustomDataStruct::ByteArray> mMessageList;
    bool disposedValue = false;
    std::size_t mQueuedBytes = 0;
    std::size_t mPeakBytes = 0;
};

}  // namespace Networks
