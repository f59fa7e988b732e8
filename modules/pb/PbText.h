#pragma once
// Hex text helpers shared by pb, pb.buffer and pb.slice.

#include <string_view>

struct lua_State;

namespace modules::pb {

// Upper-case hex pairs separated by single spaces.
void PushHex(lua_State* L, std::string_view bytes);
// Bytes from hex digits; other characters are skipped and a trailing lone digit is dropped.
void PushFromHex(lua_State* L, std::string_view text);

}  // namespace modules::pb
