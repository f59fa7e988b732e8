/*
 * Turns text and doubles into 96-bit decimals. Parse gathers the digits in a 128-bit integer and
 * counts the fraction digits as the scale, then folds the exponent into that scale and brings it
 * back into 0..28. FromDouble prints the number and hands the text to Parse, so both share its
 * range checks.
 */
#include "net/Decimal.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace CustomDataStruct {

namespace {

[[noreturn]] void DecimalOverflow() {
    throw std::overflow_error("Value was either too large or too small for a Decimal.");
}

}  // namespace

Decimal Decimal::Parse(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    constexpr unsigned __int128 MAX96 = (static_cast<unsigned __int128>(1) << 96) - 1;
    unsigned __int128 value = 0;
    int scale = 0;
    int digits = 0;
    bool dot = false;
    int firstDropped = -1;
    for (; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '.' && !dot) {
            dot = true;
            continue;
        }
        if (ch < '0' || ch > '9') break;
        ++digits;
        const int d = ch - '0';
        // The product cannot wrap: value stays below 2^96, so ten times it fits in 128 bits.
        if (value * 10 + d <= MAX96 && !(dot && scale >= MAX_SCALE)) {
            value = value * 10 + d;
            if (dot) ++scale;
        } else {
            // Beyond what the decimal holds: integer digits overflow, fraction digits round.
            if (!dot) DecimalOverflow();
            // The first dropped digit decides the rounding: a 5 as 29th fraction digit lifts the
            // 28th by one.
            if (firstDropped < 0) firstDropped = d;
        }
    }
    if (digits == 0) throw std::invalid_argument("not a decimal number: \"" + text + "\"");
    int exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) expNegative = text[i++] == '-';
        int expDigits = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++expDigits) {
            // Growth stops at 10000, so a long exponent ends at 99999 or less and cannot overflow
            // the int.
            if (exponent < 10000) exponent = exponent * 10 + (text[i] - '0');
        }
        if (expDigits == 0) throw std::invalid_argument("not a decimal number: \"" + text + "\"");
        if (expNegative) exponent = -exponent;
    }
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i != text.size()) throw std::invalid_argument("not a decimal number: \"" + text + "\"");
    // Round half away from zero at the last kept digit.
    if (firstDropped >= 5) {
        if (value + 1 > MAX96) DecimalOverflow();
        value += 1;
    }
    // For "1.5e3" value is 15 and scale becomes 1 - 3 = -2, so the next loop multiplies twice:
    // 1500 at scale 0.
    scale -= exponent;
    while (scale < 0) {
        if (value > MAX96 / 10) DecimalOverflow();
        value *= 10;
        ++scale;
    }
    while (scale > MAX_SCALE) {
        const unsigned __int128 rest = value % 10;
        value /= 10;
        if (rest >= 5) value += 1;
        --scale;
    }
    // Zero carries no sign, so "-0" and "0" compare equal under the memberwise operator==.
    if (value == 0) negative = false;
    return FromParts(static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32),
                     static_cast<std::uint32_t>(value >> 64), negative, scale);
}

Decimal Decimal::FromDouble(double v) {
    // Tested first because Parse would reject a printed "inf" with invalid_argument, not
    // overflow_error.
    if (!std::isfinite(v)) DecimalOverflow();
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", v);
    return Parse(text);
}

}  // namespace CustomDataStruct
