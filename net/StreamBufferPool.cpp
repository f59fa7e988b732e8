#include "net/StreamBufferPool.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <stdexcept>

#include "binding/HookCall.h"
#include "binding/HookSlot.h"
#include "launch/Logger.h"
#include "net/BriefMutex.h"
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
    BriefMutex lock;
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

// How many arrays ahead of the one being cleared their bytes are fetched.
constexpr std::ptrdiff_t PREFETCH_AHEAD = 8;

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
            stream->MarkPooled(false);
        }
    }
    // Hookable operations run outside the pool's lock: a filled slot takes the Lua lock.
    if (stream) stream->SetOperate(canWrite, canRead);
    else stream = std::make_shared<StreamBuffer>(expectedSize, canWrite, canRead);
    return stream;
}

void StreamBufferPool::RecycleStream(std::shared_ptr<StreamBuffer> stream) {
    HOTFIX(StreamBufferPoolHooks, RecycleStream_0, void, stream);
    if (!stream) return;
    // Rule: a buffer is in the pool at most once, and whoever recycled it keeps nothing that
    // writes into it. The claim is taken first, so a second recycle is refused before anything
    // touches the buffer the next owner may already hold.
    if (!stream->MarkPooled(true)) {
        Logger::LogError("StreamBuffer recycled twice");
        return;
    }
    const int size = stream->get_size();
    if (size == 0) return;
    // Hookable operations run before the pool's lock is taken: a filled slot takes the Lua lock.
    stream->ClearBuffer();
    stream->ResetStream();
    StreamPool& pool = streamPool();
    std::lock_guard lock(pool.lock);
    streamCount.fetch_add(1);
    pool.queues[size].Push(std::move(stream));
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
    BufferPool& pool = bufferPool();
    // The cap is per size: a burst of one size must not leave every other size without arrays.
    {
        std::lock_guard lock(pool.lock);
        if (pool.queues[buffer.size()].Size() > static_cast<std::size_t>(BUFFER_POOL_SIZE)) return;
    }
    std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
    std::lock_guard lock(pool.lock);
    bufferCount.fetch_add(1);
    pool.queues[buffer.size()].Push(std::move(buffer));
}

}  // namespace CustomDataStruct

namespace CustomDataStruct {

void StreamBufferPool::GetBuffers(const int* lengths, std::size_t count, std::vector<ByteArray>& out) {
    for (std::size_t i = 0; i < count; ++i) CheckSize(lengths[i]);
    const std::size_t taken = TakePooled(lengths, count, out);
    // New arrays are made outside the lock.
    for (std::size_t i = taken; i < count; ++i) out.push_back(GetBuffer(lengths[i]));
}

std::size_t StreamBufferPool::TakePooled(const int* lengths, std::size_t count, std::vector<ByteArray>& out) {
    if (StreamBufferPoolHooks::slots[StreamBufferPoolHooks::GetBuffer_0].IsFilled()) [[unlikely]] {
        for (std::size_t i = 0; i < count; ++i) out.push_back(GetBuffer(lengths[i]));
        return count;
    }
    BufferPool& pool = bufferPool();
    std::lock_guard lock(pool.lock);
    PoolQueue<ByteArray>* queue = nullptr;
    std::size_t queueSize = 0;
    std::size_t taken = 0;
    for (; taken < count; ++taken) {
        if (lengths[taken] <= 0) break;
        const auto size = static_cast<std::size_t>(lengths[taken]);
        if (!queue || queueSize != size) {
            queue = &pool.queues[size];
            queueSize = size;
        }
        if (queue->Empty()) break;
        out.push_back(queue->Pop());
    }
    bufferCount.fetch_sub(static_cast<int>(taken));
    return taken;
}

void StreamBufferPool::RecycleBuffers(std::vector<ByteArray>& list) {
    RecycleBuffers(list.data(), list.size());
    list.clear();
}

void StreamBufferPool::RecycleBuffers(ByteArray* first, std::size_t count) {
    ByteArray* const last = first + count;
    if (StreamBufferPoolHooks::slots[StreamBufferPoolHooks::RecycleBuffer_0].IsFilled()) [[unlikely]] {
        for (ByteArray* buffer = first; buffer != last; ++buffer) RecycleBuffer(std::move(*buffer));
        return;
    }
    // Zero-filled outside the lock, as for one array; kept while their size has room (the cap is
    // per size, checked under the lock), else dropped after it.
    for (ByteArray* buffer = first; buffer != last; ++buffer) {
        // Arrays often come from another thread: their bytes are fetched a few arrays ahead.
        if (last - buffer > PREFETCH_AHEAD) __builtin_prefetch(buffer[PREFETCH_AHEAD].data(), 1);
        std::fill(buffer->begin(), buffer->end(), std::uint8_t{0});
    }
    {
        BufferPool& pool = bufferPool();
        std::lock_guard lock(pool.lock);
        PoolQueue<ByteArray>* queue = nullptr;
        std::size_t queueSize = 0;
        int kept = 0;
        for (ByteArray* buffer = first; buffer != last; ++buffer) {
            if (buffer->empty()) continue;
            if (!queue || queueSize != buffer->size()) {
                queue = &pool.queues[buffer->size()];
                queueSize = buffer->size();
            }
            if (queue->Size() > static_cast<std::size_t>(BUFFER_POOL_SIZE)) continue;
            queue->Push(std::move(*buffer));
            *buffer = ByteArray();
            ++kept;
        }
        bufferCount.fetch_add(kept);
    }
    for (ByteArray* buffer = first; buffer != last; ++buffer) *buffer = ByteArray();
}

}  // namespace CustomDataStruct
