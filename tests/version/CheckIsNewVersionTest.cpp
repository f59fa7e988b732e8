// The version comparison: three numeric fields decide, anything unparsable answers false.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/LogCapture.h"
#include "update/BuildUtils.h"

namespace {

// An absent version (nullopt) is kept apart from an empty one, though both must answer false
// without a parse error. In the rows below, parseError is set only where newer is false.
struct Case {
    std::optional<std::string> source;
    std::optional<std::string> target;
    bool newer;
    bool parseError;
};

// Fields compare as numbers: 1.0.10 is newer than 1.0.9 because 10 > 9, where a text comparison
// would say the opposite. Fields after the third are not even parsed, so 1.0.1.x is still newer
// than 1.0.0. The row from -2147483648 to 2147483647 would catch a comparison done by 32-bit
// subtraction, which overflows there.
TEST(CheckIsNewVersionTest, ComparesTheFirstThreeFields) {
    const Case cases[] = {
        {"1.0.9", "1.0.10", true, false},
        {"1.0.10", "1.0.9", false, false},
        {"1.9.9", "2.0.0", true, false},
        {"2.0.0", "1.9.9", false, false},
        {"1.0.0", "1.0.0", false, false},
        {"1.2.3", "1.3.0", true, false},
        {"1.0.0.5", "1.0.0.9", false, false},
        {"1.0.0", "1.0.1.0.0", true, false},
        {"1.0.0", "1.0.1.x", true, false},
        // Signs and white space around a field.
        {"1.0.3\n", "1.0.4\r\n", true, false},
        {" 1 . 0 . 3 ", "1.0.3", false, false},
        {"1.0.+3", "1.0.4", true, false},
        {"1.0.-1", "1.0.0", true, false},
        {"-2147483648.0.0", "2147483647.0.0", true, false},
        // Fewer than three fields, or none at all: false, nothing logged.
        {"1.0", "1.0.1", false, false},
        {"1.0.1", "1.0", false, false},
        {"", "1.0.0", false, false},
        {std::nullopt, "1.0.0", false, false},
        {"1.0.0", std::nullopt, false, false},
        // Empty pieces count as fields and fail to parse.
        {"1..0", "1.0.1", false, true},
        {"1.0.", "1.0.1", false, true},
        {"1.0.x", "1.0.1", false, true},
        {"1.0.1", "1.0.x", false, true},
        {"1.0.0x", "1.0.1", false, true},
        {"1.0.2147483648", "1.0.1", false, true},
        {"1.0.0", "1.0.99999999999", false, true},
        {"1.0.-2147483649", "1.0.1", false, true},
        {"1.0.+-1", "1.0.1", false, true},
        {"1.0.1 0", "1.0.2", false, true},
        {"x.0.0", "2.0.0", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.value_or("<none>") + " -> " + c.target.value_or("<none>"));
        // A new capture for each row, so a message logged for an earlier row cannot satisfy this
        // one.
        testsupport::LogCapture log;
        EXPECT_EQ(BuildUtils::CheckIsNewVersion(c.source, c.target), c.newer);
        // Expected for every row, with an absent version printed as empty text.
        EXPECT_TRUE(log.Contains("sVerList : " + c.source.value_or("") + " tVerList :" + c.target.value_or("")));
        // Compared with the flag instead of asserted, so an error logged for a row that should be
        // silent fails too.
        EXPECT_EQ(log.Contains("parse version error. clientversion: " + c.source.value_or("") +
                               " serverversion: " + c.target.value_or("") + "\n "),
                  c.parseError);
    }
}

TEST(CheckIsNewVersionTest, TheParseErrorNamesTheFieldAndWhere) {
    testsupport::LogCapture log;
    EXPECT_FALSE(BuildUtils::CheckIsNewVersion("1.0.2147483648", "1.0.1"));
    const auto errors = log.Errors();
    // Has to stop the test on a mismatch, since errors[0] below would read past the end of an
    // empty list.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
              "parse version error. clientversion: 1.0.2147483648 serverversion: 1.0.1\n"
              " version field \"2147483648\" is outside the range of a 32-bit integer\n"
              "   at BuildUtils.CheckIsNewVersion(sourceVersion, targetVersion)");
}

TEST(CheckIsNewVersionTest, ParseInt32) {
    struct Row {
        const char* text;
        std::optional<std::int32_t> value;
    };
    // The last row has 23 digits but the value 1: leading zeros must not count as overflow. The
    // row before it is a non-ASCII digit, which is refused.
    const Row rows[] = {
        {"0", 0},
        {"-0", 0},
        {"+12", 12},
        {"\t 42 \n", 42},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"1e3", std::nullopt},
        {"١", std::nullopt},
        {"00000000000000000000001", 1},
    };
    for (const Row& r : rows) EXPECT_EQ(BuildUtils::ParseInt32(r.text), r.value) << r.text;
}

}  // namespace
