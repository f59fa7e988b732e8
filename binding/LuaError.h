#pragma once
// binding::LuaError: a Lua error carried across C++ frames between the call into Lua and its
// catcher. It never crosses a subsystem boundary: callers of hooked operations and the Lua host
// catch it where the shell's log-and-carry-on convention applies.
#include <stdexcept>
#include <string>

namespace binding {

class LuaError : public std::runtime_error {
public:
    explicit LuaError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace binding
