#include "net/MessageQueue.h"

#include <utility>

#include "net/StreamBufferPool.h"

namespace Networks {

using CustomDataStruct::ByteArray;
using CustomDataStruct::StreamBufferPool;

namespace {

// What one queued array costs: its entry in the list plus its storage and the allocator's
// bookkeeping for it. Counting only the bodies would let a flood of empty frames grow the queue
// without bound.
constexpr std::size_t ALLOCATION_OVERHEAD = 16;

std::size_t Cost(const ByteArray& bytes) {
    return sizeof(ByteArray) + (bytes.capacity() > 0 ? bytes.capacity() + ALLOCATION_OVERHEAD : 0);
}

}  // namespace

MessageQueue::MessageQueue(std::size_t capacity) { mMessageList.reserve(capacity); }

MessageQueue::~MessageQueue() = default;

void MessageQueue::Add(ByteArray bytes) {
    std::lock_guard lock(mMutex);
    mQueuedBytes += Cost(bytes);
    if (mQueuedBytes > mPeakBytes) mPeakBytes = mQueuedBytes;
    mMessageList.push_back(std::move(bytes));
    mCount.store(mMessageList.size(), std::memory_order_release);
}

void MessageQueue::AddAll(std::vector<ByteArray>& list) {
    if (list.empty()) return;
    {
        std::lock_guard lock(mMutex);
        for (auto& bytes : list) {
            mQueuedBytes += Cost(bytes);
            mMessageList.push_back(std::move(bytes));
        }
        if (mQueuedBytes > mPeakBytes) mPeakBytes = mQueuedBytes;
        mCount.store(mMessageList.size(), std::memory_order_release);
    }
    list.clear();
}

void MessageQueue::MoveTo(std::vector<ByteArray>& list) {
    {
        std::lock_guard lock(mMutex);
        if (list.empty()) {
            // Trading the lists keeps both storages in use and the lock short.
            list.swap(mMessageList);
        } else {
            for (auto& bytes : mMessageList) list.push_back(std::move(bytes));
            mMessageList.clear();
        }
        mQueuedBytes = 0;
        mCount.store(0, std::memory_order_release);
        if (mWaiters.load() == 0) return;
    }
    mDrained.notify_all();
}

bool MessageQueue::Empty() { return mCount.load(std::memory_order_acquire) == 0; }

void MessageQueue::Dispose() {
    std::vector<ByteArray> queued;
    {
        std::lock_guard lock(mMutex);
        if (disposedValue) return;
        queued.swap(mMessageList);
        mQueuedBytes = 0;
        mCount.store(0, std::memory_order_release);
        disposedValue = true;
    }
    mDrained.notify_all();
    // Returned after the lock: RecycleBuffer is hookable, and a filled slot takes the Lua lock.
    for (auto& bytes : queued) StreamBufferPool::RecycleBuffer(std::move(bytes));
}

void MessageQueue::WakeWaiters() {
    if (mWaiters.load() == 0) return;
    { std::lock_guard lock(mMutex); }
    mDrained.notify_all();
}

std::size_t MessageQueue::QueuedBytes() {
    std::lock_guard lock(mMutex);
    return mQueuedBytes;
}

std::size_t MessageQueue::PeakBytes() {
    std::lock_guard lock(mMutex);
    return mPeakBytes;
}

}  // namespace Networks
