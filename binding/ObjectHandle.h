#pragma once
// How C++ objects live in Lua: a full userdata holding one of these kinds of handle.
// - engine objects: a weak handle; the userdata reads as null (IsNull) once the object is gone;
// - shell objects held by shared_ptr: a shared handle that keeps the object alive;
// - shell objects held by shared_ptr but reached through a plain pointer (the receiver of a
//   hook): a weak link to their owner, found through enable_shared_from_this;
// - hookable objects (binding/Hookable.h) that no owner links to yet or ever (the receiver of a
//   constructor hook, an object with its own lifetime, an engine component being built): a weak
//   link to the object's liveness record;
// - other objects with their own lifetime (objects that outlast every script): a plain pointer
//   that the owner guarantees.
// Rule: every handle Lua holds either owns its object or reads as null once the object is gone;
// only an object whose lifetime outlasts every script gets a plain pointer.
// A handle records the most derived registered type of its object (the dynamic type when it is
// registered, else the static type it was pushed as), so a derived object pushed through a base
// pointer still offers the derived members. Handles of one type share a metatable whose __index
// reads that type's method cache first.
#include <memory>
#include <typeindex>

#include <lua.hpp>

#include "engine/core/Object.h"

namespace binding {

struct ObjectHandle {
    std::weak_ptr<engine::Object> weak;   // engine objects
    std::shared_ptr<void> strong;         // shell objects
    std::weak_ptr<void> owner;            // shell objects reached through a plain pointer
    std::weak_ptr<const void> life;       // hookable objects: their liveness record
    void* raw = nullptr;                  // the object's address (as engine::Object* for engine objects)
    std::type_index type = typeid(void);  // the C++ type `raw` points to; its members are offered
    bool isEngineObject = false;
    bool isWeakShared = false;  // `owner` decides whether the object is still there
    bool hasLife = false;       // `life` decides whether the object is still there

    // The object, or null when an engine object was destroyed or released.
    void* Get() const;
    // The object as a pointer to `to` (one of its registered bases, or its own type); null when
    // the object is gone or is no `to`. Not for engine objects (they cast with dynamic_cast).
    void* GetAs(std::type_index to) const {
        if (!isEngineObject && !isWeakShared && type == to) {  // the common cases, without a call
            if (!hasLife) return raw;
            return life.expired() ? nullptr : raw;
        }
        return GetAsBase(to);
    }
    // An engine object's owning link, or null when it is gone. A handle made while the object was
    // being built has no weak link yet; it takes the object's own once an owner holds it.
    std::shared_ptr<engine::Object> LockEngineObject() const;

private:
    void* GetAsBase(std::type_index to) const;
};

// Pushes a handle; a null object pushes nil.
void PushEngineObject(lua_State* L, engine::Object* obj, std::type_index type);
void PushSharedObject(lua_State* L, std::shared_ptr<void> obj, void* raw, std::type_index type);
void PushRawObject(lua_State* L, void* obj, std::type_index type);
// A shell object that a shared_ptr owns, reached through a plain pointer: the handle keeps a
// weak link to `owner` and reads as null once it expired.
void PushWeakSharedObject(lua_State* L, std::weak_ptr<void> owner, void* raw, std::type_index type);
// A hookable object linked through its liveness record: the handle reads as null once the record
// expired. An engine object (`engine` set) also reads as null once it is destroyed.
void PushLiveObject(lua_State* L, const std::shared_ptr<const void>& life, void* raw, std::type_index type,
                    engine::Object* engine = nullptr);

// Re-chooses the __index of every handle metatable (ClassRegistry.h); called when members or
// bases are added.
void RefreshHandleMetatables(lua_State* L);

// The handle at `idx`, or null when the value is no object handle.
ObjectHandle* ToHandle(lua_State* L, int idx);

// True for nil and for a handle whose object is gone; other values are not null.
bool IsNullValue(lua_State* L, int idx);

// native.IsNull, also offered as obj:IsNull() on every handle.
int NativeIsNull(lua_State* L);

}  // namespace binding
