#include "net/StreamBufferPool.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <stdexcept>

#include "binding/HookCall.h"
#include "binding/HookSlot.h"
#include "net/PoolQueue.h"
#include "net/StreamBuffer.h"

namespace CustomDataStruct {

#define STREAM_BUFFER_POOL_HOOKS(OP, CTOR) \
    OP(GetStream, 0)                       \
    OP(RecycleStream, 0)                   \
    OP(GetBuffer, 0)                       \
    OP(GetBuffer, 1)                       \
    OP(GetBuffer, 2)                       \
    OP(DeepCopy, 0)                        \
    OP(RecycleBuffer, 0)
BINDING_HOOK_TABLE(StreamBufferPoolHooks, "CustomDataStruct.StreamBufferPool", STREAM_BUFFER_POOL_HOOKS);

std::atomic<int> StreamBufferPool::streamCount{0};
std::atomic<int> StreamBufferPool::bufferCount{0};

namespace {

// Reached through functions so that other statics may use the pools while they are built.
struct StreamPool {
    std::mutex lock;
    std::map<int, PoolQueue<std::shared_ptr<StreamBuffer>>> queues;
};
struct BufferPool {
    std::mutex lock;
    std::map<std::size_t, PoolQueue<ByteArray>> queues;
};

StreamPool& streamPool() {
    static StreamPool pool;
    return pool;
}

BufferPool& bufferPool() {
    static BufferPool pool;
    return pool;
}

void CheckSize(int expectedSize) {
    if (expectedSize <= 0) throw std::invalid_argument("expectedSize must > 0!");
}

}  // namespace

std::shared_ptr<StreamBuffer> StreamBufferPool::GetStream(int expectedSize, bool canWrite, bool canRead) {
    HOTFIX(StreamBufferPoolHooks, GetStream_0, std::shared_ptr<StreamBuffer>, expectedSize, canWrite, canRead);
    CheckSize(expectedSize);
    std::shared_ptr<StreamBuffer> stream;
    {
        StreamPool& pool = streamPool();
        std::lock_guard lock(pool.lock);
        auto& queue = pool.queues[expectedSize];
        if (!queue.Empty()) {
            streamCount.fetch_sub(1);
            stream = queue.Pop();
            stream->SetOperate(canWrite, canRead);
        }
    }
    if (!stream) stream = std::make_shared<StreamBuffer>(expectedSize, canWrite, canRead);
    return stream;
}

void StreamBufferPool::RecycleStream(std::shared_ptr<StreamBuffer> stream) {
    HOTFIX(StreamBufferPoolHooks, RecycleStream_0, void, stream);
    if (!stream || stream->get_size() == 0) return;
    StreamPool& pool = streamPool();
    std::lock_guard lock(pool.lock);
    auto& queue = pool.queues[stream->get_size()];
    stream->ClearBuffer();
    stream->ResetStream();
    streamCount.fetch_add(1);
    queue.Push(std::move(stream));
}

ByteArray StreamBufferPool::GetBuffer(int expectedSize) {
    HOTFIX(StreamBufferPoolHooks, GetBuffer_0, ByteArray, expectedSize);
    CheckSize(expectedSize);
    {
        BufferPool& pool = bufferPool();
        std::lock_guard lock(pool.lock);
        auto& queue = pool.queues[static_cast<std::size_t>(expectedSize)];
        if (!queue.Empty()) {
            bufferCount.fetch_sub(1);
            return queue.Pop();
        }
    }
    return ByteArray(static_cast<std::size_t>(expectedSize), 0);
}

ByteArray StreamBufferPool::GetBuffer(const std::shared_ptr<StreamBuffer>& streamBuffer) {
    HOTFIX(StreamBufferPoolHooks, GetBuffer_1, ByteArray, streamBuffer);
    if (!streamBuffer) throw std::invalid_argument("streamBuffer must not be null");
    return streamBuffer->ToArray();
}

ByteArray StreamBufferPool::GetBuffer(const std::shared_ptr<StreamBuffer>& streamBuffer, int start, int length) {
    HOTFIX(StreamBufferPoolHooks, GetBuffer_2, ByteArray, streamBuffer, start, length);
    if (!streamBuffer) throw std::invalid_argument("streamBuffer must not be null");
    return streamBuffer->ToArray(start, length);
}

ByteArray StreamBufferPool::DeepCopy(const ByteArray& bytes) {
    HOTFIX(StreamBufferPoolHooks, DeepCopy_0, ByteArray, bytes);
    if (bytes.empty()) return ByteArray();
    ByteArray copy = GetBuffer(static_cast<int>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), copy.begin());
    return copy;
}

void StreamBufferPool::RecycleBuffer(ByteArray buffer) {
    HOTFIX(StreamBufferPoolHooks, RecycleBuffer_0, void, buffer);
    if (buffer.empty()) return;
    if (bufferCount.load() > BUFFER_POOL_SIZE) return;
    std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
    BufferPool& pool = bufferPool();
    std::lock_guard lock(pool.lock);
    auto& queue = pool.queues[buffer.size()];
    bufferCount.fetch_add(1);
    queue.Push(std::move(buffer));
}

}  // namespace CustomDataStruct
