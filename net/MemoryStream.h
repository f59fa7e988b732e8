#pragma once
// MemoryStream: a view over a byte array with a position. Its length is the whole array. A fixed
// view (a stream buffer's) never grows: a write that does not fit fails and writes nothing. An
// expandable view (a memory stream a script made) grows the array to take a write past its end,
// filling a gap before the position with zeros. A read returns what is left. One thread uses a
// view at a time.
#include <cstddef>
#include <cstdint>

#include "net/ByteArray.h"

namespace CustomDataStruct {

class MemoryStream {
public:
    // The longest an expandable view grows.
    static constexpr std::int64_t MAX_LENGTH = std::int64_t{1} << 31;

    explicit MemoryStream(ByteArray& storage, bool expandable = false) : mStorage(&storage), mExpandable(expandable) {}

    std::int64_t Length() const;
    std::int64_t Position() const;
    // Any non-negative position is accepted; past the end, reads give nothing (and writes fail on
    // a fixed view).
    void SetPosition(std::int64_t offset);

    // Copies up to `count` bytes at the position into `dst` and advances; returns the count copied.
    std::size_t Read(std::uint8_t* dst, std::size_t count);
    // Copies all `count` bytes or fails with StreamFullError (a fixed view, or an expandable one
    // that would pass MAX_LENGTH), changing nothing.
    void Write(const std::uint8_t* src, std::size_t count);
    // The number of bytes between the position and the end (0 past the end).
    std::size_t Remaining() const;
    // Whether a write of `count` bytes at the position would succeed.
    bool Fits(std::size_t count) const;

    void Close() { mStorage = nullptr; }
    bool IsClosed() const { return mStorage == nullptr; }
    bool IsExpandable() const { return mExpandable; }

private:
    ByteArray& Storage() const;

    ByteArray* mStorage;
    std::int64_t mPosition = 0;
    bool mExpandable = false;
};

}  // namespace CustomDataStruct
