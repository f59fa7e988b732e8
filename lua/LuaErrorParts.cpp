/*
 * Cuts a Lua error text at its first traceback marker; the separating newline goes to neither
 * half.
 */
#include "lua/LuaErrorParts.h"

namespace lua_host {

std::pair<std::string, std::string> SplitLuaError(const std::string& text) {
    static const std::string marker = "\nstack traceback:";
    const auto at = text.find(marker);
    if (at == std::string::npos) return {text, std::string()};
    return {text.substr(0, at), text.substr(at + 1)};
}

}  // namespace lua_host
