#include "channel/ChannelType.h"

#include "util/TextParse.h"

namespace GameChannel {

std::string_view ChannelTypeName(ChannelType type) {
    const auto value = static_cast<std::int32_t>(type);
    return IsChannelTypeMember(value) ? CHANNEL_TYPE_NAMES[static_cast<std::size_t>(value)] : std::string_view{};
}

bool IsChannelTypeMember(std::int32_t value) {
    return value >= 0 && value < static_cast<std::int32_t>(CHANNEL_TYPE_NAMES.size());
}

std::optional<std::int32_t> ParseChannelType(std::string_view text) {
    const std::string_view name = TextParse::TrimWhiteSpace(text);
    for (std::size_t i = 0; i < CHANNEL_TYPE_NAMES.size(); ++i) {
        if (CHANNEL_TYPE_NAMES[i] == name) return static_cast<std::int32_t>(i);
    }
    // Only a text that starts like a number is read as one, so "1x" or "0x1" is no channel.
    if (name.empty()) return std::nullopt;
    const char first = name.front();
    if (!(first == '+' || first == '-' || (first >= '0' && first <= '9'))) return std::nullopt;
    return TextParse::ParseInt32(name);
}

}  // namespace GameChannel
