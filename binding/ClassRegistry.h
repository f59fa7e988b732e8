#pragma once
// The global table `native` and the Lua side of registered classes, per environment.
//
// Classes are published under `native` by their full name ("native.AssetBundles.AssetBundleManager").
// Each C++ type has, in the registry, a member table (methods as functions, properties and fields
// as property records {get = f, set = f}) and a private member table that object handles consult
// only once native.hotfix has opened the class. A member table's metatable chains to the member
// tables of the registered bases. The class table holds public static methods and constants; its
// metatable reads and writes static properties and, once opened, private statics.
#include <string>
#include <string_view>
#include <typeindex>

#include <lua.hpp>

namespace binding {

// Creates the global `native` table (with native.IsNull and native.typeof) in a new state.
void OpenNativeTable(lua_State* L);

// Pushes native.<a>.<b>... for a dotted name, creating plain tables on the way.
void PushNamespaceTable(lua_State* L, std::string_view name);
// Pushes native.<a>.<b>... for a dotted full name, creating the tables on the way, and records
// the full name in the last one.
void PushClassTable(lua_State* L, std::string_view fullName);
// Pushes the class table of a registered class with its static-member metatable in place.
void PushDeclaredClassTable(lua_State* L, std::string_view fullName);

// Pushes the member table of a C++ type (created empty on first use), keyed by the type.
void PushMemberTable(lua_State* L, std::type_index type);
void PushPrivateMemberTable(lua_State* L, std::type_index type);
// Pushes the static property table (public or private) of a class.
void PushStaticTable(lua_State* L, std::string_view fullName, bool isPrivate);

// Makes the members of `base` reachable through the member tables of `derived`.
void LinkBaseMembers(lua_State* L, std::type_index derived, std::type_index base);

// The full name a class table or a string names (native.hotfix takes either); empty otherwise.
std::string ClassNameOf(lua_State* L, int idx);

// Opens the non-public members of a class to Lua (after a hotfix).
void OpenPrivateMembers(lua_State* L, std::string_view fullName);
bool ArePrivateMembersOpen(lua_State* L, std::string_view fullName);

// Property records: tables {get = f, set = f} marked as such.
void NewPropertyRecord(lua_State* L);
bool IsPropertyRecord(lua_State* L, int idx);

// __index/__newindex of object handles. Each type has a method cache: a table of the functions
// already looked up by name, filled by the full lookup (public members through the bases, then
// opened private members, then IsNull) when a name is missing. Only functions are cached. For a
// type without instance properties the cache itself is the handles' __index; otherwise
// ClassIndex, a closure over the cache and the type's getter cache, reads them with one raw access
// each before the full lookup. Property accessors found by the full lookup are cached the same
// way (getters for __index, setters for ClassNewIndex), so reading or writing a property costs
// two raw reads and the accessor's call.
int ClassIndex(lua_State* L);
int ClassNewIndex(lua_State* L);
// Pushes the __index value for handles of `type` (a table or a closure; see above).
void PushHandleIndex(lua_State* L, std::type_index type);
// Pushes the __newindex closure for handles of `type`.
void PushHandleNewIndex(lua_State* L, std::type_index type);
// Forgets every type's cached methods and accessors; called whenever a member or a base is added.
void ClearMethodCaches(lua_State* L);

}  // namespace binding
