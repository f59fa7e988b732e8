#include "binding/ClassRegistry.h"

#include <new>
#include <vector>

#include "binding/ObjectHandle.h"
#include "binding/TypeRef.h"
#include "binding/TypeTable.h"

namespace binding {

namespace {

const char* const MEMBERS_KEY = "binding.members";
const char* const PRIVATE_MEMBERS_KEY = "binding.privatemembers";
const char* const STATICS_KEY = "binding.statics";
const char* const PRIVATE_STATICS_KEY = "binding.privatestatics";
const char* const PRIVATE_KEY = "binding.private";
const char* const PROPERTY_META = "binding.Property";
const char* const FULLNAME_FIELD = "__fullname";

// Pushes registry[key][name], creating an empty table on first use.
void PushKeyedTable(lua_State* L, const char* key, const char* name) {
    luaL_getsubtable(L, LUA_REGISTRYINDEX, key);
    if (lua_getfield(L, -1, name) != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfield(L, -3, name);
    }
    lua_remove(L, -2);
}

void PushKeyedTable(lua_State* L, const char* key, std::string_view name) {
    PushKeyedTable(L, key, std::string(name).c_str());
}

// Pushes the class name of a type for an error message; no C++ string outlives the call.
void PushTypeName(lua_State* L, std::type_index type) {
    std::string name = TypeTable::FullName(type);
    if (name.empty()) name = type.name();
    lua_pushlstring(L, name.data(), name.size());
}

// __index of a member table with bases: asks each base's member table (which chain further).
int BaseIndex(lua_State* L) {
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, lua_upvalueindex(1)));
    for (lua_Integer i = 1; i <= n; ++i) {
        lua_rawgeti(L, lua_upvalueindex(1), i);
        lua_pushvalue(L, 2);
        if (lua_gettable(L, -2) != LUA_TNIL) return 1;
        lua_pop(L, 2);
    }
    return 0;
}

void CollectTypes(std::type_index type, std::vector<std::type_index>& out) {
    for (auto t : out)
        if (t == type) return;
    if (out.size() > 64) return;
    out.push_back(type);
    for (auto base : TypeTable::Bases(type)) CollectTypes(base, out);
}

// Pushes the private member `key` of a type or of one of its bases whose class is open; pushes
// nil when there is none.
void PushPrivateMember(lua_State* L, std::type_index type, int keyIdx) {
    std::vector<std::type_index> types;
    CollectTypes(type, types);
    for (auto t : types) {
        bool open = false;
        {
            std::string name = TypeTable::FullName(t);
            open = !name.empty() && ArePrivateMembersOpen(L, name);
        }
        if (!open) continue;
        PushPrivateMemberTable(L, t);
        lua_pushvalue(L, keyIdx);
        if (lua_rawget(L, -2) != LUA_TNIL) {
            lua_remove(L, -2);
            return;
        }
        lua_pop(L, 2);
    }
    lua_pushnil(L);
}

// Pushes the member `key` of a type: public (through the bases), then private.
void PushMember(lua_State* L, std::type_index type, int keyIdx) {
    PushMemberTable(L, type);
    lua_pushvalue(L, keyIdx);
    lua_gettable(L, -2);
    lua_remove(L, -2);
    if (!lua_isnil(L, -1)) return;
    lua_pop(L, 1);
    PushPrivateMember(L, type, keyIdx);
}

// Replaces a missing member named "IsNull" (on top) with native.IsNull: every handle offers it.
void DefaultIsNull(lua_State* L, int keyIdx) {
    if (lua_isnil(L, -1) && lua_type(L, keyIdx) == LUA_TSTRING &&
        std::string_view(lua_tostring(L, keyIdx)) == "IsNull") {
        lua_pop(L, 1);
        lua_pushcfunction(L, NativeIsNull);
    }
}

std::string_view ClassNameUpvalue(lua_State* L) {
    size_t len = 0;
    const char* s = lua_tolstring(L, lua_upvalueindex(3), &len);
    return std::string_view(s, len);
}

// Pushes the static member `key` of the class whose tables are the upvalues.
void PushStatic(lua_State* L, int keyIdx) {
    lua_pushvalue(L, keyIdx);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) return;
    lua_pop(L, 1);
    if (ArePrivateMembersOpen(L, ClassNameUpvalue(L))) {
        lua_pushvalue(L, keyIdx);
        if (lua_rawget(L, lua_upvalueindex(2)) != LUA_TNIL) return;
        lua_pop(L, 1);
    }
    lua_pushnil(L);
}

int StaticIndex(lua_State* L) {
    PushStatic(L, 2);
    if (IsPropertyRecord(L, -1)) {
        if (lua_getfield(L, -1, "get") != LUA_TFUNCTION) {
            return luaL_error(L, "%s.%s is write-only", lua_tostring(L, lua_upvalueindex(3)), lua_tostring(L, 2));
        }
        lua_call(L, 0, 1);
    }
    return 1;
}

int StaticNewIndex(lua_State* L) {
    PushStatic(L, 2);
    if (IsPropertyRecord(L, -1)) {
        if (lua_getfield(L, -1, "set") != LUA_TFUNCTION) {
            return luaL_error(L, "%s.%s is read-only", lua_tostring(L, lua_upvalueindex(3)), lua_tostring(L, 2));
        }
        lua_pushvalue(L, 3);
        lua_call(L, 1, 0);
        return 0;
    }
    if (!lua_isnil(L, -1)) {
        return luaL_error(L, "cannot assign to %s.%s", lua_tostring(L, lua_upvalueindex(3)), lua_tostring(L, 2));
    }
    // Scripts may keep their own values on a class table, as on any table.
    lua_settop(L, 3);
    lua_rawset(L, 1);
    return 0;
}

}  // namespace

void OpenNativeTable(lua_State* L) {
    lua_newtable(L);
    lua_pushcfunction(L, NativeIsNull);
    lua_setfield(L, -2, "IsNull");
    PushTypeOfFunction(L);
    lua_setfield(L, -2, "typeof");
    lua_setglobal(L, "native");
}

void PushNamespaceTable(lua_State* L, std::string_view fullName) {
    lua_getglobal(L, "native");
    if (fullName.empty()) return;
    std::size_t start = 0;
    while (start <= fullName.size()) {
        std::size_t dot = fullName.find('.', start);
        std::string part(fullName.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (lua_getfield(L, -1, part.c_str()) != LUA_TTABLE) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushvalue(L, -1);
            lua_setfield(L, -3, part.c_str());
        }
        lua_remove(L, -2);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
}

void PushClassTable(lua_State* L, std::string_view fullName) {
    PushNamespaceTable(L, fullName);
    lua_pushlstring(L, fullName.data(), fullName.size());
    lua_setfield(L, -2, FULLNAME_FIELD);
}

void PushDeclaredClassTable(lua_State* L, std::string_view fullName) {
    PushClassTable(L, fullName);
    if (lua_getmetatable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_newtable(L);
    for (auto [event, fn] : {std::pair{"__index", &StaticIndex}, std::pair{"__newindex", &StaticNewIndex}}) {
        PushStaticTable(L, fullName, false);
        PushStaticTable(L, fullName, true);
        lua_pushlstring(L, fullName.data(), fullName.size());
        lua_pushcclosure(L, fn, 3);
        lua_setfield(L, -2, event);
    }
    lua_setmetatable(L, -2);
}

// Every new handle looks up its type's member table; the name-keyed table is reached once per
// type, after that through a table keyed by the address of the type's name.
void PushMemberTable(lua_State* L, std::type_index type) {
    static const char cacheKey = 0;
    const void* typeKey = type.name();
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &cacheKey) != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_rawsetp(L, LUA_REGISTRYINDEX, &cacheKey);
    }
    if (lua_rawgetp(L, -1, typeKey) == LUA_TTABLE) {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    PushKeyedTable(L, MEMBERS_KEY, type.name());
    lua_pushvalue(L, -1);
    lua_rawsetp(L, -3, typeKey);
    lua_remove(L, -2);
}

void PushPrivateMemberTable(lua_State* L, std::type_index type) { PushKeyedTable(L, PRIVATE_MEMBERS_KEY, type.name()); }

void PushStaticTable(lua_State* L, std::string_view fullName, bool isPrivate) {
    PushKeyedTable(L, isPrivate ? PRIVATE_STATICS_KEY : STATICS_KEY, fullName);
}

void LinkBaseMembers(lua_State* L, std::type_index derived, std::type_index base) {
    if (derived == base) return;
    PushMemberTable(L, derived);
    const int members = lua_gettop(L);
    if (!lua_getmetatable(L, members)) {
        lua_newtable(L);
        lua_newtable(L);  // the list of base member tables
        lua_pushvalue(L, -1);
        lua_pushcclosure(L, BaseIndex, 1);
        lua_setfield(L, -3, "__index");
        lua_setfield(L, -2, "__bases");
        lua_pushvalue(L, -1);
        lua_setmetatable(L, members);
    }
    lua_getfield(L, -1, "__bases");
    PushMemberTable(L, base);
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, -2));
    for (lua_Integer i = 1; i <= n; ++i) {
        lua_rawgeti(L, -2, i);
        const bool known = lua_rawequal(L, -1, -2);
        lua_pop(L, 1);
        if (known) {
            lua_settop(L, members - 1);
            return;
        }
    }
    lua_rawseti(L, -2, n + 1);
    lua_settop(L, members - 1);
}

std::string ClassNameOf(lua_State* L, int idx) {
    if (lua_type(L, idx) == LUA_TSTRING) return lua_tostring(L, idx);
    if (lua_istable(L, idx)) {
        lua_getfield(L, idx, FULLNAME_FIELD);
        std::string name = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return name;
    }
    return {};
}

void OpenPrivateMembers(lua_State* L, std::string_view fullName) {
    luaL_getsubtable(L, LUA_REGISTRYINDEX, PRIVATE_KEY);
    lua_pushlstring(L, fullName.data(), fullName.size());
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

bool ArePrivateMembersOpen(lua_State* L, std::string_view fullName) {
    luaL_getsubtable(L, LUA_REGISTRYINDEX, PRIVATE_KEY);
    lua_pushlstring(L, fullName.data(), fullName.size());
    lua_rawget(L, -2);
    bool open = lua_toboolean(L, -1);
    lua_pop(L, 2);
    return open;
}

void NewPropertyRecord(lua_State* L) {
    lua_createtable(L, 0, 2);
    luaL_newmetatable(L, PROPERTY_META);
    lua_setmetatable(L, -2);
}

bool IsPropertyRecord(lua_State* L, int idx) {
    if (!lua_istable(L, idx) || !lua_getmetatable(L, idx)) return false;
    luaL_getmetatable(L, PROPERTY_META);
    const bool is = lua_rawequal(L, -1, -2);
    lua_pop(L, 2);
    return is;
}

namespace {

const char METHOD_CACHE_KEY = 0;
const char GETTER_CACHE_KEY = 0;
const char SETTER_CACHE_KEY = 0;

// Pushes registry[key][type]: a plain table of accessors by name, made on first use.
void PushAccessorCache(lua_State* L, const void* key, std::type_index type) {
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, key) != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_rawsetp(L, LUA_REGISTRYINDEX, key);
    }
    const void* typeKey = type.name();
    if (lua_rawgetp(L, -1, typeKey) != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_rawsetp(L, -3, typeKey);
    }
    lua_remove(L, -2);
}

// Empties every table of registry[key] (a table of caches).
void ClearCaches(lua_State* L, const void* key) {
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, key) != LUA_TTABLE) {
        lua_pop(L, 1);
        return;
    }
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        const int cache = lua_gettop(L);
        lua_pushnil(L);
        while (lua_next(L, cache) != 0) {
            lua_pop(L, 1);
            lua_pushvalue(L, -1);
            lua_pushnil(L);
            lua_rawset(L, cache);  // clearing a field during the traversal is allowed
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

void PushTypeValue(lua_State* L, std::type_index type);
std::type_index TypeValue(lua_State* L, int idx);

// The full lookup behind ClassIndex: properties run their getter; functions found (public,
// inherited, opened private, IsNull) are remembered in the cache at upvalue 1.
int ClassIndexSlow(lua_State* L) {
    ObjectHandle* h = ToHandle(L, 1);
    if (!h) return 0;
    PushMember(L, h->type, 2);
    if (IsPropertyRecord(L, -1)) {
        if (lua_getfield(L, -1, "get") != LUA_TFUNCTION) {
            PushTypeName(L, h->type);
            return luaL_error(L, "%s.%s is write-only", lua_tostring(L, -1), lua_tostring(L, 2));
        }
        if (h->type == TypeValue(L, lua_upvalueindex(3))) {
            lua_pushvalue(L, 2);
            lua_pushvalue(L, -2);
            lua_rawset(L, lua_upvalueindex(2));
        }
        lua_pushvalue(L, 1);
        lua_call(L, 1, 1);
        return 1;
    }
    DefaultIsNull(L, 2);
    if (lua_type(L, -1) == LUA_TFUNCTION) {
        lua_pushvalue(L, 2);
        lua_pushvalue(L, -2);
        lua_rawset(L, lua_upvalueindex(1));
    }
    return 1;
}

// Pushes the table of all types' method caches.
void PushMethodCaches(lua_State* L) {
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &METHOD_CACHE_KEY) == LUA_TTABLE) return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &METHOD_CACHE_KEY);
}

// Pushes a userdata holding a type (no metatable, nothing to release) and reads it back.
void PushTypeValue(lua_State* L, std::type_index type) {
    new (lua_newuserdatauv(L, sizeof(std::type_index), 0)) std::type_index(type);
}
std::type_index TypeValue(lua_State* L, int idx) { return *static_cast<std::type_index*>(lua_touserdata(L, idx)); }

// __index of a method cache (cache, key), the type at upvalue 1: the full lookup of a function,
// remembered in the cache. Property records never come here (see PushHandleIndex).
int MethodMiss(lua_State* L) {
    PushMember(L, TypeValue(L, lua_upvalueindex(1)), 2);
    DefaultIsNull(L, 2);
    if (lua_type(L, -1) != LUA_TFUNCTION) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushvalue(L, 2);
    lua_pushvalue(L, -2);
    lua_rawset(L, 1);
    return 1;
}

// Pushes the method cache of a type, made on first use.
void PushMethodCache(lua_State* L, std::type_index type) {
    PushMethodCaches(L);
    const void* typeKey = type.name();
    if (lua_rawgetp(L, -1, typeKey) != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_createtable(L, 0, 1);
        PushTypeValue(L, type);
        lua_pushcclosure(L, MethodMiss, 1);
        lua_setfield(L, -2, "__index");
        lua_setmetatable(L, -2);
        lua_pushvalue(L, -1);
        lua_rawsetp(L, -3, typeKey);
    }
    lua_remove(L, -2);
}

bool TableHasPropertyRecord(lua_State* L, int table) {
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
        const bool is = IsPropertyRecord(L, -1);
        lua_pop(L, 1);
        if (is) {
            lua_pop(L, 1);
            return true;
        }
    }
    return false;
}

// Whether a type, its bases or their private members have instance properties.
bool HasInstanceProperties(lua_State* L, std::type_index type) {
    std::vector<std::type_index> types;
    CollectTypes(type, types);
    for (auto t : types) {
        for (bool isPrivate : {false, true}) {
            if (isPrivate) PushPrivateMemberTable(L, t);
            else PushMemberTable(L, t);
            const bool has = TableHasPropertyRecord(L, lua_gettop(L));
            lua_pop(L, 1);
            if (has) return true;
        }
    }
    return false;
}

}  // namespace

// Upvalues: the method cache, the getter cache and the handles' type (the caches belong to it).
int ClassIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TFUNCTION) return 1;
    lua_pop(L, 1);
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(2)) == LUA_TFUNCTION) {
        lua_pushvalue(L, 1);
        lua_call(L, 1, 1);
        return 1;
    }
    lua_pop(L, 1);
    return ClassIndexSlow(L);
}

void PushHandleIndex(lua_State* L, std::type_index type) {
    PushMethodCache(L, type);
    // Without properties, what a handle offers depends on its type alone: the cache itself is
    // the __index, and the Lua VM reads it without calling into C.
    if (HasInstanceProperties(L, type)) {
        PushAccessorCache(L, &GETTER_CACHE_KEY, type);
        PushTypeValue(L, type);
        lua_pushcclosure(L, ClassIndex, 3);
    }
}

void PushHandleNewIndex(lua_State* L, std::type_index type) {
    PushAccessorCache(L, &SETTER_CACHE_KEY, type);
    PushTypeValue(L, type);
    lua_pushcclosure(L, ClassNewIndex, 2);
}

void ClearMethodCaches(lua_State* L) {
    ClearCaches(L, &GETTER_CACHE_KEY);
    ClearCaches(L, &SETTER_CACHE_KEY);
    ClearCaches(L, &METHOD_CACHE_KEY);
}

// Upvalues: the setter cache and the handles' type.
int ClassNewIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TFUNCTION) {
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 3);
        lua_call(L, 2, 0);
        return 0;
    }
    lua_pop(L, 1);
    ObjectHandle* h = ToHandle(L, 1);
    if (!h) return 0;
    PushMember(L, h->type, 2);
    if (IsPropertyRecord(L, -1)) {
        if (lua_getfield(L, -1, "set") != LUA_TFUNCTION) {
            PushTypeName(L, h->type);
            return luaL_error(L, "%s.%s is read-only", lua_tostring(L, -1), lua_tostring(L, 2));
        }
        if (h->type == TypeValue(L, lua_upvalueindex(2))) {
            lua_pushvalue(L, 2);
            lua_pushvalue(L, -2);
            lua_rawset(L, lua_upvalueindex(1));
        }
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 3);
        lua_call(L, 2, 0);
        return 0;
    }
    const char* key = luaL_tolstring(L, 2, nullptr);
    PushTypeName(L, h->type);
    return luaL_error(L, "cannot set member '%s' of %s", key, lua_tostring(L, -1));
}

}  // namespace binding
