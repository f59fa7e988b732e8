#pragma once
// The module's 64-bit Diffie-Hellman: modulo the prime 2^64 - 59 with generator 5. Toy strength;
// it exists because servers written for the API speak it.
#include <cstdint>

namespace modules::crypt {

constexpr std::uint64_t DH_PRIME = 0xffffffffffffffc5ull;
constexpr std::uint64_t DH_GENERATOR = 5;

// base^exponent mod DH_PRIME, with the reference's edges kept (peers compute the same way): the
// base is reduced only when above the prime, and exponent 1 returns the base as it stands, so
// (P, 1) gives P. Callers reject zero inputs.
std::uint64_t DhPower(std::uint64_t base, std::uint64_t exponent);

}  // namespace modules::crypt
