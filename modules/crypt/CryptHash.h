#pragma once
// The module's own 64-bit hashes: hashkey and the two hmac64 variants. Plain byte functions, no
// Lua; the binding checks sizes before calling.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace modules::crypt {

using Block8 = std::array<std::uint8_t, 8>;

// Two 32-bit string hashes side by side (not cryptographic): LE32(djb) then LE32(js).
Block8 HashKey(std::string_view text);

// One MD5 compression of a block built from x and y, without feed-forward. x and y: 8 bytes.
Block8 Hmac64(std::string_view x, std::string_view y);

// MD5 of x|y|x|y|x|y folded to 8 bytes (first half XOR second half). x and y: 8 bytes.
// Empty only when libcrypto offers no MD5 (a FIPS-only configuration).
std::optional<Block8> Hmac64Md5(std::string_view x, std::string_view y);

}  // namespace modules::crypt
