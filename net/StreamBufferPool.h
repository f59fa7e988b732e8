#pragma once
// StreamBufferPool: the process-wide pools of stream buffers and of byte arrays, each keyed by
// exact size. Shared by the main thread and the TCP client's threads: the stream pool and the
// array pool have a lock each, and the counts change only under their pool's lock. Returned
// objects are zero-filled, so a reused array never shows an earlier packet. At most
// BUFFER_POOL_SIZE + 1 arrays of each size are kept (a burst of one size leaves the others their
// room; the cap is read before an array is zero-filled, so several threads returning at once may
// pass it by a few); stream buffers have no cap. Every operation carries a hook slot, and none
// runs under a pool's lock (the lock order: binding/LuaEnv.h).
#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#include "net/ByteArray.h"

namespace CustomDataStruct {

class StreamBuffer;

class StreamBufferPool {
public:
    static constexpr int BUFFER_POOL_SIZE = 500;

    // An idle buffer of exactly that size with its flags set anew, else a new one; a size of 0 or
    // less fails with std::invalid_argument.
    static std::shared_ptr<StreamBuffer> GetStream(int expectedSize, bool canWrite, bool canRead);
    // Zero-fills, rewinds and pools the buffer; nothing for a missing buffer or one of size 0.
    static void RecycleStream(std::shared_ptr<StreamBuffer> stream);
    // An idle zero-filled array of exactly that length, else a new one; 0 or less fails.
    static ByteArray GetBuffer(int expectedSize);
    // streamBuffer->ToArray() and streamBuffer->ToArray(start, length).
    static ByteArray GetBuffer(const std::shared_ptr<StreamBuffer>& streamBuffer);
    static ByteArray GetBuffer(const std::shared_ptr<StreamBuffer>& streamBuffer, int start, int length);
    // A new empty array for an empty one, else a pooled copy of the same length.
    static ByteArray DeepCopy(const ByteArray& bytes);
    // Zero-fills and pools the array, unless it is empty or more than BUFFER_POOL_SIZE of its size
    // are pooled.
    static void RecycleBuffer(ByteArray buffer);

    // For the TCP client's steady packet flow: the same as GetBuffer(lengths[i]) for each i in
    // order (appended to `out`) and RecycleBuffer of every array of `list` in order (then emptied,
    // its storage kept), taking the pool's lock once per call instead of once per array. While a
    // hook fills the slot of GetBuffer or RecycleBuffer they go through that operation one by one.
    static void GetBuffers(const int* lengths, std::size_t count, std::vector<ByteArray>& out);
    // The pooled part of GetBuffers: takes the arrays for lengths[0], lengths[1], ... from the
    // pool while it holds them, under one lock, and never makes one; the number taken (it stops
    // at the first length the pool cannot serve). While a hook fills the slot of GetBuffer, every
    // array goes through that operation and all are taken.
    static std::size_t TakePooled(const int* lengths, std::size_t count, std::vector<ByteArray>& out);
    static void RecycleBuffers(std::vector<ByteArray>& list);
    // RecycleBuffers of the `count` arrays from `first`, which are left empty.
    static void RecycleBuffers(ByteArray* first, std::size_t count);

    // The pooled counts; read without a lock, changed only under the pools' locks.
    static std::atomic<int> streamCount;
    static std::atomic<int> bufferCount;
};

}  // namespace CustomDataStruct
