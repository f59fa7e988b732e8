/*
 * Lets scripts obtain components, type descriptions and callable delegates by name. Container
 * types are described purely by a composed display name, while listener types are assembled from a
 * family and resolved arguments and then converted to a TypeRef. Both delegate entry points share
 * one closure builder, which works on the Lua stack.
 */
#include "lua/XLuaHelper.h"

#include <stdexcept>

#include "engine/core/GameObject.h"
#include "launch/Logger.h"
#include "lua/ListenerType.h"

namespace {

// The type_info is void, so the name alone identifies the type.
binding::TypeRef Named(std::string name) { return binding::TypeRef{typeid(void), std::move(name), {}}; }

// An absent list and an empty list both give a listener without arguments.
lua_host::ListenerType GenericListener(lua_host::ListenerFamily family,
                                       const std::optional<std::vector<binding::TypeRef>>& paramTypes) {
    lua_host::ListenerType t{family, {}};
    if (!paramTypes || paramTypes->empty()) return t;
    for (const auto& p : *paramTypes) t.args.push_back(lua_host::ResolveBasicType(p));
    return t;
}

// Pushes the member `name` of the class table or object at 1 as a bound function; nil when the
// member is missing.
int CreateBoundDelegate(lua_State* L) {
    // Stack on entry: target at 1, method name at 2.
    luaL_checkany(L, 1);
    const char* name = luaL_checkstring(L, 2);
    lua_getfield(L, 1, name);
    if (!lua_isfunction(L, -1)) {
        Logger::LogError("CreateDelegate failed : no method {0}", name);
        lua_pushnil(L);
        return 1;
    }
    // Objects need themselves as first argument; a class table does not.
    const bool isObject = lua_type(L, 1) == LUA_TUSERDATA;
    // A closure over (function, target?) that forwards its arguments.
    lua_pushvalue(L, 1);
    lua_pushboolean(L, isObject);
    lua_pushcclosure(
        L,
        [](lua_State* S) -> int {
            const int n = lua_gettop(S);
            // Upvalues are function, target and the object flag. Two arguments on an object make
            // argc 3.
            lua_pushvalue(S, lua_upvalueindex(1));
            int argc = n;
            if (lua_toboolean(S, lua_upvalueindex(3))) {
                lua_pushvalue(S, lua_upvalueindex(2));
                ++argc;
            }
            for (int i = 1; i <= n; ++i) lua_pushvalue(S, i);
            // Results are discarded, and a Lua error passes to the caller.
            lua_call(S, argc, 0);
            return 0;
        },
        3);
    return 1;
}

}  // namespace

engine::Component* XLuaHelper::AddMissingComponent(engine::GameObject* go, const binding::TypeRef& cmpType) {
    // A null object gives null. An existing component is returned before anything is added, so
    // repeated calls do not stack duplicates.
    if (!go) return nullptr;
    const std::string& name = cmpType.EngineLookupName();
    if (engine::Component* existing = go->GetComponent(name)) return existing;
    return go->AddComponent(name);
}

binding::TypeRef XLuaHelper::MakeGenericListType(const binding::TypeRef& itemType) {
    return Named("List<" + lua_host::TypeDisplayName(lua_host::ResolveBasicType(itemType)) + ">");
}

// Key and value are joined by a comma without a space, which is part of the name.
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
    // Resolves the arguments first, then rejects more than three.
    auto t = GenericListener(lua_host::ListenerFamily::Callback, paramTypes);
    if (t.args.size() > 3) throw std::invalid_argument("Callback takes up to three type arguments");
    return t.AsTypeRef();
}

int XLuaHelper::CreateActionDelegate(lua_State* L) { return CreateBoundDelegate(L); }
int XLuaHelper::CreateCallbackDelegate(lua_State* L) { return CreateBoundDelegate(L); }
