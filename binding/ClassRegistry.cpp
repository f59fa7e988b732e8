#include "binding/ClassRegistry.h"

#include "binding/ObjectHandle.h"

namespace binding {

namespace {

const char* const MEMBERS_KEY = "binding.members";
const char* const PRIVATE_KEY = "binding.private";
const char* const FULLNAME_FIELD = "__fullname";

int NativeIsNull(lua_State* L) {
    lua_pushboolean(L, IsNullValue(L, 1));
    return 1;
}

// Member tables hold, per name, either a plain value (methods, constants) or a property record
// {get = f, set = f}; see the class registration.
int LookupMember(lua_State* L, ObjectHandle* h, int keyIdx) {
    PushMemberTable(L, h->type);
    lua_pushvalue(L, keyIdx);
    lua_rawget(L, -2);
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "get");
        if (lua_isfunction(L, -1)) {
            lua_pushvalue(L, 1);
            lua_call(L, 1, 1);
            return 1;
        }
        lua_pop(L, 1);
    }
    return 1;
}

}  // namespace

void OpenNativeTable(lua_State* L) {
    lua_newtable(L);
    lua_pushcfunction(L, NativeIsNull);
    lua_setfield(L, -2, "IsNull");
    lua_setglobal(L, "native");
}

void PushClassTable(lua_State* L, std::string_view fullName) {
    lua_getglobal(L, "native");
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
    lua_pushlstring(L, fullName.data(), fullName.size());
    lua_setfield(L, -2, FULLNAME_FIELD);
}

void PushMemberTable(lua_State* L, std::type_index type) {
    luaL_getsubtable(L, LUA_REGISTRYINDEX, MEMBERS_KEY);
    if (lua_getfield(L, -1, type.name()) != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfield(L, -3, type.name());
    }
    lua_remove(L, -2);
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

int ClassIndex(lua_State* L) {
    ObjectHandle* h = ToHandle(L, 1);
    if (!h) return 0;
    return LookupMember(L, h, 2);
}

int ClassNewIndex(lua_State* L) {
    ObjectHandle* h = ToHandle(L, 1);
    if (!h) return 0;
    PushMemberTable(L, h->type);
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "set");
        if (lua_isfunction(L, -1)) {
            lua_pushvalue(L, 1);
            lua_pushvalue(L, 3);
            lua_call(L, 2, 0);
            return 0;
        }
    }
    return luaL_error(L, "cannot set member '%s' of %s", luaL_tolstring(L, 2, nullptr), h->type.name());
}

}  // namespace binding
