#pragma once
// UTF-8 encoding and decoding of single code points for the binary reader and writer. A value
// that is no Unicode scalar (a surrogate or above U+10FFFF) encodes as U+FFFD; a malformed
// sequence decodes as U+FFFD and consumes one byte.
#include <cstddef>
#include <cstdint>
#include <string>

namespace CustomDataStruct::Utf8 {

inline constexpr char32_t REPLACEMENT = 0xFFFD;

// Writes the encoding of `c` into out (room for 4 bytes) and returns its length (1..4).
std::size_t Encode(char32_t c, std::uint8_t* out);

// The length a sequence starting with `lead` claims (1..4), or 0 for a byte that cannot start one.
std::size_t SequenceLength(std::uint8_t lead);

// Decodes the `length` bytes at `in` (as claimed by SequenceLength); U+FFFD when malformed.
char32_t Decode(const std::uint8_t* in, std::size_t length);

// A whole string: a malformed or cut sequence reads as U+FFFD and takes one byte.
std::u32string DecodeString(const std::string& text);
// The UTF-8 of every code point in turn.
std::string EncodeString(const std::u32string& chars);

}  // namespace CustomDataStruct::Utf8
