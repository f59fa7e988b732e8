// The UTF-8 text helpers and the decimal parser behind the writer's character and decimal writes.
#include <limits>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "net/Decimal.h"
#include "net/Utf8.h"

namespace {

using CustomDataStruct::Decimal;
namespace Utf8 = CustomDataStruct::Utf8;

// Checks two conversions against tables of exact results: text between UTF-8 and UTF-32, and
// decimals read from text or from a double. Malformed bytes do not stop decoding: each becomes one
// U+FFFD and reading goes on at the next byte, so a final E2 82 gives two replacements. Parsing
// does refuse input, with one exception type for text that is no number and another for values out
// of range.
TEST(Utf8Test, DecodeStringReadsMalformedBytesAsOneReplacementEach) {
    struct Case {
        const char* name;
        std::string text;
        std::u32string chars;
    } cases[] = {
        {"ascii", "hi", U"hi"},
        {"two and three bytes", "\xC3\xA9\xE2\x82\xAC", U"\u00E9\u20AC"},
        {"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
        {"stray continuation",
         "\x80"
         "a",
         U"\uFFFDa"},
        {"cut at the end", "a\xE2\x82", U"a\uFFFD\uFFFD"},
        {"lead without continuation",
         "\xC3"
         "A",
         U"\uFFFDA"},
        {"overlong", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"empty", "", U""},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8::DecodeString(c.text), c.chars) << c.name;
}

TEST(Utf8Test, EncodeStringRoundTripsScalarsAndReplacesTheRest) {
    EXPECT_EQ(Utf8::EncodeString(U"\u00E9\u20AC\U0001F600"), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    // 0xD800 is a surrogate and 0x110000 lies past the last code point, so neither has a UTF-8
    // form; each turns into EF BF BD, the encoding of U+FFFD.
    EXPECT_EQ(Utf8::EncodeString(std::u32string{0xD800, 0x110000}), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(DecimalTest, ParseKeepsTheDigitsExactlyAndRoundsOnlyBeyondTheScale) {
    struct Case {
        std::string text;
        // The parts are the low, middle and high 32 bits, the sign and the scale: 12345, negative,
        // scale 3 is -12.345.
        Decimal value;
    } cases[] = {
        {"1", Decimal::FromParts(1, 0, 0, false, 0)},
        {"-12.345", Decimal::FromParts(12345, 0, 0, true, 3)},
        {" +0.10 ", Decimal::FromParts(10, 0, 0, false, 2)},
        {"1e3", Decimal::FromParts(1000, 0, 0, false, 0)},
        {"25E-1", Decimal::FromParts(25, 0, 0, false, 1)},
        {"-0", Decimal::FromParts(0, 0, 0, false, 0)},
        {"79228162514264337593543950335", Decimal::FromParts(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, false, 0)},
        // 29 fraction digits: the last one rounds the 28th.
        {"0.00000000000000000000000000015", Decimal::FromParts(2, 0, 0, false, 28)},
    };
    for (const auto& c : cases) EXPECT_EQ(Decimal::Parse(c.text), c.value) << c.text;
}

TEST(DecimalTest, ParseRejectsTextThatIsNoNumberAndNumbersTooLarge) {
    for (const char* text : {"", "abc", "1.2.3", "1e", "--1", "1 2"}) {
        EXPECT_THROW(Decimal::Parse(text), std::invalid_argument) << text;
    }
    // The largest value is 2^96 - 1; the first text is exactly one more.
    for (const char* text : {"79228162514264337593543950336", "1e29"}) {
        EXPECT_THROW(Decimal::Parse(text), std::overflow_error) << text;
    }
}

TEST(DecimalTest, FromDoubleTakesFifteenSignificantDigits) {
    // The double nearest 0.1 is slightly larger; rounding to 15 digits removes that tail and
    // leaves 1 at scale 1.
    EXPECT_EQ(Decimal::FromDouble(0.1), Decimal::FromParts(1, 0, 0, false, 1));
    EXPECT_EQ(Decimal::FromDouble(-2.5), Decimal::FromParts(25, 0, 0, true, 1));
    EXPECT_THROW(Decimal::FromDouble(1e300), std::overflow_error);
    EXPECT_THROW(Decimal::FromDouble(std::numeric_limits<double>::infinity()), std::overflow_error);
}

}  // namespace
