/*
 * Implements a byte stream in which one container holds the data and a view over that container
 * holds the position. Reads, writes and seeks first check that the stream is open and validate
 * their arguments, then let the view do the work, so a rejected argument changes nothing.
 * WriteByte goes through Write and Seek through SetPosition, which keeps the limits in one place.
 * SetLength resizes the container itself and then corrects the view's position.
 */
#include "lua/ScriptMemoryStream.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Far more than a script should ever hold; keeps a bad Seek or SetLength from asking for it.
constexpr std::int64_t MAX_LENGTH = CustomDataStruct::MemoryStream::MAX_LENGTH;

}  // namespace

ScriptMemoryStream::ScriptMemoryStream(int capacity) {
    if (capacity < 0) throw std::out_of_range("capacity: a non-negative number is required");
    // Only reserves room: Length() is still 0 afterwards.
    bytes_.reserve(static_cast<std::size_t>(capacity));
}

// The view is declared after the bytes in the class, so it is built over the filled container.
ScriptMemoryStream::ScriptMemoryStream(std::vector<std::uint8_t> bytes, bool writable)
    : bytes_(std::move(bytes)), expandable_(false), writable_(writable), view_(bytes_, false) {}

void ScriptMemoryStream::CheckOpen() const {
    if (closed_) throw std::runtime_error("Cannot access a closed Stream.");
}

std::int64_t ScriptMemoryStream::Length() const {
    CheckOpen();
    return static_cast<std::int64_t>(bytes_.size());
}

std::int64_t ScriptMemoryStream::Position() const {
    CheckOpen();
    return view_.Position();
}

void ScriptMemoryStream::SetPosition(std::int64_t position) {
    CheckOpen();
    if (position < 0 || position > MAX_LENGTH) throw std::out_of_range("Position: out of range");
    view_.SetPosition(position);
}

std::int64_t ScriptMemoryStream::Capacity() const {
    CheckOpen();
    return static_cast<std::int64_t>(expandable_ ? bytes_.capacity() : bytes_.size());
}

void ScriptMemoryStream::Write(const std::vector<std::uint8_t>& bytes, int offset, int count) {
    CheckOpen();
    if (!writable_) throw std::runtime_error("Stream does not support writing.");
    // Signs are tested before the casts, and the sum is formed in std::size_t so that it cannot
    // overflow an int. Offset 2 with count 3 needs 5 bytes, so an array of 4 is refused.
    if (offset < 0 || count < 0 || static_cast<std::size_t>(offset) + static_cast<std::size_t>(count) > bytes.size())
        throw std::out_of_range("Offset and length were out of bounds for the array");
    if (expandable_ && view_.Position() + count > MAX_LENGTH) throw std::out_of_range("Stream was too long.");
    view_.Write(bytes.data() + offset, static_cast<std::size_t>(count));
}

void ScriptMemoryStream::WriteByte(std::uint8_t value) { Write({value}, 0, 1); }

std::vector<std::uint8_t> ScriptMemoryStream::Read(int count) {
    CheckOpen();
    if (count < 0) throw std::out_of_range("count: a non-negative number is required");
    // Sized to what is left: asking for 10 bytes with 4 remaining returns 4.
    std::vector<std::uint8_t> out(std::min(static_cast<std::size_t>(count), view_.Remaining()));
    view_.Read(out.data(), out.size());
    return out;
}

int ScriptMemoryStream::ReadByte() {
    CheckOpen();
    std::uint8_t b = 0;
    // The int result keeps a byte of 255 distinct from the -1 that marks the end.
    return view_.Read(&b, 1) == 1 ? b : -1;
}

std::int64_t ScriptMemoryStream::Seek(std::int64_t offset, SeekOrigin origin) {
    CheckOpen();
    const std::int64_t base = origin == SeekOrigin::Begin     ? 0
                              : origin == SeekOrigin::Current ? view_.Position()
                                                              : static_cast<std::int64_t>(bytes_.size());
    // Bounding the offset first keeps the addition from overflowing. With length 10, End and -3
    // give 7, while End and -11 give -1 and throw.
    if (offset > MAX_LENGTH || offset < -MAX_LENGTH) throw std::out_of_range("Seek: offset out of range");
    const std::int64_t target = base + offset;
    if (target < 0)
        throw std::out_of_range("An attempt was made to move the position before the beginning of the stream.");
    SetPosition(target);
    return target;
}

void ScriptMemoryStream::SetLength(std::int64_t length) {
    CheckOpen();
    if (length < 0 || length > MAX_LENGTH) throw std::out_of_range("length: out of range");
    if (!expandable_ && length > static_cast<std::int64_t>(bytes_.size()))
        throw std::runtime_error("Memory stream is not expandable.");
    bytes_.resize(static_cast<std::size_t>(length), 0);
    // Shrinking pulls the position back to the new end: cutting 10 bytes to 4 with the position at
    // 7 leaves it at 4. Growing leaves it alone.
    view_.SetPosition(std::min(view_.Position(), length));
}

// Skips CheckOpen, so it does not throw on a closed stream.
std::vector<std::uint8_t> ScriptMemoryStream::ToArray() const { return bytes_; }

void ScriptMemoryStream::Close() {
    closed_ = true;
    // A reader or writer working through View() does not see closed_, so the view has to be closed
    // as well.
    view_.Close();
}
