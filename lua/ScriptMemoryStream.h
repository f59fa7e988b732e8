#pragma once
// ScriptMemoryStream: the memory stream a script creates (native.System.IO.MemoryStream()), an
// expandable byte store with a position, as the runtime's memory stream behaves: writes past the
// end grow it (a gap is filled with zeros), reads return what is there, Seek moves anywhere from
// 0 on. A stream made over given bytes (MemoryStream(bytes)) is not expandable: a write that does
// not fit fails with "Memory stream is not expandable." and writes nothing. Once closed, every
// operation fails with "Cannot access a closed Stream.". Main thread only.
#include <cstdint>
#include <string>
#include <vector>

class ScriptMemoryStream {
public:
    enum class SeekOrigin { Begin = 0, Current = 1, End = 2 };

    ScriptMemoryStream() = default;
    explicit ScriptMemoryStream(int capacity);
    explicit ScriptMemoryStream(std::vector<std::uint8_t> bytes, bool writable = true);

    std::int64_t Length() const;
    std::int64_t Position() const;
    void SetPosition(std::int64_t position);
    std::int64_t Capacity() const;
    bool CanRead() const { return !closed_; }
    bool CanSeek() const { return !closed_; }
    bool CanWrite() const { return !closed_ && writable_; }

    void Write(const std::vector<std::uint8_t>& bytes, int offset, int count);
    void WriteByte(std::uint8_t value);
    // Up to `count` bytes from the position (fewer at the end).
    std::vector<std::uint8_t> Read(int count);
    // The next byte, or -1 at the end.
    int ReadByte();
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin);
    void SetLength(std::int64_t length);
    std::vector<std::uint8_t> ToArray() const;
    void Close() { closed_ = true; }
    bool IsClosed() const { return closed_; }

private:
    void CheckOpen() const;
    // Makes room for `end` bytes; fails on a stream that may not grow.
    void Reserve(std::size_t end);

    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
    bool expandable_ = true;
    bool writable_ = true;
    bool closed_ = false;
};
