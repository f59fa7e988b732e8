/*
 * Copies bytes between callers and a borrowed array, tracking one position. Access to the array
 * goes through Storage, which throws once the view is closed. Write overwrites in place while
 * Remaining suffices, and otherwise grows the array if Fits allows it.
 */
#include "net/MemoryStream.h"

#include <cstring>
#include <stdexcept>

#include "net/StreamErrors.h"

namespace CustomDataStruct {

ByteArray& MemoryStream::Storage() const {
    if (!mStorage) throw StreamClosedError();
    return *mStorage;
}

std::int64_t MemoryStream::Length() const { return static_cast<std::int64_t>(Storage().size()); }

std::int64_t MemoryStream::Position() const {
    Storage();
    return mPosition;
}

void MemoryStream::SetPosition(std::int64_t offset) {
    Storage();
    if (offset < 0) throw std::out_of_range("Non-negative number required.");
    mPosition = offset;
}

std::size_t MemoryStream::Remaining() const {
    const auto length = static_cast<std::int64_t>(Storage().size());
    return mPosition >= length ? 0 : static_cast<std::size_t>(length - mPosition);
}

std::size_t MemoryStream::Read(std::uint8_t* dst, std::size_t count) {
    const std::size_t n = count < Remaining() ? count : Remaining();
    if (n > 0) std::memcpy(dst, Storage().data() + mPosition, n);
    mPosition += static_cast<std::int64_t>(n);
    return n;
}

bool MemoryStream::Fits(std::size_t count) const {
    if (count <= Remaining()) return true;
    // Subtracting from the limit avoids an overflow in position plus count; the position test
    // before it keeps the difference non-negative.
    return mExpandable && mPosition <= MAX_LENGTH && count <= static_cast<std::size_t>(MAX_LENGTH - mPosition);
}

void MemoryStream::Write(const std::uint8_t* src, std::size_t count) {
    if (count > Remaining()) {
        if (!Fits(count)) throw StreamFullError();
        // With 4 bytes stored, position 6 and count 2, the array becomes 8 long and bytes 4 and 5
        // are zero.
        Storage().resize(static_cast<std::size_t>(mPosition) + count, 0);
    }
    if (count > 0) std::memcpy(Storage().data() + mPosition, src, count);
    mPosition += static_cast<std::int64_t>(count);
}

}  // namespace CustomDataStruct
