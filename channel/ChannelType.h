#pragma once
// ChannelType: the publisher channels one build can be packaged for (from the channel catalogue).
// The member names are the texts the packaged channel file may hold, compared case-sensitively.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "channel/ChannelCatalogue.h"

namespace GameChannel {

enum class ChannelType : std::int32_t {
#define GAMESHELL_CHANNEL_MEMBER(member, value, ...) member = value,
    GAMESHELL_CHANNEL_CATALOGUE(GAMESHELL_CHANNEL_MEMBER)
#undef GAMESHELL_CHANNEL_MEMBER
};

inline constexpr std::array<std::string_view, std::size(CHANNEL_CATALOGUE)> CHANNEL_TYPE_NAMES = [] {
    std::array<std::string_view, std::size(CHANNEL_CATALOGUE)> names{};
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = CHANNEL_CATALOGUE[i].member;
    return names;
}();

// The member's name; empty for a value that names no member.
std::string_view ChannelTypeName(ChannelType type);
bool IsChannelTypeMember(std::int32_t value);

// The value a channel text names: a member name or a decimal 32-bit number (which need not be
// a member's value), either with surrounding white space. Nothing for any other text.
std::optional<std::int32_t> ParseChannelType(std::string_view text);

}  // namespace GameChannel
