/*
 * Decodes numbers, decimals, UTF-8 text and counted byte runs from a stream the reader points to
 * but does not own, so the stream must outlive its use here. Fixed-width numbers go through
 * ReadLittle and ReadExactly, which test the bytes left before taking any. Reads made of several
 * steps save the position first and put it back before throwing, because their earlier steps have
 * already moved it. All of them reach the stream through BaseStream, which throws once the reader
 * is closed.
 */
#include "net/BinaryReader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "net/MemoryStream.h"
#include "net/StreamErrors.h"
#include "net/Utf8.h"

namespace CustomDataStruct {

MemoryStream& BinaryReader::BaseStream() const {
    if (!mStream) throw StreamClosedError();
    return *mStream;
}

void BinaryReader::ReadExactly(std::uint8_t* dst, std::size_t count) {
    MemoryStream& stream = BaseStream();
    // Tested before reading, so a short stream throws with its position unchanged.
    if (count > stream.Remaining()) throw EndOfStreamError();
    stream.Read(dst, count);
}

template <class U>
U BinaryReader::ReadLittle() {
    std::array<std::uint8_t, sizeof(U)> bytes{};
    ReadExactly(bytes.data(), bytes.size());
    U v = 0;
    // Built by shifts, so the host's byte order does not matter: bytes 34 12 give 0x1234.
    for (std::size_t i = 0; i < sizeof(U); ++i) v |= static_cast<U>(static_cast<U>(bytes[i]) << (8 * i));
    return v;
}

bool BinaryReader::ReadBoolean() { return ReadByte() != 0; }
std::uint8_t BinaryReader::ReadByte() { return ReadLittle<std::uint8_t>(); }
std::int8_t BinaryReader::ReadSByte() { return static_cast<std::int8_t>(ReadByte()); }
std::int16_t BinaryReader::ReadInt16() { return static_cast<std::int16_t>(ReadLittle<std::uint16_t>()); }
std::uint16_t BinaryReader::ReadUInt16() { return ReadLittle<std::uint16_t>(); }
std::int32_t BinaryReader::ReadInt32() { return static_cast<std::int32_t>(ReadLittle<std::uint32_t>()); }
std::uint32_t BinaryReader::ReadUInt32() { return ReadLittle<std::uint32_t>(); }
std::int64_t BinaryReader::ReadInt64() { return static_cast<std::int64_t>(ReadLittle<std::uint64_t>()); }
std::uint64_t BinaryReader::ReadUInt64() { return ReadLittle<std::uint64_t>(); }

float BinaryReader::ReadSingle() {
    const std::uint32_t bits = ReadLittle<std::uint32_t>();
    float v = 0;
    // Copies the bit pattern instead of converting the number: 0x3F800000 becomes 1.0.
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

double BinaryReader::ReadDouble() {
    const std::uint64_t bits = ReadLittle<std::uint64_t>();
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

Decimal BinaryReader::ReadDecimal() {
    MemoryStream& stream = BaseStream();
    // Checked for all four words at once; otherwise a stream ending in the third word would throw
    // with two already consumed.
    if (stream.Remaining() < 16) throw EndOfStreamError();
    const std::int64_t start = stream.Position();
    Decimal d;
    d.lo = ReadLittle<std::uint32_t>();
    d.mid = ReadLittle<std::uint32_t>();
    d.hi = ReadLittle<std::uint32_t>();
    d.flags = ReadLittle<std::uint32_t>();
    if (!d.IsValid()) {
        stream.SetPosition(start);
        throw std::runtime_error("Decimal constructor requires an array or span of four valid decimal bytes.");
    }
    return d;
}

char32_t BinaryReader::ReadChar() {
    MemoryStream& stream = BaseStream();
    if (stream.Remaining() == 0) throw EndOfStreamError();
    const std::int64_t start = stream.Position();
    std::array<std::uint8_t, 4> bytes{};
    stream.Read(bytes.data(), 1);
    const std::size_t length = Utf8::SequenceLength(bytes[0]);
    // A length of 0 means the byte cannot start a sequence; it stays consumed, so the next call
    // moves on.
    if (length == 0) return Utf8::REPLACEMENT;
    // A sequence cut off by the end is an error rather than a replacement, and its first byte is
    // given back.
    if (length - 1 > stream.Remaining()) {
        stream.SetPosition(start);
        throw EndOfStreamError();
    }
    stream.Read(bytes.data() + 1, length - 1);
    const char32_t c = Utf8::Decode(bytes.data(), length);
    // A malformed sequence gives one replacement for its first byte; the rest is read again.
    if (c == Utf8::REPLACEMENT && length > 1) stream.SetPosition(start + 1);
    return c;
}

std::u32string BinaryReader::ReadChars(int count) {
    if (count < 0) throw std::out_of_range("Non-negative number required.");
    MemoryStream& stream = BaseStream();
    std::u32string out;
    // Every character needs at least one byte: a count beyond the bytes left cannot be met.
    if (static_cast<std::size_t>(count) > stream.Remaining()) throw EndOfStreamError();
    out.reserve(static_cast<std::size_t>(count));
    // ReadChar restores only its own character, so the run keeps its own start. With count 2 and
    // bytes C3 A9 the check above passes, the first character takes both bytes, and the second
    // throws.
    const std::int64_t start = stream.Position();
    try {
        while (static_cast<int>(out.size()) < count) out.push_back(ReadChar());
    } catch (const EndOfStreamError&) {
        // Fewer characters than asked for: a failed read reads nothing.
        stream.SetPosition(start);
        throw;
    }
    return out;
}

std::int32_t BinaryReader::Read7BitEncodedInt() {
    MemoryStream& stream = BaseStream();
    const std::int64_t start = stream.Position();
    std::uint32_t value = 0;
    // Shifts 0 to 28 allow five bytes; AC 02 gives 0x2C + (2 << 7) = 300.
    for (int shift = 0; shift < 35; shift += 7) {
        std::uint8_t b = 0;
        if (stream.Read(&b, 1) == 0) {
            stream.SetPosition(start);
            throw EndOfStreamError();
        }
        value |= static_cast<std::uint32_t>(b & 0x7F) << shift;
        if ((b & 0x80) == 0) return static_cast<std::int32_t>(value);
    }
    // The fifth byte still had its top bit set.
    stream.SetPosition(start);
    throw std::runtime_error("Too many bytes in what should have been a 7-bit encoded integer.");
}

std::string BinaryReader::ReadString() {
    MemoryStream& stream = BaseStream();
    const std::int64_t start = stream.Position();
    const std::int32_t length = Read7BitEncodedInt();
    // Five bytes can set bit 31: FF FF FF FF 0F decodes to -1. The prefix is already consumed
    // here, so the position goes back to before it.
    if (length < 0) {
        stream.SetPosition(start);
        throw std::runtime_error("BinaryReader encountered an invalid string length.");
    }
    // Checked before allocating, so a corrupt length cannot ask for more memory than the stream
    // has bytes.
    if (static_cast<std::size_t>(length) > stream.Remaining()) {
        stream.SetPosition(start);
        throw EndOfStreamError();
    }
    std::string s(static_cast<std::size_t>(length), '\0');
    stream.Read(reinterpret_cast<std::uint8_t*>(s.data()), s.size());
    return s;
}

ByteArray BinaryReader::ReadBytes(int count) {
    if (count < 0) throw std::out_of_range("Non-negative number required.");
    MemoryStream& stream = BaseStream();
    // Fewer bytes than asked for is an error, not a short result: a caller that reads a framed
    // field must not mistake a cut one for the whole.
    if (static_cast<std::size_t>(count) > stream.Remaining()) throw EndOfStreamError();
    ByteArray out(static_cast<std::size_t>(count));
    stream.Read(out.data(), out.size());
    return out;
}

}  // namespace CustomDataStruct
