#pragma once
// The global table `native` and the member lookup of object handles. Classes are published under
// `native` by their full name ("native.AssetBundles.AssetBundleManager"); each class has a member
// table in the registry keyed by its C++ type, consulted by the handles' __index/__newindex.
#include <string>
#include <string_view>
#include <typeindex>

#include <lua.hpp>

namespace binding {

// Creates the global `native` table (with native.IsNull) in a new state.
void OpenNativeTable(lua_State* L);

// Pushes native.<a>.<b>... for a dotted full name, creating the tables on the way.
void PushClassTable(lua_State* L, std::string_view fullName);

// Pushes the member table of a C++ type (created empty on first use), keyed by the type.
void PushMemberTable(lua_State* L, std::type_index type);

// The full name a class table or a string names (native.hotfix takes either); empty otherwise.
std::string ClassNameOf(lua_State* L, int idx);

// Opens the non-public members of a class to Lua (after a hotfix).
void OpenPrivateMembers(lua_State* L, std::string_view fullName);
bool ArePrivateMembersOpen(lua_State* L, std::string_view fullName);

int ClassIndex(lua_State* L);
int ClassNewIndex(lua_State* L);

}  // namespace binding
