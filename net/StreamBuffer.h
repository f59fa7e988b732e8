#pragma once
// StreamBuffer: one fixed-size byte array with a stream view over it and a little-endian reader
// and writer on that view, each made on first use and then kept. The flags decide whether the
// reader and the writer may be handed out. Pooled by StreamBufferPool; one thread uses a buffer
// at a time. Every operation carries a hook slot.
#include <atomic>
#include <cstdint>
#include <memory>

#include "binding/Hookable.h"
#include "net/ByteArray.h"

namespace CustomDataStruct {

class BinaryReader;
class BinaryWriter;
class MemoryStream;

class StreamBuffer : public std::enable_shared_from_this<StreamBuffer>, public binding::Hookable {
public:
    // A zero-filled array of bufferSize bytes; a size of 0 or less fails with std::invalid_argument.
    StreamBuffer(int bufferSize, bool canWrite, bool canRead);
    ~StreamBuffer();
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;

    void SetOperate(bool canWrite, bool canRead);

    bool get_canWrite() const;
    bool get_canRead() const;
    int get_size() const;
    // The view fails (std::logic_error) when the buffer can neither read nor write; the reader
    // unless it can read; the writer unless it can write.
    MemoryStream* get_memStream();
    BinaryReader* get_binaryReader();
    BinaryWriter* get_binaryWriter();

    // The storage itself, not a copy.
    ByteArray& GetBuffer();
    // Range failures throw std::out_of_range and change nothing.
    void CopyFrom(const ByteArray& src, int srcOffset, int dstOffest, int length);
    void CopyTo(ByteArray& dst, int srcOffset, int dstOffest, int length);
    // Pooled copies: of the whole storage, or of `length` bytes from `start`.
    ByteArray ToArray();
    ByteArray ToArray(int start, int length);
    std::int64_t Position();
    void SetPosition(std::int64_t offset);
    void ResetStream();
    void ClearBuffer();
    void Dispose();

    // Pool bookkeeping (StreamBufferPool): whether the pool holds the buffer. Setting the state
    // it is already in fails (false), so a buffer cannot be recycled twice. Each return to the
    // pool starts a new lease; a reader or writer handed out under an older lease is inert.
    bool MarkPooled(bool pooled);
    std::uint64_t Lease() const { return lease_.load(std::memory_order_acquire); }

private:
    MemoryStream& EnsureStream();

    ByteArray mBuffer;
    std::unique_ptr<MemoryStream> mMemStream;
    std::unique_ptr<BinaryReader> mBinaryReader;
    std::unique_ptr<BinaryWriter> mBinaryWriter;
    bool canWrite = false;
    bool canRead = false;
    // Holds what a hook on GetBuffer returns, since the operation hands out a reference.
    ByteArray mHookedBuffer;
    std::atomic<bool> pooled_{false};
    std::atomic<std::uint64_t> lease_{0};
};

}  // namespace CustomDataStruct
