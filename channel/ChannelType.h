#pragma once
// ChannelType: the publisher channels one build can be packaged for. The member names are the
// texts the packaged channel file may hold, compared case-sensitively.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace GameChannel {

enum class ChannelType : std::int32_t {
    Test = 0,
    Android_Corvane = 1,
    IOS_Corvane = 2,
    Android_Quenby = 3,
    iOS_KESWIN = 4,
    iOS_TAMSEL = 5,
    iOS_OMBRATH = 6,
    Android_Dranik = 7,
    iOS_Dranik = 8,
    Android_Velmora = 9,
    iOS_Velmora = 10,
    iOS_Velmora_Cn = 11,
    iOS_Morvik = 12,
    iOS_Pellow = 13,
    Android_Tarsk = 14,
};

inline constexpr std::array<std::string_view, 15> CHANNEL_TYPE_NAMES = {
    "Test",          "Android_Corvane", "IOS_Corvane",    "Android_Quenby", "iOS_KESWIN",
    "iOS_TAMSEL",    "iOS_OMBRATH",     "Android_Dranik", "iOS_Dranik",     "Android_Velmora",
    "iOS_Velmora",   "iOS_Velmora_Cn",  "iOS_Morvik",     "iOS_Pellow",     "Android_Tarsk",
};

// The member's name; empty for a value that names no member.
std::string_view ChannelTypeName(ChannelType type);
bool IsChannelTypeMember(std::int32_t value);

// The value a channel text names: a member name or a decimal 32-bit number (which need not be
// a member's value), either with surrounding white space. Nothing for any other text.
std::optional<std::int32_t> ParseChannelType(std::string_view text);

}  // namespace GameChannel
