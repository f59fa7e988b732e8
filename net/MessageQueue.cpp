#include "net/MessageQueue.h"

#include <utility>

#include "net/StreamBufferPool.h"

namespace Networks {

using CustomDataStruct::ByteArray;
using CustomDataStruct::StreamBufferPool;

MessageQueue::MessageQueue(std::size_t capacity) { mMessageList.reserve(capacity); }

MessageQueue::~MessageQueue() = default;

void MessageQueue::Add(ByteArray bytes) {
    std::lock_guard lock(mMutex);
    mQueuedBytes += bytes.size();
    if (mQueuedBytes > mPeakBytes) mPeakBytes = mQueuedBytes;
    mMessageList.push_back(std::move(bytes));
    mCount.store(mMessageList.size(), std::memory_order_release);
}

void MessageQueue::AddAll(std::vector<ByteArray>& list) {
    if (list.empty()) return;
    {
        std::lock_guard lock(mMutex);
        for (auto& bytes : list) {
            mQueuedBytes += bytes.size();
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
    {
        std::lock_guard lock(mMutex);
        if (disposedValue) return;
        for (auto& bytes : mMessageList) StreamBufferPool::RecycleBuffer(std::move(bytes));
        mMessageList.clear();
        mQueuedBytes = 0;
        mCount.store(0, std::memory_order_release);
        disposedValue = true;
    }
    mDrained.notify_all();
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
