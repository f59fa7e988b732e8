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
}

void MessageQueue::MoveTo(std::vector<ByteArray>& list) {
    {
        std::lock_guard lock(mMutex);
        for (auto& bytes : mMessageList) list.push_back(std::move(bytes));
        mMessageList.clear();
        mQueuedBytes = 0;
    }
    mDrained.notify_all();
}

bool MessageQueue::Empty() {
    std::lock_guard lock(mMutex);
    return mMessageList.empty();
}

void MessageQueue::Dispose() {
    {
        std::lock_guard lock(mMutex);
        if (disposedValue) return;
        for (auto& bytes : mMessageList) StreamBufferPool::RecycleBuffer(std::move(bytes));
        mMessageList.clear();
        mQueuedBytes = 0;
        disposedValue = true;
    }
    mDrained.notify_all();
}

void MessageQueue::WakeWaiters() {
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
