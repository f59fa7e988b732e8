#include "binding/ObjectHandle.h"

#include <new>

#include "binding/ClassRegistry.h"
#include "binding/TypeTable.h"
#include "engine/core/TypeRegistry.h"

namespace binding {

namespace {

const char* const HANDLE_META = "binding.ObjectHandle";

int HandleGc(lua_State* L) {
    if (auto* h = ToHandle(L, 1)) h->~ObjectHandle();
    return 0;
}

int HandleEq(lua_State* L) {
    auto* a = ToHandle(L, 1);
    auto* b = ToHandle(L, 2);
    lua_pushboolean(L, a && b && a->Get() == b->Get());
    return 1;
}

int HandleToString(lua_State* L) {
    auto* h = ToHandle(L, 1);
    void* p = h ? h->Get() : nullptr;
    if (!p) {
        lua_pushliteral(L, "null");
    } else if (h->isEngineObject) {
        auto* obj = static_cast<engine::Object*>(p);
        lua_pushfstring(L, "%s (%s)", obj->GetName().c_str(), obj->TypeName());
    } else {
        lua_pushfstring(L, "%s: %p", TypeTable::DisplayName(h->type).c_str(), p);
    }
    return 1;
}

// Each registered type has two metatables: one with __gc for handles that own a weak or shared
// link, one without for plain-pointer handles, which have nothing to release (and are made on
// every hook call that passes a receiver, so they should cost the collector no finaliser).
// Their __index is a closure over the type's method cache (see ClassRegistry.h), so a method
// call costs one raw table read; members not in the cache take the full lookup.
// Every handle metatable carries a marker, a light userdata of this file in slot 1 of its array
// part; ToHandle tests for it with one array read (no string hashed, no hash part searched).
const char HANDLE_MARKER = 0;
const char OWNING_META_KEY = 0;
const char PLAIN_META_KEY = 0;
const char* const PLAIN_HANDLE_META = "binding.PlainObjectHandle";

void PushHandleMeta(lua_State* L, std::type_index type, bool owning) {
    const void* key = owning ? &OWNING_META_KEY : &PLAIN_META_KEY;
    const void* typeKey = type.name();
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, key) != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_rawsetp(L, LUA_REGISTRYINDEX, key);
    }
    if (lua_rawgetp(L, -1, typeKey) == LUA_TTABLE) {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    lua_createtable(L, 1, 8);
    lua_pushstring(L, owning ? HANDLE_META : PLAIN_HANDLE_META);
    lua_setfield(L, -2, "__name");
    if (owning) {
        lua_pushcfunction(L, HandleGc);
        lua_setfield(L, -2, "__gc");
    }
    lua_pushcfunction(L, HandleEq);
    lua_setfield(L, -2, "__eq");
    lua_pushcfunction(L, HandleToString);
    lua_setfield(L, -2, "__tostring");
    PushHandleIndex(L, type);
    lua_setfield(L, -2, "__index");
    PushHandleNewIndex(L, type);
    lua_setfield(L, -2, "__newindex");
    lua_pushlightuserdata(L, const_cast<char*>(&HANDLE_MARKER));
    lua_rawseti(L, -2, 1);
    new (lua_newuserdatauv(L, sizeof(std::type_index), 0)) std::type_index(type);
    lua_rawseti(L, -2, 2);  // for RefreshHandleMetatables
    lua_pushvalue(L, -1);
    lua_rawsetp(L, -3, typeKey);
    lua_remove(L, -2);
}

}  // namespace

void RefreshHandleMetatables(lua_State* L) {
    for (const void* key : {&OWNING_META_KEY, &PLAIN_META_KEY}) {
        if (lua_rawgetp(L, LUA_REGISTRYINDEX, key) != LUA_TTABLE) {
            lua_pop(L, 1);
            continue;
        }
        const int metas = lua_gettop(L);
        lua_pushnil(L);
        while (lua_next(L, metas) != 0) {
            lua_rawgeti(L, -1, 2);
            const std::type_index type = *static_cast<std::type_index*>(lua_touserdata(L, -1));
            lua_pop(L, 1);
            PushHandleIndex(L, type);
            lua_setfield(L, -2, "__index");
            PushHandleNewIndex(L, type);
            lua_setfield(L, -2, "__newindex");
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
}

namespace {

ObjectHandle* NewHandle(lua_State* L, std::type_index type, bool owning) {
    void* mem = lua_newuserdatauv(L, sizeof(ObjectHandle), 0);
    auto* h = new (mem) ObjectHandle();
    h->type = type;
    PushHandleMeta(L, type, owning);
    lua_setmetatable(L, -2);
    return h;
}

// Engine objects: the dynamic C++ type when it is registered, else the nearest registered class
// along the object's engine type and its bases, else the type it was pushed as.
std::type_index EngineTypeOf(engine::Object* obj, std::type_index type) {
    std::type_index dynamic = typeid(*obj);
    if (dynamic == type || TypeTable::IsDeclared(dynamic)) return dynamic;
    if (auto byName = TypeTable::FindByName(obj->TypeName())) return *byName;
    if (const engine::TypeInfo* info = engine::TypeRegistry::TypeOfObject(*obj)) {
        for (const engine::TypeInfo* t = info->base; t; t = t->base) {
            auto byName = TypeTable::FindByName(t->name);
            if (!byName) continue;
            // Only a class the object really is: a base registered under that name.
            if (*byName == type) break;
            return *byName;
        }
    }
    return type;
}

}  // namespace

void* ObjectHandle::Get() const {
    if (isWeakShared) return owner.expired() ? nullptr : raw;
    if (!isEngineObject) return raw;
    auto obj = weak.lock();
    if (!obj || obj->IsDestroyed()) return nullptr;
    return raw;
}

void* ObjectHandle::GetAsBase(std::type_index to) const {
    void* p = Get();
    if (!p || isEngineObject) return nullptr;
    return TypeTable::Cast(p, type, to);
}

void PushEngineObject(lua_State* L, engine::Object* obj, std::type_index type) {
    if (!obj) {
        lua_pushnil(L);
        return;
    }
    std::weak_ptr<engine::Object> weak = obj->weak_from_this();
    ObjectHandle* h = NewHandle(L, EngineTypeOf(obj, type), true);
    h->weak = std::move(weak);
    h->raw = obj;
    h->isEngineObject = true;
}

void PushSharedObject(lua_State* L, std::shared_ptr<void> obj, void* raw, std::type_index type) {
    if (!obj) {
        lua_pushnil(L);
        return;
    }
    ObjectHandle* h = NewHandle(L, type, true);
    h->strong = std::move(obj);
    h->raw = raw;
}

void PushWeakSharedObject(lua_State* L, std::weak_ptr<void> owner, void* raw, std::type_index type) {
    if (!raw || owner.expired()) {
        lua_pushnil(L);
        return;
    }
    ObjectHandle* h = NewHandle(L, type, true);
    h->owner = std::move(owner);
    h->raw = raw;
    h->isWeakShared = true;
}

// Plain-pointer handles are kept by address in a weak-valued table, so an object pushed again
// (the receiver of every call of a hook) reuses its handle while Lua still holds it: such a
// handle holds nothing but the address and the type, so a reused one is the handle a new push
// would make. Only the first type pushed at an address is kept; another type there gets fresh
// handles.
void PushRawObject(lua_State* L, void* obj, std::type_index type) {
    if (!obj) {
        lua_pushnil(L);
        return;
    }
    static const char cacheKey = 0;
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &cacheKey) != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_createtable(L, 0, 1);
        lua_pushliteral(L, "v");
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
        lua_pushvalue(L, -1);
        lua_rawsetp(L, LUA_REGISTRYINDEX, &cacheKey);
    }
    if (lua_rawgetp(L, -1, obj) == LUA_TUSERDATA) {
        const auto* cached = static_cast<const ObjectHandle*>(lua_touserdata(L, -1));
        if (cached->type == type) {
            lua_remove(L, -2);
            return;
        }
        lua_pop(L, 2);
        NewHandle(L, type, false)->raw = obj;
        return;
    }
    lua_pop(L, 1);
    NewHandle(L, type, false)->raw = obj;
    lua_pushvalue(L, -1);
    lua_rawsetp(L, -3, obj);
    lua_remove(L, -2);
}

ObjectHandle* ToHandle(lua_State* L, int idx) {
    void* p = lua_touserdata(L, idx);
    if (!p || !lua_getmetatable(L, idx)) return nullptr;
    const bool isHandle = lua_rawgeti(L, -1, 1) == LUA_TLIGHTUSERDATA && lua_touserdata(L, -1) == &HANDLE_MARKER;
    lua_pop(L, 2);
    return isHandle ? static_cast<ObjectHandle*>(p) : nullptr;
}

bool IsNullValue(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return true;
    ObjectHandle* h = ToHandle(L, idx);
    return h && h->Get() == nullptr;
}

int NativeIsNull(lua_State* L) {
    lua_pushboolean(L, IsNullValue(L, 1));
    return 1;
}

}  // namespace binding
