/*
 * Publishes an enumeration as a Lua table of names to integers, built under the environment's
 * mutex and stored in its namespace table. When the environment has no Lua state, nothing is
 * published.
 */
#include "binding/Enum.h"

#include <mutex>
#include <string_view>

#include <lua.hpp>

#include "binding/ClassRegistry.h"
#include "binding/LuaEnv.h"
#include "binding/LuaStack.h"

namespace binding {

void DeclareEnum(LuaEnv& env, const std::string& fullName,
                 std::initializer_list<std::pair<const char*, long long>> values) {
    std::lock_guard lock(env.Mutex());
    lua_State* L = env.L();
    if (!L) return;
    StackGuard guard(L);
    // The enumeration's own table carries only its names; its namespace is an ordinary table.
    const std::size_t dot = fullName.rfind('.');
    // For "GameAudio.AudioKind" the last dot is at index 9, giving leaf "AudioKind" and namespace
    // "GameAudio"; a name without a dot is all leaf.
    const std::string leaf = dot == std::string::npos ? fullName : fullName.substr(dot + 1);
    PushNamespaceTable(L, dot == std::string::npos ? std::string_view() : std::string_view(fullName).substr(0, dot));
    lua_createtable(L, 0, static_cast<int>(values.size()));
    for (const auto& [name, value] : values) {
        lua_pushinteger(L, static_cast<lua_Integer>(value));
        lua_setfield(L, -2, name);
    }
    lua_setfield(L, -2, leaf.c_str());
}

}  // namespace binding
