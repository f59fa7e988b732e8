#include "update/BuildUtils.h"

#include <array>
#include <limits>
#include <vector>

#include "launch/Logger.h"

namespace {

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::vector<std::string_view> SplitFields(std::string_view text) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = text.find('.', start);
        fields.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) return fields;
        start = dot + 1;
    }
}

// Where the comparison failed, for the second half of the parse error line.
constexpr const char* PARSE_TRACE = "   at BuildUtils.CheckIsNewVersion(sourceVersion, targetVersion)";

}  // namespace

std::string_view BuildUtils::TrimWhiteSpace(std::string_view text) {
    while (!text.empty() && IsWhiteSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<std::int32_t> BuildUtils::ParseInt32(std::string_view text, std::string* error) {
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
    if (digits.empty()) return fail("is not a decimal integer");
    // Accumulate as a negative number so that the most negative value fits.
    constexpr std::int64_t MIN = std::numeric_limits<std::int32_t>::min();
    std::int64_t value = 0;
    bool outOfRange = false;
    for (char c : digits) {
        if (c < '0' || c > '9') return fail("is not a decimal integer");
        if (!outOfRange) {
            value = value * 10 - (c - '0');
            if (value < MIN) outOfRange = true;
        }
    }
    if (!negative) value = -value;
    if (outOfRange || value > std::numeric_limits<std::int32_t>::max()) {
        return fail("is outside the range of a 32-bit integer");
    }
    return static_cast<std::int32_t>(value);
}

bool BuildUtils::CheckIsNewVersion(const std::optional<std::string>& sourceVersion,
                                   const std::optional<std::string>& targetVersion) {
    const std::string source = sourceVersion.value_or("");
    const std::string target = targetVersion.value_or("");
    Logger::Log("sVerList : " + source + " tVerList :" + target);
    if (!sourceVersion || !targetVersion) return false;
    const auto sourceFields = SplitFields(source);
    const auto targetFields = SplitFields(target);
    if (sourceFields.size() < 3 || targetFields.size() < 3) return false;

    std::array<std::int32_t, 3> s{}, t{};
    for (std::size_t i = 0; i < 3; ++i) {
        std::string why;
        auto sv = ParseInt32(sourceFields[i], &why);
        auto tv = sv ? ParseInt32(targetFields[i], &why) : std::nullopt;
        if (!sv || !tv) {
            Logger::LogError("parse version error. clientversion: {0} serverversion: {1}\n {2}\n{3}", source, target,
                             "version field " + why, PARSE_TRACE);
            return false;
        }
        s[i] = *sv;
        t[i] = *tv;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        if (s[i] != t[i]) return t[i] > s[i];
    }
    return false;
}
