/*
 * Turns type descriptors into named container and listener types, and builds default tables and
 * bound functions straight on the Lua stack. The type builders first pass element types through
 * ResolveBasicType, so a name is made from the resolved type. Functions that take a lua_State work
 * on its stack and leave one result on top, while the others are plain C++ calls. No state is kept
 * between calls.
 */
#include "lua/XLuaHelper.h"

#include <stdexcept>

#include "engine/core/GameObject.h"
#include "launch/Logger.h"
#include "lua/ListenerType.h"

namespace {

// These container types have no C++ type behind them, so the type id is void and the name alone
// tells one from another.
binding::TypeRef Named(std::string name) { return binding::TypeRef{typeid(void), std::move(name), {}}; }

lua_host::ListenerType GenericListener(lua_host::ListenerFamily family,
                                       const std::optional<std::vector<binding::TypeRef>>& paramTypes) {
    lua_host::ListenerType t{family, {}};
    // No list and an empty list both mean a listener without parameters.
    if (!paramTypes || paramTypes->empty()) return t;
    for (const auto& p : *paramTypes) t.args.push_back(lua_host::ResolveBasicType(p));
    return t;
}

// Pushes the member `name` of the class table or object at 1 as a bound function; nil when the
// member is missing.
int CreateBoundDelegate(lua_State* L) {
    luaL_checkany(L, 1);
    const char* name = luaL_checkstring(L, 2);
    lua_getfield(L, 1, name);
    if (!lua_isfunction(L, -1)) {
        Logger::LogError("CreateDelegate failed : no method {0}", name);
        lua_pushnil(L);
        return 1;
    }
    // A userdata is an object, so its method needs it as first argument; a class table is not
    // passed on.
    const bool isObject = lua_type(L, 1) == LUA_TUSERDATA;
    // A closure over (function, target?) that forwards its arguments.
    lua_pushvalue(L, 1);
    // Upvalue order is fixed: 1 the function left by lua_getfield, 2 the target, 3 the flag. The
    // function is captured now, so replacing the member later does not change the delegate.
    lua_pushboolean(L, isObject);
    lua_pushcclosure(
        L,
        [](lua_State* S) -> int {
            const int n = lua_gettop(S);
            lua_pushvalue(S, lua_upvalueindex(1));
            int argc = n;
            if (lua_toboolean(S, lua_upvalueindex(3))) {
                lua_pushvalue(S, lua_upvalueindex(2));
                ++argc;
            }
            // With arguments a, b on an object the stack becomes a, b, f, target, a, b and argc is
            // 3, so f(target, a, b) runs. Its results are dropped.
            for (int i = 1; i <= n; ++i) lua_pushvalue(S, i);
            lua_call(S, argc, 0);
            return 0;
        },
        3);
    return 1;
}

}  // namespace

engine::Component* XLuaHelper::AddMissingComponent(engine::GameObject* go, const binding::TypeRef& cmpType) {
    if (!go) return nullptr;
    const std::string& name = cmpType.EngineLookupName();
    // The lookup comes first, so a repeated call gives the same component back instead of adding a
    // second one.
    if (engine::Component* existing = go->GetComponent(name)) return existing;
    return go->AddComponent(name);
}

binding::TypeRef XLuaHelper::MakeGenericListType(const binding::TypeRef& itemType) {
    return Named("List<" + lua_host::TypeDisplayName(lua_host::ResolveBasicType(itemType)) + ">");
}

binding::TypeRef XLuaHelper::MakeGenericDictionaryType(const binding::TypeRef& keyType,
                                                       const binding::TypeRef& valueType) {
    return Named("Dictionary<" + lua_host::TypeDisplayName(lua_host::ResolveBasicType(keyType)) + "," +
                 lua_host::TypeDisplayName(lua_host::ResolveBasicType(valueType)) + ">");
}

binding::TypeRef XLuaHelper::MakeGenericActionType(const std::optional<std::vector<binding::TypeRef>>& paramTypes) {
    auto t = GenericListener(lua_host::ListenerFamily::Action, paramTypes);
    // Any other count names the four-argument action over the given types; building one of a
    // count that is not four fails when it is used.
    if (t.args.size() > 4) throw std::invalid_argument("Action takes up to four type arguments");
    return t.AsTypeRef();
}

binding::TypeRef XLuaHelper::MakeGenericCallbackType(const std::optional<std::vector<binding::TypeRef>>& paramTypes) {
    auto t = GenericListener(lua_host::ListenerFamily::Callback, paramTypes);
    if (t.args.size() > 3) throw std::invalid_argument("Callback takes up to three type arguments");
    return t.AsTypeRef();
}

int XLuaHelper::CreateArrayInstance(lua_State* L) {
    const lua_Integer count = luaL_checkinteger(L, 2);
    if (count < 0) return luaL_error(L, "XLuaHelper.CreateArrayInstance: negative length");
    std::string error;
    binding::TypeRef item;
    try {
        item = lua_host::ResolveBasicType(binding::Get<binding::TypeRef>(L, 1));
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!error.empty()) return luaL_error(L, "XLuaHelper.CreateArrayInstance: %s", error.c_str());
    lua_createtable(L, static_cast<int>(count), 0);
    // Other item types get no default: the table stays empty, with room reserved for count
    // entries.
    if (!lua_host::IsBasicType(item)) return 1;
    // An int array of 3 becomes {0, 0, 0}, filled from Lua's first index 1; a bool array holds
    // false.
    for (lua_Integer i = 1; i <= count; ++i) {
        if (item.type == typeid(std::string)) break;  // strings default to none
        if (item.type == typeid(bool)) lua_pushboolean(L, 0);
        else if (item.type == typeid(float) || item.type == typeid(double)) lua_pushnumber(L, 0);
        else lua_pushinteger(L, 0);
        lua_rawseti(L, -2, i);
    }
    return 1;
}

int XLuaHelper::CreateListInstance(lua_State* L) {
    lua_newtable(L);
    return 1;
}

int XLuaHelper::CreateDictionaryInstance(lua_State* L) {
    lua_newtable(L);
    return 1;
}

// Both forms share one builder and do not read the third argument, so the delegate forwards its
// values unconverted.
int XLuaHelper::CreateActionDelegate(lua_State* L) { return CreateBoundDelegate(L); }
int XLuaHelper::CreateCallbackDelegate(lua_State* L) { return CreateBoundDelegate(L); }
