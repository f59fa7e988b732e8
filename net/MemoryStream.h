#pragma once
// MemoryStream: a view over a fixed byte array with a position. Its length is the whole array and
// it never grows: a write that does not fit fails and writes nothing; a read returns what is left.
// One thread uses a view at a time.
#include <cstddef>
#include <cstdint>

#include "net/ByteArray.h"

namespace CustomDataStruct {

class MemoryStream {
public:
    explicit MemoryStream(ByteArray& storage) : mStorage(&storage) {}

    std::int64_t Length() const;
    std::int64_t Position() const;
    // Any non-negative position is accepted; past the end, reads give nothing and writes fail.
    void SetPosition(std::int64_t offset);

    // Copies up to `count` bytes at the position into `dst` and advances; returns the count copied.
    std::size_t Read(std::uint8_t* dst, std::size_t count);
    // Copies all `count` bytes or fails with StreamFullError, changing nothing.
    void Write(const std::uint8_t* src, std::size_t count);
    // The number of bytes between the position and the end (0 past the end).
    std::size_t Remaining() const;

    void Close() { mStorage = nullptr; }
    bool IsClosed() const { return mStorage == nullptr; }

private:
    ByteArray& Storage() const;

    ByteArray* mStorage;
    std::int64_t mPosition = 0;
};

}  // namespace CustomDataStruct
