#pragma once
// BinaryReader: reads the encodings BinaryWriter writes, little-endian, at the position of a
// MemoryStream. A read that needs more bytes than remain fails with EndOfStreamError and leaves
// the position where it was.
#include <cstdint>
#include <string>

#include "net/ByteArray.h"
#include "net/Decimal.h"

namespace CustomDataStruct {

class MemoryStream;

class BinaryReader {
public:
    explicit BinaryReader(MemoryStream& stream) : mStream(&stream) {}

    bool ReadBoolean();  // any non-zero byte is true
    std::uint8_t ReadByte();
    std::int8_t ReadSByte();
    std::int16_t ReadInt16();
    std::uint16_t ReadUInt16();
    std::int32_t ReadInt32();
    std::uint32_t ReadUInt32();
    std::int64_t ReadInt64();
    std::uint64_t ReadUInt64();
    float ReadSingle();
    double ReadDouble();
    // Fails with std::runtime_error for flags that are no valid decimal (stray bits, scale > 28).
    Decimal ReadDecimal();
    // One UTF-8 character; a malformed sequence reads as U+FFFD and consumes one byte.
    char32_t ReadChar();
    std::u32string ReadChars(int count);
    // The 7-bit length prefix, then that many UTF-8 bytes, returned as they are.
    std::string ReadString();
    std::int32_t Read7BitEncodedInt();
    // Up to `count` bytes; fewer when the storage ends first.
    ByteArray ReadBytes(int count);

    MemoryStream& BaseStream() const;
    void Close() { mStream = nullptr; }

private:
    // Fills `dst` with exactly `count` bytes or throws without moving.
    void ReadExactly(std::uint8_t* dst, std::size_t count);
    template <class U>
    U ReadLittle();

    MemoryStream* mStream;
};

}  // namespace CustomDataStruct
