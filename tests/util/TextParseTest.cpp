// The strict integer reader the version files, channel numbers and status codes go through.
#include "util/TextParse.h"

#include <gtest/gtest.h>

namespace {

// The limits are tested in pairs, 2147483647 accepted and 2147483648 refused. The twenty-digit
// value is too large even for 64 bits and still has to be reported as out of range, not wrapped.
TEST(TextParseTest, ParseInt32AcceptsOnlyWholeDecimalIntegersInRange) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
        const char* why;  // part of the reason when refused
    } cases[] = {
        {"0", 0, ""},
        {" \t+42\r\n", 42, ""},
        {"-2147483648", -2147483647 - 1, ""},
        {"2147483647", 2147483647, ""},
        {"2147483648", std::nullopt, "outside the range"},
        {"-2147483649", std::nullopt, "outside the range"},
        {"99999999999999999999", std::nullopt, "outside the range"},
        {"", std::nullopt, "not a decimal integer"},
        {"+", std::nullopt, "not a decimal integer"},
        {"1.0", std::nullopt, "not a decimal integer"},
        {"0x10", std::nullopt, "not a decimal integer"},
        {"1 2", std::nullopt, "not a decimal integer"},
        {"--1", std::nullopt, "not a decimal integer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string why;
        EXPECT_EQ(TextParse::ParseInt32(c.text, &why), c.value);
        // Accepted texts carry an empty reason, so the message is checked for refusals only, as a
        // substring.
        if (!c.value) {
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
        }
    }
    // Both ends are cut, vertical tab and form feed included, while the space between the words
    // stays.
    EXPECT_EQ(TextParse::TrimWhiteSpace("\v\f x y \n"), "x y");
}

}  // namespace
