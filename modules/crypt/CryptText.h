#pragma once
// The module's text codecs: lower-case hex, standard base64, and repeating-key XOR. Decoders are
// as lenient as the reference in exactly its ways, since scripts rely on what it accepts.
#include <optional>
#include <string>
#include <string_view>

namespace modules::crypt {

std::string HexEncode(std::string_view bytes);

enum class HexError { None, OddLength, BadDigit };

// Besides 0-9 and a-f, the reference takes 'W'..'`' as 0..9 and 'g' as 16 (high bits dropped).
HexError HexDecode(std::string_view text, std::string& out);

std::string Base64Encode(std::string_view bytes);

// Skips characters outside the alphabet, tolerates missing padding and padded groups in the
// middle; empty when a group is malformed.
std::optional<std::string> Base64Decode(std::string_view text);

// bytes XOR key repeated to the length of bytes. key must not be empty.
std::string XorRepeat(std::string_view bytes, std::string_view key);

}  // namespace modules::crypt
