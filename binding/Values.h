#pragma once
// Conversion of C++ values to and from Lua. Convert<T>::Push puts a value on the stack;
// Convert<T>::Get reads the value at an index and throws binding::ConversionError when it has the
// wrong type (inside the binding layer only; trampolines and hook calls turn it into a Lua error
// or a LuaError for the caller). Convert<T>::Is tells whether the value would convert.
#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <lua.hpp>

#include "binding/LuaError.h"
#include "binding/ObjectHandle.h"
#include "binding/TypeTable.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace binding {

class ConversionError : public LuaError {
public:
    using LuaError::LuaError;
};

[[noreturn]] void ThrowConversion(lua_State* L, int idx, const char* expected);
// A number that the C++ type cannot hold: an error, never a silently wrapped value.
[[noreturn]] void ThrowRange(lua_State* L, int idx, long double min, long double max);

template <class T, class Enable = void>
struct Convert;

template <>
struct Convert<bool> {
    static void Push(lua_State* L, bool v) { lua_pushboolean(L, v); }
    static bool Is(lua_State* L, int idx) { return lua_isboolean(L, idx) || lua_isnoneornil(L, idx); }
    static bool Get(lua_State* L, int idx) { return lua_toboolean(L, idx) != 0; }
};

template <class T>
struct Convert<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Push(lua_State* L, T v) { lua_pushinteger(L, static_cast<lua_Integer>(v)); }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TNUMBER; }
    static T Get(lua_State* L, int idx) {
        constexpr long double lo = static_cast<long double>(std::numeric_limits<T>::min());
        constexpr long double hi = static_cast<long double>(std::numeric_limits<T>::max());
        int isInt = 0;
        lua_Integer v = lua_tointegerx(L, idx, &isInt);
        if (isInt) {
            if (static_cast<long double>(v) < lo || static_cast<long double>(v) > hi) ThrowRange(L, idx, lo, hi);
            return static_cast<T>(v);
        }
        if (lua_type(L, idx) == LUA_TNUMBER) {
            // A float with a fraction truncates towards zero, as a C# cast of a double would;
            // one whose whole part the type cannot hold (or NaN) is a range error.
            const long double f = static_cast<long double>(lua_tonumber(L, idx));
            if (!(f > lo - 1 && f < hi + 1)) ThrowRange(L, idx, lo, hi);
            return static_cast<T>(f);
        }
        ThrowConversion(L, idx, "integer");
    }
};

template <class T>
struct Convert<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TNUMBER; }
    static T Get(lua_State* L, int idx) {
        int ok = 0;
        lua_Number v = lua_tonumberx(L, idx, &ok);
        if (!ok || lua_type(L, idx) != LUA_TNUMBER) ThrowConversion(L, idx, "number");
        return static_cast<T>(v);
    }
};

template <class T>
struct Convert<T, std::enable_if_t<std::is_enum_v<T>>> {
    static void Push(lua_State* L, T v) { lua_pushinteger(L, static_cast<lua_Integer>(v)); }
    static bool Is(lua_State* L, int idx) { return lua_isinteger(L, idx); }
    static T Get(lua_State* L, int idx) { return static_cast<T>(Convert<std::underlying_type_t<T>>::Get(L, idx)); }
};

template <>
struct Convert<std::string> {
    static void Push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
    static std::string Get(lua_State* L, int idx) {
        if (lua_type(L, idx) != LUA_TSTRING) ThrowConversion(L, idx, "string");
        size_t len = 0;
        const char* s = lua_tolstring(L, idx, &len);
        return std::string(s, len);
    }
};

template <>
struct Convert<std::string_view> {
    static void Push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
};

template <>
struct Convert<const char*> {
    static void Push(lua_State* L, const char* v) {
        if (v) lua_pushstring(L, v);
        else lua_pushnil(L);
    }
};

template <std::size_t N>
struct Convert<char[N]> {
    static void Push(lua_State* L, const char* v) { lua_pushstring(L, v); }
};

// Byte arrays travel as Lua strings.
template <>
struct Convert<std::vector<std::uint8_t>> {
    static void Push(lua_State* L, const std::vector<std::uint8_t>& v) {
        lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
    static std::vector<std::uint8_t> Get(lua_State* L, int idx) {
        if (lua_type(L, idx) != LUA_TSTRING) ThrowConversion(L, idx, "byte string");
        size_t len = 0;
        const char* s = lua_tolstring(L, idx, &len);
        return std::vector<std::uint8_t>(s, s + len);
    }
};

template <>
struct Convert<std::nullptr_t> {
    static void Push(lua_State* L, std::nullptr_t) { lua_pushnil(L); }
};

// Optional values: nil is none.
template <class T>
struct Convert<std::optional<T>> {
    static void Push(lua_State* L, const std::optional<T>& v) {
        if (v) Convert<T>::Push(L, *v);
        else lua_pushnil(L);
    }
    static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx) || Convert<T>::Is(L, idx); }
    static std::optional<T> Get(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return std::nullopt;
        return Convert<T>::Get(L, idx);
    }
};

// Lists: Lua sequences (1..n).
template <class T>
struct Convert<std::vector<T>, std::enable_if_t<!std::is_same_v<T, std::uint8_t>>> {
    static void Push(lua_State* L, const std::vector<T>& v) {
        lua_createtable(L, static_cast<int>(v.size()), 0);
        for (std::size_t i = 0; i < v.size(); ++i) {
            Convert<T>::Push(L, v[i]);
            lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
        }
    }
    static bool Is(lua_State* L, int idx) { return lua_istable(L, idx); }
    static std::vector<T> Get(lua_State* L, int idx) {
        if (!lua_istable(L, idx)) ThrowConversion(L, idx, "table");
        idx = lua_absindex(L, idx);
        std::vector<T> out;
        const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, idx));
        out.reserve(static_cast<std::size_t>(n));
        for (lua_Integer i = 1; i <= n; ++i) {
            lua_rawgeti(L, idx, i);
            try {
                out.push_back(Convert<T>::Get(L, -1));
            } catch (...) {
                lua_pop(L, 1);
                throw;
            }
            lua_pop(L, 1);
        }
        return out;
    }
};

template <class Map>
struct ConvertMap {
    using K = typename Map::key_type;
    using V = typename Map::mapped_type;
    static void Push(lua_State* L, const Map& m) {
        lua_createtable(L, 0, static_cast<int>(m.size()));
        for (const auto& [k, v] : m) {
            Convert<K>::Push(L, k);
            Convert<V>::Push(L, v);
            lua_rawset(L, -3);
        }
    }
    static bool Is(lua_State* L, int idx) { return lua_istable(L, idx); }
    static Map Get(lua_State* L, int idx) {
        if (!lua_istable(L, idx)) ThrowConversion(L, idx, "table");
        idx = lua_absindex(L, idx);
        Map out;
        lua_pushnil(L);
        while (lua_next(L, idx) != 0) {
            // Pairs whose key or value do not convert are skipped, as a typed dictionary would.
            if (Convert<K>::Is(L, -2) && Convert<V>::Is(L, -1)) {
                out.emplace(Convert<K>::Get(L, -2), Convert<V>::Get(L, -1));
            }
            lua_pop(L, 1);
        }
        return out;
    }
};

template <class K, class V>
struct Convert<std::map<K, V>> : ConvertMap<std::map<K, V>> {};
template <class K, class V>
struct Convert<std::unordered_map<K, V>> : ConvertMap<std::unordered_map<K, V>> {};

// Engine objects travel as weak handles.
template <class T>
struct Convert<engine::Ref<T>> {
    static void Push(lua_State* L, const engine::Ref<T>& r) { PushEngineObject(L, r.Get(), typeid(T)); }
    static bool Is(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return true;
        ObjectHandle* h = ToHandle(L, idx);
        return h && h->isEngineObject;
    }
    static engine::Ref<T> Get(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return {};
        ObjectHandle* h = ToHandle(L, idx);
        if (!h || !h->isEngineObject) ThrowConversion(L, idx, "engine object");
        auto obj = h->weak.lock();
        if (!obj || obj->IsDestroyed()) return {};
        auto typed = std::dynamic_pointer_cast<T>(obj);
        if (!typed) ThrowConversion(L, idx, TypeTable::DisplayName(typeid(T)).c_str());
        return engine::Ref<T>(typed);
    }
};

namespace detail {

// The address and type a handle records for a non-engine object: the most derived type when it
// is registered (so its members are offered), else the static type.
template <class U>
std::pair<void*, std::type_index> HandleTarget(U* p) {
    if constexpr (std::is_polymorphic_v<U>) {
        std::type_index dynamic = typeid(*p);
        if (dynamic != typeid(U) && TypeTable::IsDeclared(dynamic)) return {dynamic_cast<void*>(p), dynamic};
    }
    return {static_cast<void*>(p), typeid(U)};
}

// Whether the handle at idx holds (or held) a U.
template <class U>
bool HandleIs(lua_State* L, int idx) {
    ObjectHandle* h = ToHandle(L, idx);
    if (!h) return false;
    if constexpr (std::is_base_of_v<engine::Object, U>) {
        if (!h->isEngineObject) return false;
        void* p = h->Get();
        return !p || dynamic_cast<U*>(static_cast<engine::Object*>(p)) != nullptr;
    } else {
        return !h->isEngineObject && TypeTable::CanCast(h->type, typeid(U));
    }
}

}  // namespace detail

// Shell objects held by shared_ptr travel as shared handles.
template <class T>
struct Convert<std::shared_ptr<T>> {
    using U = std::remove_const_t<T>;
    static void Push(lua_State* L, const std::shared_ptr<T>& p) {
        if constexpr (std::is_base_of_v<engine::Object, U>) {
            PushEngineObject(L, const_cast<U*>(p.get()), typeid(U));
        } else {
            if (!p) {
                lua_pushnil(L);
                return;
            }
            auto [raw, type] = detail::HandleTarget(const_cast<U*>(p.get()));
            PushSharedObject(L, std::const_pointer_cast<U>(p), raw, type);
        }
    }
    static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx) || detail::HandleIs<U>(L, idx); }
    static std::shared_ptr<T> Get(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return nullptr;
        ObjectHandle* h = ToHandle(L, idx);
        if (!h) ThrowConversion(L, idx, TypeTable::DisplayName(typeid(U)).c_str());
        if constexpr (std::is_base_of_v<engine::Object, U>) {
            auto obj = h->weak.lock();
            if (!obj || obj->IsDestroyed()) return nullptr;
            auto typed = std::dynamic_pointer_cast<U>(obj);
            if (!typed) ThrowConversion(L, idx, TypeTable::DisplayName(typeid(U)).c_str());
            return typed;
        } else {
            if (h->isEngineObject) ThrowConversion(L, idx, TypeTable::DisplayName(typeid(U)).c_str());
            void* p = h->GetAs(typeid(U));
            if (!p) ThrowConversion(L, idx, TypeTable::DisplayName(typeid(U)).c_str());
            // A plain-pointer handle has no owner to share: the object is lent, not given.
            if (h->isWeakShared) {
                auto owner = h->owner.lock();
                if (!owner) return nullptr;
                return std::shared_ptr<T>(owner, static_cast<U*>(p));
            }
            if (!h->strong)
                throw ConversionError("a shared " + TypeTable::DisplayName(typeid(U)) +
                                      " expected, got a borrowed object");
            return std::shared_ptr<T>(h->strong, static_cast<U*>(p));
        }
    }
};

// Plain pointers: the receiver of a hooked operation, singletons, objects with their own owner.
template <class T>
struct Convert<T*, std::enable_if_t<std::is_class_v<T>>> {
    using U = std::remove_const_t<T>;
    static void Push(lua_State* L, T* p) {
        if constexpr (std::is_base_of_v<engine::Object, U>) {
            PushEngineObject(L, const_cast<U*>(p), typeid(U));
        } else {
            if (!p) {
                lua_pushnil(L);
                return;
            }
            auto [raw, type] = detail::HandleTarget(const_cast<U*>(p));
            // An object a shared_ptr owns is linked weakly, so a kept receiver reads as null
            // once the object is gone instead of pointing at freed memory.
            if constexpr (requires { const_cast<U*>(p)->weak_from_this(); }) {
                if (auto owner = const_cast<U*>(p)->weak_from_this().lock()) {
                    PushWeakSharedObject(L, std::weak_ptr<void>(owner), raw, type);
                    return;
                }
            }
            PushRawObject(L, raw, type);
        }
    }
    static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx) || detail::HandleIs<U>(L, idx); }
    // Null for nil and for an object that is gone.
    static T* Get(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return nullptr;
        ObjectHandle* h = ToHandle(L, idx);
        if (!h) ThrowConversion(L, idx, TypeTable::DisplayName(typeid(U)).c_str());
        void* p = h->Get();
        if (!p) return nullptr;
        if constexpr (std::is_base_of_v<engine::Object, U>) {
            if (!h->isEngineObject) ThrowConversion(L, idx, TypeTable::DisplayName(typeid(U)).c_str());
            // A handle records a type its object is: when it is U, no cast needs checking.
            if (h->type == typeid(U)) return static_cast<U*>(static_cast<engine::Object*>(p));
            auto* typed = dynamic_cast<U*>(static_cast<engine::Object*>(p));
            if (!typed) ThrowConversion(L, idx, TypeTable::DisplayName(typeid(U)).c_str());
            return typed;
        } else {
            if (h->isEngineObject) ThrowConversion(L, idx, TypeTable::DisplayName(typeid(U)).c_str());
            void* cast = h->GetAs(typeid(U));
            if (!cast) ThrowConversion(L, idx, TypeTable::DisplayName(typeid(U)).c_str());
            return static_cast<U*>(cast);
        }
    }
};

// Fixed-size arrays: Lua sequences of exactly N values.
template <class T, std::size_t N>
struct Convert<std::array<T, N>> {
    static void Push(lua_State* L, const std::array<T, N>& v) {
        lua_createtable(L, static_cast<int>(N), 0);
        for (std::size_t i = 0; i < N; ++i) {
            Convert<T>::Push(L, v[i]);
            lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
        }
    }
    static bool Is(lua_State* L, int idx) { return lua_istable(L, idx) && lua_rawlen(L, idx) == N; }
    static std::array<T, N> Get(lua_State* L, int idx) {
        if (!lua_istable(L, idx)) ThrowConversion(L, idx, "table");
        if (lua_rawlen(L, idx) != N) throw ConversionError("a list of " + std::to_string(N) + " values expected");
        idx = lua_absindex(L, idx);
        std::array<T, N> out{};
        for (std::size_t i = 0; i < N; ++i) {
            lua_rawgeti(L, idx, static_cast<lua_Integer>(i + 1));
            try {
                out[i] = Convert<T>::Get(L, -1);
            } catch (...) {
                lua_pop(L, 1);
                throw;
            }
            lua_pop(L, 1);
        }
        return out;
    }
};

// Whether a C++ type converts as a value (a Convert<T> with Get exists); other class types
// travel as object handles.
template <class T>
concept HasConvert = requires {
    &Convert<T>::Get;
};

template <class T>
void Push(lua_State* L, T&& v) {
    Convert<std::remove_cv_t<std::remove_reference_t<T>>>::Push(L, std::forward<T>(v));
}

template <class T>
T Get(lua_State* L, int idx) {
    return Convert<std::remove_cv_t<std::remove_reference_t<T>>>::Get(L, idx);
}

}  // namespace binding

// The value types (vectors, colours, ...) convert as values too.
#include "binding/ValueTypes.h"
