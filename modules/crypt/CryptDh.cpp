/*
 * Modular exponentiation by repeated squaring, with each product formed in 128 bits so that two
 * 64-bit factors cannot overflow before reduction.
 */
#include "modules/crypt/CryptDh.h"

namespace modules::crypt {
namespace {

__extension__ typedef unsigned __int128 Wide;

std::uint64_t MulMod(std::uint64_t a, std::uint64_t b) {
    return static_cast<std::uint64_t>(static_cast<Wide>(a) * b % DH_PRIME);
}

}  // namespace

std::uint64_t DhPower(std::uint64_t base, std::uint64_t exponent) {
    if (base > DH_PRIME) base %= DH_PRIME;
    if (exponent == 1) return base;
    std::uint64_t result = 1;
    while (exponent != 0) {
        // Exponent 5 (binary 101) multiplies in base and base^4.
        if (exponent & 1) result = MulMod(result, base);
        base = MulMod(base, base);
        exponent >>= 1;
    }
    return result;
}

}  // namespace modules::crypt
