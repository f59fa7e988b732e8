/*
 * Backs a pooled byte array with lazily built stream, reader and writer views that share one
 * position, next to bulk copies that go straight to the bytes and leave that position alone. The
 * public operations in the hook table reach their slot before any check or change of their own;
 * only the constructor does so last. The pool drives the reuse cycle: MarkPooled claims the
 * buffer, ClearBuffer and ResetStream wipe it, and SetOperate sets the flags for the next owner.
 * Dispose ends the cycle by leaving an array of size 0, which the pool does not queue.
 */
#include "net/StreamBuffer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "binding/HookCall.h"
#include "binding/HookSlot.h"
#include "net/BinaryReader.h"
#include "net/BinaryWriter.h"
#include "net/MemoryStream.h"
#include "net/StreamBufferPool.h"

namespace CustomDataStruct {

// The number tells overloads apart: ToArray with 0 takes no arguments, with 1 a start and a
// length. Name and number together form the slot name used below, such as ToArray_1.
#define STREAM_BUFFER_HOOKS(OP, CTOR) \
    CTOR()                            \
    OP(SetOperate, 0)                 \
    OP(get_canWrite, 0)               \
    OP(get_canRead, 0)                \
    OP(get_size, 0)                   \
    OP(get_memStream, 0)              \
    OP(get_binaryReader, 0)           \
    OP(get_binaryWriter, 0)           \
    OP(GetBuffer, 0)                  \
    OP(CopyFrom, 0)                   \
    OP(CopyTo, 0)                     \
    OP(ToArray, 0)                    \
    OP(ToArray, 1)                    \
    OP(Position, 0)                   \
    OP(SetPosition, 0)                \
    OP(ResetStream, 0)                \
    OP(ClearBuffer, 0)                \
    OP(Dispose, 0)
BINDING_HOOK_TABLE(StreamBufferHooks, "CustomDataStruct.StreamBuffer", STREAM_BUFFER_HOOKS);

namespace {

// True when [offset, offset + length) lies inside an array of `size` bytes.
bool InRange(std::size_t size, int offset, int length) {
    // Negatives are ruled out first, since the cast would turn them into huge values; adding as
    // size_t keeps two large ints from overflowing. With size 10, offset 8 and length 2 pass (10
    // <= 10), length 3 fails (11), and offset 10 with length 0 passes.
    return offset >= 0 && length >= 0 && static_cast<std::size_t>(offset) + static_cast<std::size_t>(length) <= size;
}

}  // namespace

StreamBuffer::StreamBuffer(int bufferSize, bool writable, bool readable) : canWrite(writable), canRead(readable) {
    if (bufferSize <= 0) throw std::invalid_argument("expectedSize must > 0!");
    mBuffer.assign(static_cast<std::size_t>(bufferSize), 0);
    HOTFIX_CTOR(StreamBufferHooks, this);
}

// Defined here because the unique_ptr members need the complete stream, reader and writer types,
// which the header only declares.
StreamBuffer::~StreamBuffer() = default;

bool StreamBuffer::MarkPooled(bool pooled) {
    // The exchange returns the previous state, so of two threads recycling the same buffer just
    // one sees false and wins. That one moves the lease from 0 to 1, say; the loser returns false
    // and leaves it alone. Taking a buffer out of the pool does not change the lease.
    if (pooled_.exchange(pooled, std::memory_order_acq_rel) == pooled) return false;
    if (pooled) lease_.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

void StreamBuffer::SetOperate(bool writable, bool readable) {
    HOTFIX(StreamBufferHooks, SetOperate_0, void, this, writable, readable);
    canWrite = writable;
    canRead = readable;
}

bool StreamBuffer::get_canWrite() const {
    HOTFIX(StreamBufferHooks, get_canWrite_0, bool, this);
    return canWrite;
}

bool StreamBuffer::get_canRead() const {
    HOTFIX(StreamBufferHooks, get_canRead_0, bool, this);
    return canRead;
}

int StreamBuffer::get_size() const {
    HOTFIX(StreamBufferHooks, get_size_0, int, this);
    return static_cast<int>(mBuffer.size());
}

MemoryStream& StreamBuffer::EnsureStream() {
    if (!mMemStream) mMemStream = std::make_unique<MemoryStream>(mBuffer);
    return *mMemStream;
}

MemoryStream* StreamBuffer::get_memStream() {
    HOTFIX(StreamBufferHooks, get_memStream_0, MemoryStream*, this);
    if (!canRead && !canWrite) throw std::logic_error("The stream buffer can not read and can not write!");
    return &EnsureStream();
}

BinaryReader* StreamBuffer::get_binaryReader() {
    HOTFIX(StreamBufferHooks, get_binaryReader_0, BinaryReader*, this);
    // Checked on every call, so after SetOperate turns reading off, a reader made earlier is kept
    // but no longer handed out.
    if (!canRead) throw std::logic_error("The stream buffer can not read!");
    if (!mBinaryReader) mBinaryReader = std::make_unique<BinaryReader>(EnsureStream());
    return mBinaryReader.get();
}

BinaryWriter* StreamBuffer::get_binaryWriter() {
    HOTFIX(StreamBufferHooks, get_binaryWriter_0, BinaryWriter*, this);
    if (!canWrite) throw std::logic_error("The stream buffer can not write!");
    if (!mBinaryWriter) mBinaryWriter = std::make_unique<BinaryWriter>(EnsureStream());
    return mBinaryWriter.get();
}

ByteArray& StreamBuffer::GetBuffer() {
    // The hook form returns a converted copy, which must outlive the call: it is kept here.
    HOTFIX_INTO(StreamBufferHooks, GetBuffer_0, ByteArray, mHookedBuffer, this);
    return mBuffer;
}

void StreamBuffer::CopyFrom(const ByteArray& src, int srcOffset, int dstOffest, int length) {
    HOTFIX(StreamBufferHooks, CopyFrom_0, void, this, src, srcOffset, dstOffest, length);
    if (!InRange(src.size(), srcOffset, length) || !InRange(mBuffer.size(), dstOffest, length)) {
        throw std::out_of_range("CopyFrom: the range lies outside the source or the stream buffer");
    }
    // memmove, because src may be this buffer's own storage obtained through GetBuffer, with
    // overlapping ranges. Length 0 is skipped, as an empty array's data pointer may be null.
    if (length > 0) std::memmove(mBuffer.data() + dstOffest, src.data() + srcOffset, static_cast<std::size_t>(length));
}

void StreamBuffer::CopyTo(ByteArray& dst, int srcOffset, int dstOffest, int length) {
    HOTFIX(StreamBufferHooks, CopyTo_0, void, this, dst, srcOffset, dstOffest, length);
    if (!InRange(mBuffer.size(), srcOffset, length) || !InRange(dst.size(), dstOffest, length)) {
        throw std::out_of_range("CopyTo: the range lies outside the stream buffer or the destination");
    }
    if (length > 0) std::memmove(dst.data() + dstOffest, mBuffer.data() + srcOffset, static_cast<std::size_t>(length));
}

ByteArray StreamBuffer::ToArray() {
    HOTFIX(StreamBufferHooks, ToArray_0, ByteArray, this);
    ByteArray out = StreamBufferPool::GetBuffer(static_cast<int>(mBuffer.size()));
    std::copy(mBuffer.begin(), mBuffer.end(), out.begin());
    return out;
}

ByteArray StreamBuffer::ToArray(int start, int length) {
    HOTFIX(StreamBufferHooks, ToArray_1, ByteArray, this, start, length);
    if (!InRange(mBuffer.size(), start, length)) {
        throw std::out_of_range("ToArray: the range lies outside the stream buffer");
    }
    // The pool accepts only sizes above 0, so a length of 0 passes the range check but ends in
    // std::invalid_argument here.
    ByteArray out = StreamBufferPool::GetBuffer(length);
    std::copy_n(mBuffer.begin() + start, length, out.begin());
    return out;
}

std::int64_t StreamBuffer::Position() {
    HOTFIX(StreamBufferHooks, Position_0, std::int64_t, this);
    return EnsureStream().Position();
}

void StreamBuffer::SetPosition(std::int64_t offset) {
    HOTFIX(StreamBufferHooks, SetPosition_0, void, this, offset);
    EnsureStream().SetPosition(offset);
}

void StreamBuffer::ResetStream() {
    HOTFIX(StreamBufferHooks, ResetStream_0, void, this);
    // Goes to the stream directly, so a hook on SetPosition does not see resets. The bytes stay;
    // ClearBuffer is what zeroes them.
    EnsureStream().SetPosition(0);
}

void StreamBuffer::ClearBuffer() {
    HOTFIX(StreamBufferHooks, ClearBuffer_0, void, this);
    std::fill(mBuffer.begin(), mBuffer.end(), std::uint8_t{0});
}

void StreamBuffer::Dispose() {
    HOTFIX(StreamBufferHooks, Dispose_0, void, this);
    // Reader and writer are closed and freed before the stream they were built on. A second call
    // finds null pointers and an empty array.
    if (mBinaryReader) mBinaryReader->Close();
    if (mBinaryWriter) mBinaryWriter->Close();
    if (mMemStream) mMemStream->Close();
    mBinaryReader.reset();
    mBinaryWriter.reset();
    mMemStream.reset();
    mBuffer = ByteArray();
}

}  // namespace CustomDataStruct
