#pragma once
// The published primitives the module takes from libcrypto: SHA-1, HMAC-SHA1 and random key
// bytes. Each reports a libcrypto failure by an empty result instead of returning garbage.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace modules::crypt {

using Digest20 = std::array<std::uint8_t, 20>;

std::optional<Digest20> Sha1(std::string_view data);
std::optional<Digest20> HmacSha1(std::string_view key, std::string_view text);

// Eight bytes from the system's CSPRNG; when their XOR is zero the low bit of the first byte is
// set, as the reference does.
std::optional<std::array<std::uint8_t, 8>> RandomKey();

}  // namespace modules::crypt
