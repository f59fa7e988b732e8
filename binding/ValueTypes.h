#pragma once
// Value types in Lua: vectors, quaternions, colours, rectangles, bounds, planes, rays, ray-cast
// hits, rectangle offsets and layer masks travel as full userdata holding the C++ value itself
// (no C++ heap, no handle), one metatable per kind. The metatable's arithmetic, ==, tostring
// and component access (`v.x`, also `v[1]`) are plain lua_CFunctions; members registered with
// binding::ValueClass (lua/) are reached through the same __index.
//
// Conversions: Convert<T>::Get takes the kind's own userdata, a compatible kind (a Vector2 where
// a Vector3 is wanted gets z = 0, a Vector4 loses w, Color and Color32 convert into each other,
// Color and Vector4 too, a LayerMask takes an integer) and, for the vector and colour kinds, a table: `{1, 2, 3}` or
// `{x = 1, y = 2, z = 3}` (`{r, g, b, a}` for colours; missing components are 0, a missing
// alpha 1). Push always makes the value type. A value is a copy: writing `v.x` of a position a
// getter returned changes that copy only.
//
// The metatables exist per lua_State from the first push (or registration) on.
#include <new>
#include <string>

#include <lua.hpp>

#include "binding/Values.h"
#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"
#include "engine/math/Bounds.h"
#include "engine/math/LayerMask.h"
#include "engine/math/Plane.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Ray.h"
#include "engine/math/RectOffset.h"
#include "engine/render/Color32.h"

namespace binding {

enum class ValueKind : int {
    Vector2,
    Vector3,
    Vector4,
    Quaternion,
    Color,
    Color32,
    Rect,
    Bounds,
    Plane,
    Ray,
    Ray2D,
    RaycastHit,
    RectOffset,
    LayerMask,
    Count
};

template <class T>
struct ValueKindOf;
#define BINDING_VALUE_KIND_(T, K)                       \
    template <>                                         \
    struct ValueKindOf<T> {                             \
        static constexpr ValueKind kind = ValueKind::K; \
    };
BINDING_VALUE_KIND_(engine::Vector2, Vector2)
BINDING_VALUE_KIND_(engine::Vector3, Vector3)
BINDING_VALUE_KIND_(engine::Vector4, Vector4)
BINDING_VALUE_KIND_(engine::Quaternion, Quaternion)
BINDING_VALUE_KIND_(engine::Color, Color)
BINDING_VALUE_KIND_(engine::Color32, Color32)
BINDING_VALUE_KIND_(engine::Rect, Rect)
BINDING_VALUE_KIND_(engine::Bounds, Bounds)
BINDING_VALUE_KIND_(engine::Plane, Plane)
BINDING_VALUE_KIND_(engine::Ray, Ray)
BINDING_VALUE_KIND_(engine::Ray2D, Ray2D)
BINDING_VALUE_KIND_(engine::RaycastHit, RaycastHit)
BINDING_VALUE_KIND_(engine::RectOffset, RectOffset)
BINDING_VALUE_KIND_(engine::LayerMask, LayerMask)
#undef BINDING_VALUE_KIND_

// The Lua name of a kind ("Engine.Vector3").
const char* ValueKindName(ValueKind kind);
// Pushes a new value of the kind (its metatable set) and returns its storage, uninitialised.
void* NewValue(lua_State* L, ValueKind kind);
// The storage of the value at idx when it is of exactly this kind, else null.
void* ToValue(lua_State* L, int idx, ValueKind kind);
// Reads the value at idx into `out` as described above; false when it does not convert.
bool ReadValue(lua_State* L, int idx, ValueKind kind, void* out);
bool IsValue(lua_State* L, int idx, ValueKind kind);
// The text tostring gives for a value ("(1.00, 2.00, 3.00)").
std::string ValueToString(ValueKind kind, const void* value);
// Pushes the metatable of a kind (made on first use), or one of the tables its registered
// members live in: property getters and setters (functions of the value, and of the value and
// the new member value) and methods.
void PushValueMetatable(lua_State* L, ValueKind kind);
enum class ValueMembers { Getters, Setters, Methods };
void PushValueMembers(lua_State* L, ValueKind kind, ValueMembers which);

template <class T>
struct ConvertValue {
    static constexpr ValueKind kind = ValueKindOf<T>::kind;
    static void Push(lua_State* L, const T& v) { new (NewValue(L, kind)) T(v); }
    static bool Is(lua_State* L, int idx) { return IsValue(L, idx, kind); }
    static T Get(lua_State* L, int idx) {
        T out{};
        if (!ReadValue(L, idx, kind, &out)) ThrowConversion(L, idx, ValueKindName(kind));
        return out;
    }
};

template <>
struct Convert<engine::Vector2> : ConvertValue<engine::Vector2> {};
template <>
struct Convert<engine::Vector3> : ConvertValue<engine::Vector3> {};
template <>
struct Convert<engine::Vector4> : ConvertValue<engine::Vector4> {};
template <>
struct Convert<engine::Quaternion> : ConvertValue<engine::Quaternion> {};
template <>
struct Convert<engine::Color> : ConvertValue<engine::Color> {};
template <>
struct Convert<engine::Color32> : ConvertValue<engine::Color32> {};
template <>
struct Convert<engine::Rect> : ConvertValue<engine::Rect> {};
template <>
struct Convert<engine::Bounds> : ConvertValue<engine::Bounds> {};
template <>
struct Convert<engine::Plane> : ConvertValue<engine::Plane> {};
template <>
struct Convert<engine::Ray> : ConvertValue<engine::Ray> {};
template <>
struct Convert<engine::Ray2D> : ConvertValue<engine::Ray2D> {};
template <>
struct Convert<engine::RaycastHit> : ConvertValue<engine::RaycastHit> {};
template <>
struct Convert<engine::RectOffset> : ConvertValue<engine::RectOffset> {};
template <>
struct Convert<engine::LayerMask> : ConvertValue<engine::LayerMask> {};

// The value userdata itself, for members that change it in place (`v:Normalize()`,
// `bounds:Encapsulate(p)`): only the kind's own userdata converts.
template <class T>
struct ValueRef {
    T* p = nullptr;
    T& operator*() const { return *p; }
    T* operator->() const { return p; }
};

template <class T>
struct Convert<ValueRef<T>> {
    static constexpr ValueKind kind = ValueKindOf<T>::kind;
    static bool Is(lua_State* L, int idx) { return ToValue(L, idx, kind) != nullptr; }
    static ValueRef<T> Get(lua_State* L, int idx) {
        void* p = ToValue(L, idx, kind);
        if (!p) ThrowConversion(L, idx, ValueKindName(kind));
        return {static_cast<T*>(p)};
    }
};

}  // namespace binding
