#pragma once
// ScriptMemoryStream: the memory stream a script creates (native.System.IO.MemoryStream()), an
// expandable byte store with a position, as the runtime's memory stream behaves: writes past the
// end grow it (a gap is filled with zeros), reads return what is there, Seek moves anywhere from
// 0 on. A stream made over given bytes (MemoryStream(bytes)) is not expandable: a write that does
// not fit fails with "Memory stream is not expandable." and writes nothing. Once closed, every
// operation fails with "Cannot access a closed Stream.". The bytes are read and written through
// the networking layer's stream view, so the binary reader and writer of stream buffers work
// over a script's stream too (View()). Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "net/ByteArray.h"
#include "net/MemoryStream.h"

class ScriptMemoryStream {
public:
    enum class SeekOrigin { Begin = 0, Current = 1, End = 2 };

    ScriptMemoryStream() = default;
    explicit ScriptMemoryStream(int capacity);
    explicit ScriptMemoryStream(std::vector<std::uint8_t> bytes, bool writable = true);
    // The view points into this object.
    ScriptMemoryStream(const ScriptMemoryStream&) = delete;
    ScriptMemoryStream& operator=(const ScriptMemoryStream&) = delete;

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
    void Close();
    bool IsClosed() const { return closed_; }

    // The view a binary reader or writer works on; it closes with the stream.
    CustomDataStruct::MemoryStream& View() { return view_; }

private:
    void CheckOpen() const;

    CustomDataStruct::ByteArray bytes_;
    bool expandable_ = true;
    bool writable_ = true;
    bool closed_ = false;
    CustomDataStruct::MemoryStream view_{bytes_, expandable_};
};
