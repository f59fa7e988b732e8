#pragma once
// Hash128: a 128-bit content hash (XXH3-128). The manifest keeps one per bundle so that a
// download can be checked against it and two manifests can be compared. The all-zero value means
// "no hash". Text form: 32 lower-case hex digits, high half first.
#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

struct Hash128 {
    std::uint64_t high = 0;
    std::uint64_t low = 0;

    constexpr Hash128() = default;
    constexpr Hash128(std::uint64_t h, std::uint64_t l) : high(h), low(l) {}

    // XXH3-128 of the bytes.
    static Hash128 Compute(std::span<const std::uint8_t> bytes);
    // Exactly 32 hex digits (either case); anything else gives none.
    static std::optional<Hash128> Parse(std::string_view text);

    bool isValid() const { return high != 0 || low != 0; }
    std::string ToString() const;

    friend constexpr auto operator<=>(const Hash128&, const Hash128&) = default;
};

}  // namespace engine
