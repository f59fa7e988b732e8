/*
 * Computes the hash with xxHash and converts it to and from hex text, treating the high and low
 * halves separately.
 */
#include "engine/assets/Hash128.h"

#include <xxhash.h>

namespace engine {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::uint64_t> ParseHalf(std::string_view digits) {
    std::uint64_t value = 0;
    for (char c : digits) {
        int v = HexValue(c);
        if (v < 0) return std::nullopt;
        // Each digit shifts in four bits, so 16 digits exactly fill the value; a longer input
        // would push the first ones out.
        value = (value << 4) | static_cast<std::uint64_t>(v);
    }
    return value;
}

}  // namespace

Hash128 Hash128::Compute(std::span<const std::uint8_t> bytes) {
    XXH128_hash_t h = XXH3_128bits(bytes.data(), bytes.size());
    return Hash128(h.high64, h.low64);
}

std::optional<Hash128> Hash128::Parse(std::string_view text) {
    // Checked first, so both halves get exactly 16 digits and the substr calls stay in range.
    if (text.size() != 32) return std::nullopt;
    auto high = ParseHalf(text.substr(0, 16));
    auto low = ParseHalf(text.substr(16));
    if (!high || !low) return std::nullopt;
    return Hash128(*high, *low);
}

std::string Hash128::ToString() const {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(32, '0');
    for (int i = 0; i < 16; ++i) {
        // Filled from the right: i = 0 puts the lowest four bits of each half at positions 15 and
        // 31. Leading zeros are kept, so Parse accepts the result.
        out[15 - i] = digits[(high >> (4 * i)) & 0xF];
        out[31 - i] = digits[(low >> (4 * i)) & 0xF];
    }
    return out;
}

}  // namespace engine
