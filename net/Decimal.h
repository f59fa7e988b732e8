#pragma once
// A 128-bit decimal value in its wire layout: a 96-bit unsigned integer (lo, mid, hi words) and a
// flags word holding the scale (bits 16..23, 0..28) and the sign (bit 31). The value is
// (-1)^sign * integer / 10^scale.
#include <cstdint>
#include <string>

namespace CustomDataStruct {

struct Decimal {
    std::uint32_t lo = 0;
    std::uint32_t mid = 0;
    std::uint32_t hi = 0;
    std::uint32_t flags = 0;

    static constexpr std::uint32_t SIGN_MASK = 0x80000000u;
    static constexpr std::uint32_t SCALE_MASK = 0x00FF0000u;
    static constexpr int MAX_SCALE = 28;

    static Decimal FromParts(std::uint32_t lo, std::uint32_t mid, std::uint32_t hi, bool negative, int scale) {
        Decimal d{lo, mid, hi, 0};
        d.flags = (static_cast<std::uint32_t>(scale) << 16) & SCALE_MASK;
        if (negative) d.flags |= SIGN_MASK;
        return d;
    }
    static Decimal FromInt64(std::int64_t v) {
        const bool negative = v < 0;
        const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
        return FromParts(static_cast<std::uint32_t>(magnitude), static_cast<std::uint32_t>(magnitude >> 32), 0,
                         negative, 0);
    }

    // A decimal number written out ("-12.345", "1e3", " 7 "): exact while it fits 96 bits and
    // 28 fraction digits, fraction digits beyond rounded half away from zero. Fails with
    // std::invalid_argument for text that is no number and std::overflow_error for one too large.
    static Decimal Parse(const std::string& text);
    // A double by its 15 significant digits, as a decimal made from a double is; non-finite
    // values and values too large fail with std::overflow_error.
    static Decimal FromDouble(double v);

    bool IsNegative() const { return (flags & SIGN_MASK) != 0; }
    int Scale() const { return static_cast<int>((flags & SCALE_MASK) >> 16); }
    // Only the scale and sign bits may be set, and the scale is at most 28.
    bool IsValid() const { return (flags & ~(SIGN_MASK | SCALE_MASK)) == 0 && Scale() <= MAX_SCALE; }

    double ToDouble() const {
        double v = static_cast<double>(hi) * 18446744073709551616.0 + static_cast<double>(mid) * 4294967296.0 +
                   static_cast<double>(lo);
        for (int i = 0; i < Scale(); ++i) v /= 10.0;
        return IsNegative() ? -v : v;
    }

    friend bool operator==(const Decimal&, const Decimal&) = default;
};

}  // namespace CustomDataStruct
