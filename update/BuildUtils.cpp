/*
 * Decides whether one dotted version is newer than another by comparing their first three fields
 * as numbers. CheckIsNewVersion cuts both texts with SplitFields, parses the fields pairwise and
 * lets the first differing pair decide; versions that cannot be compared answer false. Number
 * parsing and trimming are passed on to TextParse.
 */
#include "update/BuildUtils.h"

#include <array>
#include <limits>
#include <vector>

#include "launch/Logger.h"
#include "util/TextParse.h"

namespace {

// The fields are views into `text`, which must outlive them. Empty parts are kept: "1..3" gives
// "1", "" and "3", and an empty text gives one empty field.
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

std::string_view BuildUtils::TrimWhiteSpace(std::string_view text) { return TextParse::TrimWhiteSpace(text); }

std::optional<std::int32_t> BuildUtils::ParseInt32(std::string_view text, std::string* error) {
    return TextParse::ParseInt32(text, error);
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
        // The target is parsed only after the source succeeded, so `why` keeps the source's
        // reason.
        auto tv = sv ? ParseInt32(targetFields[i], &why) : std::nullopt;
        if (!sv || !tv) {
            Logger::LogError("parse version error. clientversion: {0} serverversion: {1}\n {2}\n{3}", source, target,
                             "version field " + why, PARSE_TRACE);
            return false;
        }
        s[i] = *sv;
        t[i] = *tv;
    }
    // The first difference decides, as numbers: from 1.9.0 to 1.10.0 is newer because 10 > 9,
    // while from 2.0.0 to 1.9.9 ends at the first field with false.
    for (std::size_t i = 0; i < 3; ++i) {
        if (s[i] != t[i]) return t[i] > s[i];
    }
    return false;
}
