/*
 * Trims by narrowing a view and reads a signed decimal digit by digit; the trimmed view points
 * into the caller's text and must not outlive it.
 */
#include "util/TextParse.h"

#include <limits>

namespace {

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

std::string_view TextParse::TrimWhiteSpace(std::string_view text) {
    while (!text.empty() && IsWhiteSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<std::int32_t> TextParse::ParseInt32(std::string_view text, std::string* error) {
    const std::string_view digits0 = TrimWhiteSpace(text);
    std::string_view digits = digits0;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    const auto fail = [&](const char* why) -> std::optional<std::int32_t> {
        if (error) *error = "\"" + std::string(text) + "\" " + why;
        return std::nullopt;
    };
    // Empty text, blanks alone and a lone sign all end here.
    if (digits.empty()) return fail("is not a decimal integer");
    // Accumulate as a negative number so that the most negative value fits.
    constexpr std::int64_t MIN = std::numeric_limits<std::int32_t>::min();
    std::int64_t value = 0;
    bool outOfRange = false;
    for (char c : digits) {
        if (c < '0' || c > '9') return fail("is not a decimal integer");
        // Once out of range, value stays frozen so it cannot overflow, while later characters are
        // still checked: 99999999999x is reported as not decimal.
        if (!outOfRange) {
            value = value * 10 - (c - '0');
            if (value < MIN) outOfRange = true;
        }
    }
    // 2147483648 arrives here as -2147483648, which passed the MIN test; negated it exceeds the
    // maximum, so only the form with a minus is accepted.
    if (!negative) value = -value;
    if (outOfRange || value > std::numeric_limits<std::int32_t>::max()) {
        return fail("is outside the range of a 32-bit integer");
    }
    return static_cast<std::int32_t>(value);
}
