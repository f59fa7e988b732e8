#pragma once
// TextParse: the small text readers the build's files and settings share (version fields,
// channel numbers, status codes): trimming and a strict decimal 32-bit integer.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class TextParse {
public:
    // Without the white space (space, tab, line breaks, vertical tab, form feed) at both ends.
    static std::string_view TrimWhiteSpace(std::string_view text);
    // A decimal 32-bit integer with an optional sign and surrounding white space; nothing
    // otherwise, with the reason in *error.
    static std::optional<std::int32_t> ParseInt32(std::string_view text, std::string* error = nullptr);
};
