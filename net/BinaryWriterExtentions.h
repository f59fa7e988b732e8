#pragma once
// BinaryWriterExtentions: one named write per value kind, so that a caller that cannot choose
// between overloads (Lua) writes each kind by name. Each writes one value at the writer's
// position, little-endian; failures are the writer's (StreamFullError, std::out_of_range).
#include <cstdint>
#include <string_view>

#include "net/ByteArray.h"
#include "net/Decimal.h"

namespace CustomDataStruct {
class BinaryWriter;
}

class BinaryWriterExtentions {
public:
    using BinaryWriter = CustomDataStruct::BinaryWriter;
    using ByteArray = CustomDataStruct::ByteArray;

    static void WriteBool(BinaryWriter& writer, bool v);
    static void WriteByte(BinaryWriter& writer, std::uint8_t v);
    static void WriteSbyte(BinaryWriter& writer, std::int8_t v);
    static void WriteShort(BinaryWriter& writer, std::int16_t v);
    static void WriteUShort(BinaryWriter& writer, std::uint16_t v);
    static void WriteInt(BinaryWriter& writer, std::int32_t v);
    static void WriteUInt(BinaryWriter& writer, std::uint32_t v);
    static void WriteLong(BinaryWriter& writer, std::int64_t v);
    static void WriteULong(BinaryWriter& writer, std::uint64_t v);
    static void WriteFloat(BinaryWriter& writer, float v);
    static void WriteDouble(BinaryWriter& writer, double v);
    static void WriteDecimal(BinaryWriter& writer, const CustomDataStruct::Decimal& v);
    static void WriteChar(BinaryWriter& writer, char32_t c);
    static void WriteChars(BinaryWriter& writer, std::u32string_view chars);
    static void WriteChars(BinaryWriter& writer, std::u32string_view chars, int index, int count);
    static void WriteBuffer(BinaryWriter& writer, const ByteArray& bytes);
    static void WriteBuffer(BinaryWriter& writer, const ByteArray& bytes, int index, int count);
    static void WriteString(BinaryWriter& writer, std::string_view s);
};
