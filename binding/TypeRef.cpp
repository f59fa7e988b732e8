/*
 * Turns types into Lua values and reads a type back from whatever a script passes for one. Get
 * takes a type value, an object handle, a name, a component value or a class table to a TypeRef,
 * looking names up in TypeTable. Push copies a TypeRef into a userdata whose metamethods compare,
 * print and index it. The metatable is made on the first Push in a Lua state and shared from then
 * on.
 */
#include "binding/TypeRef.h"

#include <new>

#include "binding/ClassRegistry.h"
#include "binding/Invoke.h"
#include "binding/TypeTable.h"

namespace binding {

namespace {

const char* const TYPE_META = "binding.TypeRef";

TypeRef* ToTypeRef(lua_State* L, int idx) { return static_cast<TypeRef*>(luaL_testudata(L, idx, TYPE_META)); }

int TypeGc(lua_State* L) {
    // The strings inside are C++ objects that Lua knows nothing of, so the destructor runs by hand
    // before Lua frees the block.
    if (auto* t = ToTypeRef(L, 1)) t->~TypeRef();
    return 0;
}

int TypeEq(lua_State* L) {
    auto* a = ToTypeRef(L, 1);
    auto* b = ToTypeRef(L, 2);
    lua_pushboolean(L, a && b && *a == *b);
    return 1;
}

const std::string& DisplayName(const TypeRef& t) { return t.fullName.empty() ? t.engineName : t.fullName; }

int TypeToString(lua_State* L) {
    auto* t = ToTypeRef(L, 1);
    if (!t) return 0;
    const std::string& name = DisplayName(*t);
    // A type with neither name still prints something: the name typeid gives it.
    if (name.empty()) lua_pushstring(L, t->type.name());
    else lua_pushlstring(L, name.data(), name.size());
    return 1;
}

// type.FullName and type.Name (the part after the last dot); other names are looked up in the
// registry table TYPE_METHODS_KEY, where the shell puts the reflective operations of types.
int TypeIndex(lua_State* L) {
    auto* t = ToTypeRef(L, 1);
    const char* key = lua_tostring(L, 2);
    if (!t || !key) return 0;
    std::string_view k(key);
    std::string_view full = DisplayName(*t);
    if (k == "FullName") {
        lua_pushlstring(L, full.data(), full.size());
        return 1;
    }
    if (k == "Name") {
        // "AssetBundles.AssetBundleManager" gives "AssetBundleManager"; a name without a dot is
        // returned whole.
        std::size_t dot = full.rfind('.');
        std::string_view name = dot == std::string_view::npos ? full : full.substr(dot + 1);
        lua_pushlstring(L, name.data(), name.size());
        return 1;
    }
    if (lua_getfield(L, LUA_REGISTRYINDEX, TYPE_METHODS_KEY) != LUA_TTABLE) return 0;
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    return 1;
}

TypeRef FromName(std::string_view name) {
    if (auto type = TypeTable::FindByName(name)) return TypeRef::From(*type);
    // A name the binding does not know may still name an engine type.
    TypeRef t;
    // `type` stays typeid(void), so two such values are equal when their names match.
    t.engineName = std::string(name);
    return t;
}

}  // namespace

TypeRef TypeRef::From(std::type_index type) {
    TypeRef t;
    t.type = type;
    t.fullName = TypeTable::FullName(type);
    t.engineName = TypeTable::EngineName(type);
    return t;
}

void Convert<TypeRef>::Push(lua_State* L, const TypeRef& t) {
    void* mem = lua_newuserdatauv(L, sizeof(TypeRef), 0);
    // Built before the metatable is attached, so __gc never runs on raw memory.
    new (mem) TypeRef(t);
    if (luaL_newmetatable(L, TYPE_META)) {
        const luaL_Reg fns[] = {{"__gc", TypeGc},
                                {"__eq", TypeEq},
                                {"__tostring", TypeToString},
                                {"__index", TypeIndex},
                                {nullptr, nullptr}};
        luaL_setfuncs(L, fns, 0);
    }
    lua_setmetatable(L, -2);
}

bool Convert<TypeRef>::Is(lua_State* L, int idx) {
    // Any string passes, since Get makes a TypeRef even from an unknown name.
    if (ToTypeRef(L, idx) || ToHandle(L, idx) || lua_type(L, idx) == LUA_TSTRING) return true;
    return lua_istable(L, idx) && !ClassNameOf(L, idx).empty();
}

TypeRef Convert<TypeRef>::Get(lua_State* L, int idx) {
    if (auto* t = ToTypeRef(L, idx)) return *t;
    if (auto* h = ToHandle(L, idx)) return TypeRef::From(h->type);
    // lua_type rather than lua_isstring, which would also take numbers.
    if (lua_type(L, idx) == LUA_TSTRING) return FromName(lua_tostring(L, idx));
    // A value (a vector, a colour, ...): its kind's class.
    for (int k = 0; k < static_cast<int>(ValueKind::Count); ++k)
        if (ToValue(L, idx, static_cast<ValueKind>(k))) return FromName(ValueKindName(static_cast<ValueKind>(k)));
    if (lua_istable(L, idx)) {
        std::string name = ClassNameOf(L, idx);
        if (!name.empty()) return FromName(name);
    }
    ThrowConversion(L, idx, "type");
}

void PushTypeOfFunction(lua_State* L) {
    // The lambda hands its argument back; the argument and result conversions do the work.
    PushFunction(L, "native.typeof", [](TypeRef t) { return t; });
}

}  // namespace binding
