#pragma once
// OwnedByLua<T>: an engine object that a script makes (a material, a clip) and that nothing else
// owns yet. Engine objects normally travel to Lua as weak handles, which would leave such an
// object dead on arrival; this result type makes the handle hold it too, so it lives while the
// script keeps the value (and as long as any owner it is handed to, such as a renderer).
#include <memory>
#include <typeinfo>

#include "binding/ObjectHandle.h"
#include "binding/Values.h"

template <class T>
struct OwnedByLua {
    std::shared_ptr<T> object;
};

template <class T>
struct binding::Convert<OwnedByLua<T>> {
    static void Push(lua_State* L, const OwnedByLua<T>& owned) {
        PushEngineObject(L, owned.object.get(), typeid(T));
        if (ObjectHandle* h = ToHandle(L, -1)) h->strong = owned.object;
    }
    static bool Is(lua_State* L, int idx) { return Convert<std::shared_ptr<T>>::Is(L, idx); }
    static OwnedByLua<T> Get(lua_State* L, int idx) { return {Convert<std::shared_ptr<T>>::Get(L, idx)}; }
};
