/*
 * Turns values into bytes and hands them to a borrowed MemoryStream at its position. Numbers,
 * characters and arrays go through WriteBytes, while a string writes its prefix and body to the
 * stream itself. A value is either gathered into one stream write or has its full size checked
 * first, so a failure leaves nothing partial. After Close the pointer is null and BaseStream
 * throws.
 */
#include "net/BinaryWriter.h"

#include <array>
#include <cstring>
#include <stdexcept>
#include <string>

#include "net/MemoryStream.h"
#include "net/StreamErrors.h"
#include "net/Utf8.h"

namespace CustomDataStruct {

namespace {

// 7 bits per byte, least significant group first, the top bit set on all but the last byte.
std::size_t Encode7Bit(std::uint32_t v, std::uint8_t* out) {
    // `out` must have room for 5 bytes, the most a 32-bit value takes at 7 bits each. For 300 the
    // low group 44 becomes 0xAC, because 2 remains after the shift, and 0x02 ends it. Zero still
    // yields one byte, as the test comes after the body.
    std::size_t n = 0;
    do {
        out[n] = static_cast<std::uint8_t>(v & 0x7F);
        v >>= 7;
        if (v != 0) out[n] |= 0x80;
        ++n;
    } while (v != 0);
    return n;
}

}  // namespace

MemoryStream& BinaryWriter::BaseStream() const {
    if (!mStream) throw StreamClosedError();
    return *mStream;
}

void BinaryWriter::WriteBytes(const std::uint8_t* data, std::size_t count) { BaseStream().Write(data, count); }

template <class U>
void BinaryWriter::WriteLittle(U v) {
    std::array<std::uint8_t, sizeof(U)> bytes{};
    // Shifting picks bytes by value, so the host's byte order does not matter: 0x1234 gives 0x34,
    // 0x12.
    for (std::size_t i = 0; i < sizeof(U); ++i) bytes[i] = static_cast<std::uint8_t>(v >> (8 * i));
    WriteBytes(bytes.data(), bytes.size());
}

void BinaryWriter::Write(bool v) { Write(static_cast<std::uint8_t>(v ? 1 : 0)); }
void BinaryWriter::Write(std::uint8_t v) { WriteBytes(&v, 1); }
void BinaryWriter::Write(std::int8_t v) { Write(static_cast<std::uint8_t>(v)); }
void BinaryWriter::Write(std::int16_t v) { WriteLittle(static_cast<std::uint16_t>(v)); }
void BinaryWriter::Write(std::uint16_t v) { WriteLittle(v); }
void BinaryWriter::Write(std::int32_t v) { WriteLittle(static_cast<std::uint32_t>(v)); }
void BinaryWriter::Write(std::uint32_t v) { WriteLittle(v); }
void BinaryWriter::Write(std::int64_t v) { WriteLittle(static_cast<std::uint64_t>(v)); }
void BinaryWriter::Write(std::uint64_t v) { WriteLittle(v); }

void BinaryWriter::Write(float v) {
    // The bits are copied, not converted: 1.0f goes out as 0x3F800000, where a cast would give 1.
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    WriteLittle(bits);
}

void BinaryWriter::Write(double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    WriteLittle(bits);
}

void BinaryWriter::Write(const Decimal& v) {
    std::array<std::uint8_t, 16> bytes{};
    const std::uint32_t words[4] = {v.lo, v.mid, v.hi, v.flags};
    for (int w = 0; w < 4; ++w) {
        for (int i = 0; i < 4; ++i) bytes[w * 4 + i] = static_cast<std::uint8_t>(words[w] >> (8 * i));
    }
    WriteBytes(bytes.data(), bytes.size());
}

void BinaryWriter::Write(char32_t c) {
    std::array<std::uint8_t, 4> bytes{};
    WriteBytes(bytes.data(), Utf8::Encode(c, bytes.data()));
}

void BinaryWriter::Write(std::u32string_view chars) {
    // Encoded whole first, so that a run that does not fit writes nothing.
    std::basic_string<std::uint8_t> encoded;
    encoded.reserve(chars.size());
    std::array<std::uint8_t, 4> bytes{};
    for (char32_t c : chars) encoded.append(bytes.data(), Utf8::Encode(c, bytes.data()));
    WriteBytes(encoded.data(), encoded.size());
}

void BinaryWriter::Write(const ByteArray& bytes) { WriteBytes(bytes.data(), bytes.size()); }

void BinaryWriter::Write(const ByteArray& bytes, int index, int count) {
    // Negatives are rejected before the casts would make them huge, and adding as size_t keeps two
    // large ints from overflowing. On 10 bytes, index 10 with count 0 passes; index 8 with count 3
    // throws.
    if (index < 0 || count < 0 || static_cast<std::size_t>(index) + static_cast<std::size_t>(count) > bytes.size()) {
        throw std::out_of_range("Offset and length were out of bounds for the array.");
    }
    WriteBytes(bytes.data() + index, static_cast<std::size_t>(count));
}

void BinaryWriter::Write(std::string_view s) {
    if (s.size() > 0x7FFFFFFFu) throw std::length_error("String too long to write.");
    MemoryStream& stream = BaseStream();
    std::array<std::uint8_t, 5> prefix{};
    const std::size_t n = Encode7Bit(static_cast<std::uint32_t>(s.size()), prefix.data());
    // Prefix and body are checked together, since the prefix alone might fit and would then stand
    // without its text.
    if (!stream.Fits(n + s.size())) throw StreamFullError();
    stream.Write(prefix.data(), n);
    stream.Write(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

void BinaryWriter::Write7BitEncodedInt(std::uint32_t v) {
    std::array<std::uint8_t, 5> bytes{};
    WriteBytes(bytes.data(), Encode7Bit(v, bytes.data()));
}

}  // namespace CustomDataStruct
