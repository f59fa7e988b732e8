#pragma once
// Splits the text of a Lua failure (the message, then the traceback the binding layer appends)
// into the message and the stack trace, for the host's error lines.
#include <string>
#include <utility>

namespace lua_host {

// {message, stack trace}; the stack trace is empty when the text carries none.
std::pair<std::string, std::string> SplitLuaError(const std::string& text);

}  // namespace lua_host
