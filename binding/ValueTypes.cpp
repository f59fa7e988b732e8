/*
 * Gives Lua the engine's small value types as userdata holding the C++ struct itself, so a
 * component is read or written directly at its offset. A table built once describes each kind's
 * size, components and defaults; the metamethods and the table reader work from it. Each Lua state
 * builds a kind's metatable on first use and keeps it in the registry, and ToValue and Own
 * recognise a value by that very metatable. Operators accept values, convertible kinds or
 * component tables and push a new value. A new kind needs entries in MakeKinds, EqFor and Format,
 * and in ArithmeticFor if it has operators.
 */
#include "binding/ValueTypes.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace binding {

// ---- the kinds ------------------------------------------------------------------------------
// Each kind names the components scripts reach directly (`v.x`, `c.a`, `plane.distance`); its
// other members (vectors inside bounds and rays, computed values) are registered members.

namespace {

// How a component is stored in its struct. PushField, StoreField and SetDefaults each switch over
// this, so a new type needs a case in all three.
enum class FieldType : unsigned char { Float, Int, Byte };

// Where one component lives in the struct. `len` is kept so that a key lookup can reject names of
// another length before comparing bytes.
struct Field {
    const char* name = nullptr;
    std::size_t len = 0;
    std::size_t offset = 0;
    FieldType type = FieldType::Float;
};

// The order of `fields` is also the order of positional tables and of v[1], v[2], and so on. The
// arrays hold four components at most, and only the first fieldCount are in use.
struct KindInfo {
    const char* name = "";
    std::size_t size = 0;
    std::array<Field, 4> fields{};
    int fieldCount = 0;
    bool tableForm = false;  // converts from a table of its components
    int minPositional = 0;   // components a positional table must give at least
    std::array<float, 4> defaults{};
};

Field F(const char* name, std::size_t offset, FieldType type = FieldType::Float) {
    return {name, std::strlen(name), offset, type};
}

template <class T>
KindInfo Kind(const char* name, std::initializer_list<Field> fields, bool tableForm,
              std::array<float, 4> defaults = {}) {
    KindInfo k;
    k.name = name;
    k.size = sizeof(T);
    for (const Field& f : fields) k.fields[static_cast<std::size_t>(k.fieldCount++)] = f;
    k.tableForm = tableForm;
    // Every component is required unless the caller lowers this afterwards, as MakeKinds does for
    // the colours.
    k.minPositional = k.fieldCount;
    k.defaults = defaults;
    return k;
}

using namespace engine;

// Entries are placed by enum value, so the order of the kinds here is free; a kind left out would
// keep an empty name and size 0.
std::array<KindInfo, static_cast<std::size_t>(ValueKind::Count)> MakeKinds() {
    std::array<KindInfo, static_cast<std::size_t>(ValueKind::Count)> k;
    auto at = [&k](ValueKind kind) -> KindInfo& { return k[static_cast<std::size_t>(kind)]; };
    at(ValueKind::Vector2) =
        Kind<Vector2>("Engine.Vector2", {F("x", offsetof(Vector2, x)), F("y", offsetof(Vector2, y))}, true);
    at(ValueKind::Vector3) =
        Kind<Vector3>("Engine.Vector3",
                      {F("x", offsetof(Vector3, x)), F("y", offsetof(Vector3, y)), F("z", offsetof(Vector3, z))}, true);
    at(ValueKind::Vector4) = Kind<Vector4>("Engine.Vector4",
                                           {F("x", offsetof(Vector4, x)), F("y", offsetof(Vector4, y)),
                                            F("z", offsetof(Vector4, z)), F("w", offsetof(Vector4, w))},
                                           true);
    // A missing w is 1, so an empty table reads as (0, 0, 0, 1), the identity rotation.
    at(ValueKind::Quaternion) = Kind<Quaternion>("Engine.Quaternion",
                                                 {F("x", offsetof(Quaternion, x)), F("y", offsetof(Quaternion, y)),
                                                  F("z", offsetof(Quaternion, z)), F("w", offsetof(Quaternion, w))},
                                                 true, {0, 0, 0, 1});
    at(ValueKind::Color) = Kind<Color>("Engine.Color",
                                       {F("r", offsetof(Color, r)), F("g", offsetof(Color, g)),
                                        F("b", offsetof(Color, b)), F("a", offsetof(Color, a))},
                                       true, {0, 0, 0, 1});
    at(ValueKind::Color32) =
        Kind<Color32>("Engine.Color32",
                      {F("r", offsetof(Color32, r), FieldType::Byte), F("g", offsetof(Color32, g), FieldType::Byte),
                       F("b", offsetof(Color32, b), FieldType::Byte), F("a", offsetof(Color32, a), FieldType::Byte)},
                      true, {0, 0, 0, 255});
    // Must follow the assignments above, which set it to 4. A table of three numbers then takes
    // its alpha from the defaults: 1 for Color, 255 for Color32.
    at(ValueKind::Color).minPositional = 3;
    at(ValueKind::Color32).minPositional = 3;
    at(ValueKind::Rect) = Kind<Rect>("Engine.Rect",
                                     {F("x", offsetof(Rect, x)), F("y", offsetof(Rect, y)),
                                      F("width", offsetof(Rect, width)), F("height", offsetof(Rect, height))},
                                     true);
    // With no components listed, b[1] is nil and only registered members can be reached.
    at(ValueKind::Bounds) = Kind<Bounds>("Engine.Bounds", {}, false);
    at(ValueKind::Plane) = Kind<Plane>("Engine.Plane", {F("distance", offsetof(Plane, distance))}, false);
    at(ValueKind::Ray) = Kind<Ray>("Engine.Ray", {}, false);
    at(ValueKind::Ray2D) = Kind<Ray2D>("Engine.Ray2D", {}, false);
    at(ValueKind::RaycastHit) =
        Kind<RaycastHit>("Engine.RaycastHit", {F("distance", offsetof(RaycastHit, distance))}, false);
    at(ValueKind::RectOffset) = Kind<RectOffset>(
        "Engine.RectOffset",
        {F("left", offsetof(RectOffset, left), FieldType::Int), F("right", offsetof(RectOffset, right), FieldType::Int),
         F("top", offsetof(RectOffset, top), FieldType::Int),
         F("bottom", offsetof(RectOffset, bottom), FieldType::Int)},
        true);
    // No table form: a mask is read from a plain integer instead, in ReadValue.
    at(ValueKind::LayerMask) =
        Kind<LayerMask>("Engine.LayerMask", {F("value", offsetof(LayerMask, value), FieldType::Int)}, false);
    return k;
}

const KindInfo& Info(ValueKind kind) {
    // Built on the first call, which C++ makes thread-safe for a local static, and constant
    // afterwards, so callers may hold on to the reference.
    static const auto kinds = MakeKinds();
    return kinds[static_cast<std::size_t>(kind)];
}

// One registry key per kind's metatable.
std::array<char, static_cast<std::size_t>(ValueKind::Count)> metaKeys;
// Only the address matters, not the content. It is the same for all Lua states, but each state's
// registry holds its own metatable under it.
const void* MetaKey(ValueKind kind) { return &metaKeys[static_cast<std::size_t>(kind)]; }

void PushField(lua_State* L, const void* self, const Field& f) {
    const char* p = static_cast<const char*>(self) + f.offset;
    switch (f.type) {
        // Floats become Lua floats while the other two become integers, so a Color32 component
        // prints as 255 and not 255.0.
        case FieldType::Float: lua_pushnumber(L, *reinterpret_cast<const float*>(p)); break;
        case FieldType::Int: lua_pushinteger(L, *reinterpret_cast<const int*>(p)); break;
        case FieldType::Byte: lua_pushinteger(L, *reinterpret_cast<const unsigned char*>(p)); break;
    }
}

// Stores the number at idx into a field; false when it is no number.
bool StoreField(lua_State* L, int idx, void* self, const Field& f) {
    int ok = 0;
    // lua_tonumberx also takes a numeric string, so v.x = "3" stores 3.
    const lua_Number v = lua_tonumberx(L, idx, &ok);
    if (!ok) return false;
    char* p = static_cast<char*>(self) + f.offset;
    switch (f.type) {
        case FieldType::Float: *reinterpret_cast<float*>(p) = static_cast<float>(v); break;
        // The fraction is cut toward zero: 2.9 gives 2 and -2.9 gives -2.
        case FieldType::Int: *reinterpret_cast<int*>(p) = static_cast<int>(v); break;
        // Clamped before the cast, so 300 gives 255 and -5 gives 0; 12.7 is cut to 12.
        case FieldType::Byte:
            *reinterpret_cast<unsigned char*>(p) = static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
            break;
    }
    return true;
}

// ReadTable runs this before reading, so a component the table leaves out needs no further care.
void SetDefaults(const KindInfo& info, void* out) {
    for (int i = 0; i < info.fieldCount; ++i) {
        char* p = static_cast<char*>(out) + info.fields[static_cast<std::size_t>(i)].offset;
        const float d = info.defaults[static_cast<std::size_t>(i)];
        switch (info.fields[static_cast<std::size_t>(i)].type) {
            case FieldType::Float: *reinterpret_cast<float*>(p) = d; break;
            case FieldType::Int: *reinterpret_cast<int*>(p) = static_cast<int>(d); break;
            case FieldType::Byte: *reinterpret_cast<unsigned char*>(p) = static_cast<unsigned char>(d); break;
        }
    }
}

// A table of components: by position ({1, 2, 3}: every component, a colour's alpha may be left
// out) or by name ({x = 1, ...}: those left out are 0, a missing alpha 1).
bool ReadTable(lua_State* L, int idx, const KindInfo& info, void* out) {
    // Made absolute because the loop pushes values, which would shift a negative index.
    idx = lua_absindex(L, idx);
    const auto length = static_cast<int>(lua_rawlen(L, idx));
    // Length 0 means named components, or an empty table, which yields the defaults. A Vector3
    // takes exactly three positions, so {1, 2} and {1, 2, 3, 4} are refused, while a colour takes
    // three or four.
    if (length != 0 && (length < info.minPositional || length > info.fieldCount)) return false;
    SetDefaults(info, out);
    for (int i = 0; i < info.fieldCount; ++i) {
        const Field& f = info.fields[static_cast<std::size_t>(i)];
        if (lua_rawgeti(L, idx, i + 1) == LUA_TNIL) {
            lua_pop(L, 1);
            // A missing position falls back to the name, so a colour can be written {1, 0, 0, a =
            // 0.5}. lua_getfield honours an __index metamethod, unlike the raw read before it.
            lua_getfield(L, idx, f.name);
        }
        // nil keeps the default. A value that is no number rejects the whole table, and `out` may
        // be partly written by then.
        const bool ok = lua_isnil(L, -1) || StoreField(L, -1, out, f);
        lua_pop(L, 1);
        if (!ok) return false;
    }
    return true;
}

// The kind of a value userdata, or Count for anything else.
ValueKind KindAt(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TUSERDATA || !lua_getmetatable(L, idx)) return ValueKind::Count;
    // BuildMetatable stores this field. Where a metatable has none, the nil leaves isInt at 0 and
    // the answer is Count.
    lua_getfield(L, -1, "__kind");
    int isInt = 0;
    const lua_Integer k = lua_tointegerx(L, -1, &isInt);
    lua_pop(L, 2);
    if (!isInt || k < 0 || k >= static_cast<lua_Integer>(ValueKind::Count)) return ValueKind::Count;
    return static_cast<ValueKind>(k);
}

// The conversions between kinds that a game engine's scripting API makes implicitly.
bool ConvertKind(ValueKind from, const void* src, ValueKind to, void* out) {
    using K = ValueKind;
    // Vectors convert by way of a Vector4, widened with zeros and then cut to the target: Vector2
    // (1, 2) becomes Vector3 (1, 2, 0), and Vector4 (1, 2, 3, 4) becomes Vector2 (1, 2). For other
    // source kinds this answers false and the colour cases below decide.
    auto asV4 = [](ValueKind k, const void* s, Vector4& v) {
        switch (k) {
            case K::Vector2:
                v = {static_cast<const Vector2*>(s)->x, static_cast<const Vector2*>(s)->y, 0, 0};
                return true;
            case K::Vector3: {
                const auto* p = static_cast<const Vector3*>(s);
                v = {p->x, p->y, p->z, 0};
                return true;
            }
            case K::Vector4: v = *static_cast<const Vector4*>(s); return true;
            default: return false;
        }
    };
    Vector4 v;
    if (asV4(from, src, v)) {
        switch (to) {
            case K::Vector2: *static_cast<Vector2*>(out) = {v.x, v.y}; return true;
            case K::Vector3: *static_cast<Vector3*>(out) = {v.x, v.y, v.z}; return true;
            case K::Vector4: *static_cast<Vector4*>(out) = v; return true;
            case K::Color:
                // Only a Vector4 brings its own alpha; a shorter vector, widened with zeros, would
                // give a colour with alpha 0.
                if (from != K::Vector4) return false;
                *static_cast<Color*>(out) = {v.x, v.y, v.z, v.w};
                return true;
            default: return false;
        }
    }
    if (from == K::Color && to == K::Color32) {
        *static_cast<Color32*>(out) = Color32::FromColor(*static_cast<const Color*>(src));
        return true;
    }
    if (from == K::Color32 && to == K::Color) {
        *static_cast<Color*>(out) = static_cast<const Color32*>(src)->ToColor();
        return true;
    }
    if (from == K::Color && to == K::Vector4) {
        const auto* c = static_cast<const Color*>(src);
        *static_cast<Vector4*>(out) = {c->r, c->g, c->b, c->a};
        return true;
    }
    // Having the same components is not enough: a Quaternion and a Vector4 do not convert into
    // each other.
    return false;
}

}  // namespace

const char* ValueKindName(ValueKind kind) { return Info(kind).name; }

void* NewValue(lua_State* L, ValueKind kind) {
    // The memory is not initialised, so the caller must write a whole value into it. The metatable
    // has no __gc, hence no destructor runs, and a type stored this way must not need one.
    void* p = lua_newuserdatauv(L, Info(kind).size, 0);
    PushValueMetatable(L, kind);
    lua_setmetatable(L, -2);
    return p;
}

void* ToValue(lua_State* L, int idx, ValueKind kind) {
    if (lua_type(L, idx) != LUA_TUSERDATA || !lua_getmetatable(L, idx)) return nullptr;
    // When this state has not built the kind's metatable yet, the registry gives nil, which equals
    // no metatable, and the answer is null.
    lua_rawgetp(L, LUA_REGISTRYINDEX, MetaKey(kind));
    const bool same = lua_rawequal(L, -1, -2);
    lua_pop(L, 2);
    // The pops come first, so a negative idx points at the same value again.
    return same ? lua_touserdata(L, idx) : nullptr;
}

// Tries the exact kind, then a table, then an integer for a layer mask, and last a conversion from
// another kind. On true `out` is filled; on false it may hold part of a rejected table.
bool ReadValue(lua_State* L, int idx, ValueKind kind, void* out) {
    const KindInfo& info = Info(kind);
    if (void* p = ToValue(L, idx, kind)) {
        // A copy of the bytes, so later changes to `out` do not reach the Lua value.
        std::memcpy(out, p, info.size);
        return true;
    }
    if (lua_istable(L, idx)) return info.tableForm && ReadTable(L, idx, info, out);
    // A layer mask and its number convert into each other.
    if (kind == ValueKind::LayerMask && lua_isinteger(L, idx)) {
        static_cast<LayerMask*>(out)->value = static_cast<int>(lua_tointeger(L, idx));
        return true;
    }
    const ValueKind from = KindAt(L, idx);
    return from != ValueKind::Count && ConvertKind(from, lua_touserdata(L, idx), kind, out);
}

bool IsValue(lua_State* L, int idx, ValueKind kind) {
    if (ToValue(L, idx, kind)) return true;
    // Any table passes for a kind with a table form, without a look at its contents, so ReadValue
    // can still refuse it afterwards.
    if (lua_istable(L, idx)) return Info(kind).tableForm;
    if (kind == ValueKind::LayerMask && lua_isinteger(L, idx)) return true;
    const ValueKind from = KindAt(L, idx);
    if (from == ValueKind::Count) return false;
    alignas(16) unsigned char scratch[64];
    // Runs the real conversion and drops the result, so this check and ReadValue cannot disagree
    // on which kinds convert. The buffer must hold the largest target of ConvertKind, at present a
    // struct of four floats.
    return ConvertKind(from, lua_touserdata(L, idx), kind, scratch);
}

// ---- the metatables -------------------------------------------------------------------------

namespace {

// Upvalues of the metamethods: 1 the kind's metatable, 2 the kind, 3 the getter table, 4 the
// method table (4 the setter table for __newindex).
ValueKind UpKind(lua_State* L) { return static_cast<ValueKind>(lua_tointeger(L, lua_upvalueindex(2))); }

// The value at idx when it is of the metamethod's own kind (the common case: one metatable
// comparison); null otherwise.
void* Own(lua_State* L, int idx) {
    void* p = lua_touserdata(L, idx);
    // lua_touserdata also answers for light userdata, which holds no value of ours, hence the test
    // of the type.
    if (!p || lua_type(L, idx) != LUA_TUSERDATA || !lua_getmetatable(L, idx)) return nullptr;
    // The metatable comes from the closure itself, which saves the registry read that ToValue
    // makes.
    const bool same = lua_rawequal(L, -1, lua_upvalueindex(1));
    lua_pop(L, 1);
    return same ? p : nullptr;
}

template <class T>
bool Read(lua_State* L, int idx, T& out) {
    // The common case is a plain copy. Tables and other kinds take the longer way through
    // ReadValue, which is how v + {1, 2, 3} works.
    if (const void* p = Own(L, idx)) {
        std::memcpy(static_cast<void*>(&out), p, sizeof(T));
        return true;
    }
    return ReadValue(L, idx, ValueKindOf<T>::kind, &out);
}

// Pushes a new value of the metamethod's own kind.
template <class T>
int Result(lua_State* L, const T& v) {
    // The metatable is upvalue 1, so T must be the kind whose metamethod is running. QuaternionMul
    // therefore pushes its rotated Vector3 through Convert instead.
    void* p = lua_newuserdatauv(L, sizeof(T), 0);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_setmetatable(L, -2);
    new (p) T(v);
    return 1;
}

// The type of an operand as an error names it: a value's kind, or the Lua type.
const char* OperandType(lua_State* L, int idx) {
    if (lua_type(L, idx) == LUA_TUSERDATA && luaL_getmetafield(L, idx, "__name") == LUA_TSTRING) {
        const char* name = lua_tostring(L, -1);
        lua_pop(L, 1);  // the metatable keeps the string alive
        return name;
    }
    return luaL_typename(L, idx);
}

int BadOperands(lua_State* L, const char* op) {
    // Reads like "Engine.Vector3: cannot apply '+' to Engine.Vector3 and number". luaL_error does
    // not return, so callers need no cleanup path after it.
    return luaL_error(L, "%s: cannot apply '%s' to %s and %s", Info(UpKind(L)).name, op, OperandType(L, 1),
                      OperandType(L, 2));
}

// Looks a name up among the components, then the getters, then the methods. A component thus hides
// a registered member of the same name, a getter hides a method, and an unknown name yields nil.
int Index(lua_State* L) {
    const KindInfo& info = Info(UpKind(L));
    const void* self = Own(L, 1);
    if (!self) return 0;
    const int keyType = lua_type(L, 2);
    if (keyType == LUA_TSTRING) {
        std::size_t len = 0;
        const char* key = lua_tolstring(L, 2, &len);
        for (int i = 0; i < info.fieldCount; ++i) {
            const Field& f = info.fields[static_cast<std::size_t>(i)];
            if (f.len == len && std::memcmp(f.name, key, len) == 0) {
                PushField(L, self, f);
                return 1;
            }
        }
        lua_pushvalue(L, 2);
        if (lua_rawget(L, lua_upvalueindex(3)) != LUA_TNIL) {
            // A getter is called at once and its result is the answer, while a method is returned
            // for the script to call.
            lua_pushvalue(L, 1);
            lua_call(L, 1, 1);
            return 1;
        }
        lua_pop(L, 1);
        lua_pushvalue(L, 2);
        lua_rawget(L, lua_upvalueindex(4));
        return 1;
    }
    // v[1], v[2], ...: the components in order, as the table form has them.
    if (keyType == LUA_TNUMBER) {
        int isInt = 0;
        const lua_Integer i = lua_tointegerx(L, 2, &isInt);
        // Counted from 1 as in Lua tables. An index past the last component yields nil, which is
        // what ends an ipairs loop.
        if (isInt && i >= 1 && i <= info.fieldCount) {
            PushField(L, self, info.fields[static_cast<std::size_t>(i - 1)]);
            return 1;
        }
    }
    return 0;
}

// Components are written directly and other names go to their setter. A name with a getter but no
// setter is reported as read-only; anything else, a method's name included, gets the last error.
int NewIndex(lua_State* L) {
    const KindInfo& info = Info(UpKind(L));
    void* self = Own(L, 1);
    if (!self) return 0;
    int slot = -1;
    if (lua_type(L, 2) == LUA_TSTRING) {
        std::size_t len = 0;
        const char* key = lua_tolstring(L, 2, &len);
        for (int i = 0; i < info.fieldCount && slot < 0; ++i) {
            const Field& f = info.fields[static_cast<std::size_t>(i)];
            if (f.len == len && std::memcmp(f.name, key, len) == 0) slot = i;
        }
    } else if (lua_isinteger(L, 2)) {
        const lua_Integer i = lua_tointeger(L, 2);
        if (i >= 1 && i <= info.fieldCount) slot = static_cast<int>(i - 1);
    }
    if (slot >= 0) {
        // Assigning true to v.x reports "Engine.Vector3.x: number expected, got boolean"; the
        // component keeps its old value.
        if (!StoreField(L, 3, self, info.fields[static_cast<std::size_t>(slot)]))
            return luaL_error(L, "%s.%s: number expected, got %s", info.name, lua_tostring(L, 2), luaL_typename(L, 3));
        return 0;
    }
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(4)) != LUA_TNIL) {
        // The setter gets the script's own userdata, so a change made in place through it is seen
        // by the script.
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 3);
        lua_call(L, 2, 0);
        return 0;
    }
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(3)) != LUA_TNIL)
        return luaL_error(L, "%s.%s is read-only", info.name, lua_tostring(L, 2));
    return luaL_error(L, "cannot set member '%s' of %s", luaL_tolstring(L, 2, nullptr), info.name);
}

// Arithmetic of the vector and colour kinds.
template <class T>
int Add(lua_State* L) {
    // Lua asks the left operand for a metamethod first, so the left one sets the kind of the
    // result: Vector2 (1, 2) + Vector3 (1, 1, 1) gives the Vector2 (2, 3). With a plain table on
    // the left, the right operand's kind is used.
    T a, b;
    if (Read(L, 1, a) && Read(L, 2, b)) return Result(L, a + b);
    return BadOperands(L, "+");
}

template <class T>
int Sub(lua_State* L) {
    T a, b;
    if (Read(L, 1, a) && Read(L, 2, b)) return Result(L, a - b);
    return BadOperands(L, "-");
}

template <class T>
T ComponentProduct(const T& a, const T& b) {
    // Decided at compile time, so Color needs no Scale of its own.
    if constexpr (std::is_same_v<T, Color>) return a * b;
    else return T::Scale(a, b);
}

template <class T>
int Mul(lua_State* L) {
    T v;
    // Both v * 2 and 2 * v scale. lua_type looks at the real type, so a numeric string is no
    // factor here and ends in BadOperands.
    if (lua_type(L, 2) == LUA_TNUMBER) {
        if (Read(L, 1, v)) return Result(L, v * static_cast<float>(lua_tonumber(L, 2)));
    } else if (lua_type(L, 1) == LUA_TNUMBER) {
        if (Read(L, 2, v)) return Result(L, v * static_cast<float>(lua_tonumber(L, 1)));
    } else {
        T w;
        if (Read(L, 1, v) && Read(L, 2, w)) return Result(L, ComponentProduct(v, w));
    }
    return BadOperands(L, "*");
}

template <class T>
int Div(lua_State* L) {
    T v;
    // Only a value divided by a number is defined; 2 / v and v / w raise the error.
    if (lua_type(L, 2) == LUA_TNUMBER && Read(L, 1, v)) return Result(L, v / static_cast<float>(lua_tonumber(L, 2)));
    return BadOperands(L, "/");
}

template <class T>
int Unm(lua_State* L) {
    T v;
    // Subtracting from T{} means that the type needs no unary minus of its own.
    if (Read(L, 1, v)) return Result(L, T{} - v);
    return BadOperands(L, "-");
}

// Quaternion * Quaternion composes; Quaternion * Vector3 rotates the vector.
int QuaternionMul(lua_State* L) {
    Quaternion a;
    if (!Read(L, 1, a)) return BadOperands(L, "*");
    Quaternion b;
    // Only a real Quaternion on the right composes. A table there is read as a Vector3, so q * {0,
    // 0, 1} rotates that vector, while a table of four numbers is refused by ReadTable and raises
    // the error.
    if (Own(L, 2)) {
        Read(L, 2, b);
        return Result(L, a * b);
    }
    Vector3 v;
    if (ReadValue(L, 2, ValueKind::Vector3, &v)) {
        Convert<Vector3>::Push(L, a * v);
        return 1;
    }
    return BadOperands(L, "*");
}

template <class T>
bool Same(const T& a, const T& b) {
    // Approximately is used where the type has one, Color borrows Vector4's, and the remaining
    // types fall back to their own ==.
    if constexpr (requires { T::Approximately(a, b); }) return T::Approximately(a, b);
    else if constexpr (std::is_same_v<T, Color>)
        return Vector4::Approximately({a.r, a.g, a.b, a.a}, {b.r, b.g, b.b, b.a});
    else return a == b;
}

template <class T>
int Eq(lua_State* L) {
    T a, b;
    // Lua calls __eq only for two userdata or two tables, so v == {1, 2, 3} is false without
    // coming here. An operand that cannot be read as T gives false, not an error as in arithmetic.
    lua_pushboolean(L, Read(L, 1, a) && Read(L, 2, b) && Same(a, b));
    return 1;
}

// The texts a game engine's scripting API prints for its values.
int Format(char* out, std::size_t n, ValueKind kind, const void* p) {
    // A Vector2 of 1 and 2.5 prints as (1.00, 2.50). snprintf cuts a text that does not fit and
    // still ends it with a zero, so callers may ignore the returned length.
    switch (kind) {
        case ValueKind::Vector2: {
            const auto* v = static_cast<const Vector2*>(p);
            return std::snprintf(out, n, "(%.2f, %.2f)", v->x, v->y);
        }
        case ValueKind::Vector3: {
            const auto* v = static_cast<const Vector3*>(p);
            return std::snprintf(out, n, "(%.2f, %.2f, %.2f)", v->x, v->y, v->z);
        }
        case ValueKind::Vector4: {
            const auto* v = static_cast<const Vector4*>(p);
            return std::snprintf(out, n, "(%.2f, %.2f, %.2f, %.2f)", v->x, v->y, v->z, v->w);
        }
        case ValueKind::Quaternion: {
            const auto* q = static_cast<const Quaternion*>(p);
            return std::snprintf(out, n, "(%.5f, %.5f, %.5f, %.5f)", q->x, q->y, q->z, q->w);
        }
        case ValueKind::Color: {
            const auto* c = static_cast<const Color*>(p);
            return std::snprintf(out, n, "RGBA(%.3f, %.3f, %.3f, %.3f)", c->r, c->g, c->b, c->a);
        }
        case ValueKind::Color32: {
            const auto* c = static_cast<const Color32*>(p);
            return std::snprintf(out, n, "RGBA(%d, %d, %d, %d)", c->r, c->g, c->b, c->a);
        }
        case ValueKind::Rect: {
            const auto* r = static_cast<const Rect*>(p);
            return std::snprintf(out, n, "(x:%.2f, y:%.2f, width:%.2f, height:%.2f)", r->x, r->y, r->width, r->height);
        }
        case ValueKind::Bounds: {
            const auto* b = static_cast<const Bounds*>(p);
            return std::snprintf(out, n, "Center: (%.2f, %.2f, %.2f), Extents: (%.2f, %.2f, %.2f)", b->center.x,
                                 b->center.y, b->center.z, b->extents.x, b->extents.y, b->extents.z);
        }
        case ValueKind::Plane: {
            const auto* pl = static_cast<const Plane*>(p);
            return std::snprintf(out, n, "(normal:(%.1f, %.1f, %.1f), distance:%.1f)", pl->normal.x, pl->normal.y,
                                 pl->normal.z, pl->distance);
        }
        case ValueKind::Ray: {
            const auto* r = static_cast<const Ray*>(p);
            return std::snprintf(out, n, "Origin: (%.2f, %.2f, %.2f), Dir: (%.2f, %.2f, %.2f)", r->origin.x,
                                 r->origin.y, r->origin.z, r->direction.x, r->direction.y, r->direction.z);
        }
        case ValueKind::Ray2D: {
            const auto* r = static_cast<const Ray2D*>(p);
            return std::snprintf(out, n, "Origin: (%.2f, %.2f), Dir: (%.2f, %.2f)", r->origin.x, r->origin.y,
                                 r->direction.x, r->direction.y);
        }
        case ValueKind::RaycastHit: {
            const auto* h = static_cast<const RaycastHit*>(p);
            return std::snprintf(out, n, "RaycastHit(point:(%.2f, %.2f, %.2f), distance:%.2f)", h->point.x, h->point.y,
                                 h->point.z, h->distance);
        }
        case ValueKind::RectOffset: {
            const auto* o = static_cast<const RectOffset*>(p);
            return std::snprintf(out, n, "RectOffset (l:%d r:%d t:%d b:%d)", o->left, o->right, o->top, o->bottom);
        }
        case ValueKind::LayerMask:
            return std::snprintf(out, n, "LayerMask(%d)", static_cast<const LayerMask*>(p)->value);
        case ValueKind::Count: break;
    }
    return std::snprintf(out, n, "value");
}

// #v: the number of components, so table.unpack(v) and ipairs(v) read a value like its table form.
int Len(lua_State* L) {
    // Set only for kinds with a table form, so the length always matches a full positional table.
    lua_pushinteger(L, Info(UpKind(L)).fieldCount);
    return 1;
}

int ToString(lua_State* L) {
    const void* self = Own(L, 1);
    if (!self) return 0;
    char text[160];
    Format(text, sizeof text, UpKind(L), self);
    lua_pushstring(L, text);
    return 1;
}

template <class T>
int EqOf(lua_State* L) {
    return Eq<T>(L);
}

// Picks the instantiation that reads both operands as the kind's C++ type. For Count the null
// makes SetMetamethod add nothing.
lua_CFunction EqFor(ValueKind kind) {
    switch (kind) {
        case ValueKind::Vector2: return EqOf<Vector2>;
        case ValueKind::Vector3: return EqOf<Vector3>;
        case ValueKind::Vector4: return EqOf<Vector4>;
        case ValueKind::Quaternion: return EqOf<Quaternion>;
        case ValueKind::Color: return EqOf<Color>;
        case ValueKind::Color32: return EqOf<Color32>;
        case ValueKind::Rect: return EqOf<Rect>;
        case ValueKind::Bounds: return EqOf<Bounds>;
        case ValueKind::Plane: return EqOf<Plane>;
        case ValueKind::Ray: return EqOf<Ray>;
        case ValueKind::Ray2D: return EqOf<Ray2D>;
        case ValueKind::RaycastHit: return EqOf<RaycastHit>;
        case ValueKind::RectOffset: return EqOf<RectOffset>;
        case ValueKind::LayerMask: return EqOf<LayerMask>;
        case ValueKind::Count: break;
    }
    return nullptr;
}

// A null entry means the kind lacks that operator: SetMetamethod skips it, and Lua raises its own
// arithmetic error unless the other operand offers one.
struct Arithmetic {
    lua_CFunction add = nullptr, sub = nullptr, mul = nullptr, div = nullptr, unm = nullptr;
};

template <class T>
Arithmetic ArithmeticOf() {
    return {Add<T>, Sub<T>, Mul<T>, Div<T>, Unm<T>};
}

Arithmetic ArithmeticFor(ValueKind kind) {
    switch (kind) {
        case ValueKind::Vector2: return ArithmeticOf<Vector2>();
        case ValueKind::Vector3: return ArithmeticOf<Vector3>();
        case ValueKind::Vector4: return ArithmeticOf<Vector4>();
        case ValueKind::Color: {
            Arithmetic a = ArithmeticOf<Color>();
            // Colours add, subtract, multiply and divide but have no negation, so -c is an error
            // in Lua.
            a.unm = nullptr;
            return a;
        }
        case ValueKind::Quaternion: {
            Arithmetic a;
            // Multiplication is the one operator of quaternions; the other entries stay null.
            a.mul = QuaternionMul;
            return a;
        }
        default: return {};
    }
}

// Sets t[name] = closure(fn) with the metatable, the kind and the member tables as upvalues.
void SetMetamethod(lua_State* L, int mt, const char* name, lua_CFunction fn, ValueKind kind, int getters, int fourth) {
    if (!fn) return;
    // The push order fixes the upvalue numbers that Own, Result, UpKind, Index and NewIndex read.
    // The three stack positions must be absolute, since each push moves the top.
    lua_pushvalue(L, mt);
    lua_pushinteger(L, static_cast<lua_Integer>(kind));
    lua_pushvalue(L, getters);
    lua_pushvalue(L, fourth);
    lua_pushcclosure(L, fn, 4);
    lua_setfield(L, mt, name);
}

// Leaves the new metatable on the stack and also stores it in the registry, where ToValue and
// later pushes find it.
void BuildMetatable(lua_State* L, ValueKind kind) {
    const KindInfo& info = Info(kind);
    lua_createtable(L, 0, 16);
    const int mt = lua_gettop(L);
    lua_newtable(L);  // getters
    const int getters = lua_gettop(L);
    lua_newtable(L);  // setters
    const int setters = lua_gettop(L);
    lua_newtable(L);  // methods
    const int methods = lua_gettop(L);
    // The three member tables start empty and are filled through PushValueMembers. The metamethods
    // hold the same tables as upvalues, so a member added later is seen at once; putting a
    // different table into one of these fields would not reach them.
    lua_pushvalue(L, getters);
    lua_setfield(L, mt, "__getters");
    lua_pushvalue(L, setters);
    lua_setfield(L, mt, "__setters");
    lua_pushvalue(L, methods);
    lua_setfield(L, mt, "__methods");
    lua_pushstring(L, info.name);
    lua_setfield(L, mt, "__name");
    lua_pushinteger(L, static_cast<lua_Integer>(kind));
    lua_setfield(L, mt, "__kind");
    SetMetamethod(L, mt, "__index", Index, kind, getters, methods);
    // The one metamethod whose fourth upvalue is the setter table; it needs the getters too, to
    // tell a read-only member from an unknown one.
    SetMetamethod(L, mt, "__newindex", NewIndex, kind, getters, setters);
    SetMetamethod(L, mt, "__tostring", ToString, kind, getters, methods);
    SetMetamethod(L, mt, "__eq", EqFor(kind), kind, getters, methods);
    if (info.tableForm) SetMetamethod(L, mt, "__len", Len, kind, getters, methods);
    const Arithmetic a = ArithmeticFor(kind);
    SetMetamethod(L, mt, "__add", a.add, kind, getters, methods);
    SetMetamethod(L, mt, "__sub", a.sub, kind, getters, methods);
    SetMetamethod(L, mt, "__mul", a.mul, kind, getters, methods);
    SetMetamethod(L, mt, "__div", a.div, kind, getters, methods);
    SetMetamethod(L, mt, "__unm", a.unm, kind, getters, methods);
    // Drops the member tables from the stack; the fields and the upvalues keep them alive.
    lua_settop(L, mt);
    lua_pushvalue(L, mt);
    lua_rawsetp(L, LUA_REGISTRYINDEX, MetaKey(kind));
}

}  // namespace

// Gives C++ callers the text that tostring gives in Lua, without needing a Lua state.
std::string ValueToString(ValueKind kind, const void* value) {
    char text[160];
    Format(text, sizeof text, kind, value);
    return text;
}

void PushValueMetatable(lua_State* L, ValueKind kind) {
    // Adds exactly one value to the stack on both paths; the pop below removes the nil of a failed
    // lookup before building.
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, MetaKey(kind)) == LUA_TTABLE) return;
    lua_pop(L, 1);
    BuildMetatable(L, kind);
}

void PushValueMembers(lua_State* L, ValueKind kind, ValueMembers which) {
    // Builds the metatable when needed, so members can be registered before any value of the kind
    // exists.
    PushValueMetatable(L, kind);
    lua_getfield(
        L, -1,
        which == ValueMembers::Getters ? "__getters" : (which == ValueMembers::Setters ? "__setters" : "__methods"));
    // Takes the metatable out from under the member table, leaving the caller one value to pop.
    lua_remove(L, -2);
}

}  // namespace binding
