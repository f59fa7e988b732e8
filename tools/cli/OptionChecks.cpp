/*
 * Builds the validators that check option values. Each factory returns a CLI11 validator whose
 * function gives an empty string to accept the text and a message to refuse it; none of them
 * changes the text. The numeric checks parse with std::from_chars, which ignores the locale and
 * skips no leading space. The version check asks PackTool, so the command line and the packer
 * agree on what a version is.
 */
#include "tools/cli/OptionChecks.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "tools/pack/PackTool.h"

namespace tools {

namespace {

std::string Quoted(const std::string& value) { return value.empty() ? "an empty value" : value; }

}  // namespace

CLI::Validator WholeNumber(std::int64_t min, std::int64_t max, const std::string& expected) {
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            std::int64_t n = 0;
            const char* end = text.data() + text.size();
            const auto [ptr, ec] = std::from_chars(text.data(), end, n);
            if (ec == std::errc::result_out_of_range) return text + " is too large; expected " + expected;
            if (ec != std::errc() || ptr != end) {
                // Parsing again as a real number only picks the message: "1.5" and "1e3" are not
                // whole numbers, while "12x", "nan" and "inf" are not numbers.
                double real = 0;
                const auto [rptr, rec] = std::from_chars(text.data(), end, real);
                if (rec == std::errc() && rptr == end && std::isfinite(real))
                    return text + " is not a whole number; expected " + expected;
                return Quoted(text) + " is not a number; expected " + expected;
            }
            if (n < min || n > max) return text + " is out of range; expected " + expected;
            return {};
        },
        "");
}

CLI::Validator RealNumber(double min, const std::string& expected) {
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            double n = 0;
            const char* end = text.data() + text.size();
            const auto [ptr, ec] = std::from_chars(text.data(), end, n);
            if (ec == std::errc::result_out_of_range) return text + " is out of range; expected " + expected;
            if (ec != std::errc() || ptr != end || std::isnan(n)) {
                return Quoted(text) + " is not a number; expected " + expected;
            }
            // from_chars reads "inf" without an error, and infinity would pass the minimum below,
            // so it is refused here.
            if (!std::isfinite(n)) return text + " is not a finite number; expected " + expected;
            if (n < min) return text + " is out of range; expected " + expected;
            return {};
        },
        "");
}

CLI::Validator VersionText() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            if (PackTool::IsVersion(text)) return {};
            return Quoted(text) +
                   " is not a version; expected X.Y.Z (three or more dot-separated numbers, such as 1.0.0)";
        },
        "");
}

}  // namespace tools
