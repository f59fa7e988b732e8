/*
 * Forwards each named call to the writer's Write overload, chosen by the parameter type declared
 * here. Those types decide how many bytes go out: widening std::int16_t in WriteShort would
 * silently change the stream layout. The class keeps no state, and apart from the range check on
 * character runs it leaves checking to the writer.
 */
#include "net/BinaryWriterExtentions.h"

#include <stdexcept>

#include "net/BinaryWriter.h"

void BinaryWriterExtentions::WriteBool(BinaryWriter& writer, bool v) { writer.Write(v); }
void BinaryWriterExtentions::WriteByte(BinaryWriter& writer, std::uint8_t v) { writer.Write(v); }
void BinaryWriterExtentions::WriteSbyte(BinaryWriter& writer, std::int8_t v) { writer.Write(v); }
void BinaryWriterExtentions::WriteShort(BinaryWriter& writer, std::int16_t v) { writer.Write(v); }
void BinaryWriterExtentions::WriteUShort(BinaryWriter& writer, std::uint16_t v) { writer.Write(v); }
void BinaryWriterExtentions::WriteInt(BinaryWriter& writer, std::int32_t v) { writer.Write(v); }
void BinaryWriterExtentions::WriteUInt(BinaryWriter& writer, std::uint32_t v) { writer.Write(v); }
void BinaryWriterExtentions::WriteLong(BinaryWriter& writer, std::int64_t v) { writer.Write(v); }
void BinaryWriterExtentions::WriteULong(BinaryWriter& writer, std::uint64_t v) { writer.Write(v); }
void BinaryWriterExtentions::WriteFloat(BinaryWriter& writer, float v) { writer.Write(v); }
void BinaryWriterExtentions::WriteDouble(BinaryWriter& writer, double v) { writer.Write(v); }

void BinaryWriterExtentions::WriteDecimal(BinaryWriter& writer, const CustomDataStruct::Decimal& v) { writer.Write(v); }

// char32_t selects the UTF-8 overload; an integer type here would write a fixed-width number.
void BinaryWriterExtentions::WriteChar(BinaryWriter& writer, char32_t c) { writer.Write(c); }

void BinaryWriterExtentions::WriteChars(BinaryWriter& writer, std::u32string_view chars) { writer.Write(chars); }

void BinaryWriterExtentions::WriteChars(BinaryWriter& writer, std::u32string_view chars, int index, int count) {
    // Checked first because substr would shorten a count that runs past the end: with five
    // characters, index 3 and count 3 would yield two instead of throwing. Index 5 with count 0
    // passes.
    if (index < 0 || count < 0 || static_cast<std::size_t>(index) + static_cast<std::size_t>(count) > chars.size()) {
        throw std::out_of_range("Index and count must refer to a location within the buffer.");
    }
    writer.Write(chars.substr(static_cast<std::size_t>(index), static_cast<std::size_t>(count)));
}

void BinaryWriterExtentions::WriteBuffer(BinaryWriter& writer, const ByteArray& bytes) { writer.Write(bytes); }

void BinaryWriterExtentions::WriteBuffer(BinaryWriter& writer, const ByteArray& bytes, int index, int count) {
    writer.Write(bytes, index, count);
}

// Unlike WriteChars, this puts the byte count in front of the text.
void BinaryWriterExtentions::WriteString(BinaryWriter& writer, std::string_view s) { writer.Write(s); }
