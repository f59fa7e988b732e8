#pragma once
// BinaryWriter: writes values little-endian at the position of a MemoryStream. Every write is
// whole or fails with StreamFullError and writes nothing. Strings are UTF-8 with a 7-bit
// variable-length byte count in front; characters are written as their UTF-8 encoding.
#include <cstdint>
#include <string_view>

#include "net/ByteArray.h"
#include "net/Decimal.h"

namespace CustomDataStruct {

class MemoryStream;

class BinaryWriter {
public:
    explicit BinaryWriter(MemoryStream& stream) : mStream(&stream) {}

    void Write(bool v);
    void Write(std::uint8_t v);
    void Write(std::int8_t v);
    void Write(std::int16_t v);
    void Write(std::uint16_t v);
    void Write(std::int32_t v);
    void Write(std::uint32_t v);
    void Write(std::int64_t v);
    void Write(std::uint64_t v);
    void Write(float v);
    void Write(double v);
    void Write(const Decimal& v);
    void Write(char32_t c);
    void Write(std::u32string_view chars);
    void Write(const ByteArray& bytes);
    // `count` bytes of `bytes` from `index`; a range outside the array fails with std::out_of_range.
    void Write(const ByteArray& bytes, int index, int count);
    // A string: its UTF-8 byte count (7-bit encoded), then the bytes as given.
    void Write(std::string_view s);
    void Write(const char* s) { Write(std::string_view(s)); }
    void Write7BitEncodedInt(std::uint32_t v);

    // Raw bytes at the position.
    void WriteBytes(const std::uint8_t* data, std::size_t count);

    MemoryStream& BaseStream() const;
    void Close() { mStream = nullptr; }

private:
    template <class U>
    void WriteLittle(U v);

    MemoryStream* mStream;
};

}  // namespace CustomDataStruct
