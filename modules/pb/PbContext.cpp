// Context and type-state lifetime, data arguments and the number conversions every pb module
// shares.
#include "modules/pb/PbContext.h"

#include "modules/pb/PbObjects.h"

#include <lua.hpp>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace modules::pb {

namespace {

// Only the address of this constant is used, as the registry key of the context, so its value
// plays no part.
const char CONTEXT_KEY = 'c';

// Runs the destructor by hand, because the context was built with placement new in memory that Lua
// frees. The metatable is private to GetContext, so the argument needs no type check.
int ContextGc(lua_State* L) {
    auto* ctx = static_cast<Context*>(lua_touserdata(L, 1));
    ctx->~Context();
    return 0;
}

// Ends the TypeState that NewTypeState built by placement new. Lua frees the block itself
// afterwards, so deleting it here would be wrong.
int StateGc(lua_State* L) {
    auto* ts = static_cast<TypeState*>(luaL_checkudata(L, 1, STATE_META));
    ts->~TypeState();
    return 0;
}

// s:setdefault() makes `s` the current state, as pb.state(s) does, and returns the old one.
int StateSetDefault(lua_State* L) {
    auto* ctx = static_cast<Context*>(lua_touserdata(L, lua_upvalueindex(1)));
    // Raises for anything but a "pb.State", so the nil form of SwapState, which makes a fresh
    // state, cannot be reached from here.
    luaL_checkudata(L, 1, STATE_META);
    return SwapState(L, ctx, 1);
}

}  // namespace

// Looks the context up in the registry, and on a miss builds it together with a first type state,
// so the returned context has a current state set.
Context* GetContext(lua_State* L) {
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &CONTEXT_KEY) == LUA_TUSERDATA) {
        auto* ctx = static_cast<Context*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        return ctx;
    }
    lua_pop(L, 1);
    auto* ctx = new (lua_newuserdatauv(L, sizeof(Context), 0)) Context();
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, ContextGc);
    // The field must be in the metatable before lua_setmetatable runs: Lua marks an object for
    // finalization at that call, and only if __gc is already present.
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    // The registry entry pops the userdata and from then on keeps it alive. That is what lets the
    // modules hold the context as a bare light userdata.
    lua_rawsetp(L, LUA_REGISTRYINDEX, &CONTEXT_KEY);
    NewTypeState(L, ctx);
    SetCurrentState(L, ctx, -1);
    lua_pop(L, 1);
    return ctx;
}

// Leaves the new userdata on the stack without making it current. The caller has to anchor or
// return it, or Lua may collect it.
TypeState* NewTypeState(lua_State* L, Context* ctx) {
    auto* ts = new (lua_newuserdatauv(L, sizeof(TypeState), SLOT_COUNT)) TypeState();
    // Counting starts at 1, so a fresh TypeCache, whose serial is 0, matches no state.
    ts->serial = ++ctx->stateCount;
    // User values are numbered from 1, like the StateSlot constants. Giving each slot a table here
    // lets later code index it without a nil test.
    for (int slot = 1; slot <= SLOT_COUNT; ++slot) {
        lua_newtable(L);
        lua_setiuservalue(L, -2, slot);
    }
    // The metatable is filled once per Lua state; later calls find it under STATE_META and just
    // attach it.
    if (luaL_newmetatable(L, STATE_META)) {
        lua_pushcfunction(L, StateGc);
        lua_setfield(L, -2, "__gc");
        lua_createtable(L, 0, 1);
        lua_pushlightuserdata(L, ctx);
        lua_pushcclosure(L, StateSetDefault, 1);
        // The method goes into a separate __index table, so indexing a state from a script finds
        // setdefault but not __gc.
        lua_setfield(L, -2, "setdefault");
        lua_setfield(L, -2, "__index");
    }
    lua_setmetatable(L, -2);
    return ts;
}

// The old state is pushed first and stays on top as the one Lua result. This push also keeps it
// alive once SetCurrentState drops its registry reference. `idx` must be an absolute index, since
// the push would shift a relative one.
int SwapState(lua_State* L, Context* ctx, int idx) {
    if (ctx->codecDepth > 0) luaL_error(L, "types cannot change while an encode or decode is running");
    PushCurrentState(L, ctx);
    if (lua_isnil(L, idx)) {
        NewTypeState(L, ctx);
        SetCurrentState(L, ctx, -1);
        // SetCurrentState has anchored the fresh state, so its stack copy can go, which leaves the
        // old state on top again.
        lua_pop(L, 1);
    } else {
        SetCurrentState(L, ctx, idx);
    }
    return 1;
}

void PushCurrentState(lua_State* L, Context* ctx) { lua_rawgeti(L, LUA_REGISTRYINDEX, ctx->currentRef); }

// Keeps `current` and `currentRef` in step: the pointer is valid just as long as the reference
// holds the userdata. The stack is left as it was.
void SetCurrentState(lua_State* L, Context* ctx, int idx) {
    auto* ts = static_cast<TypeState*>(luaL_checkudata(L, idx, STATE_META));
    lua_pushvalue(L, idx);
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    // The new reference is taken before the old one is released, so the state stays anchored even
    // when it is made current twice in a row. The initial -2 means there is nothing to release.
    if (ctx->currentRef >= 0) luaL_unref(L, LUA_REGISTRYINDEX, ctx->currentRef);
    ctx->currentRef = ref;
    ctx->current = ts;
}

void PushStateSlot(lua_State* L, Context* ctx, int slot) {
    PushCurrentState(L, ctx);
    lua_getiuservalue(L, -1, slot);
    // Removes the state from beneath its table, so the caller sees a single new stack entry.
    lua_remove(L, -2);
}

// Swaps in empty tables for all slots, interned names included, which is why the name count
// returns to zero with them.
void ResetStateTables(lua_State* L, Context* ctx) {
    PushCurrentState(L, ctx);
    for (int slot = 1; slot <= SLOT_COUNT; ++slot) {
        lua_newtable(L);
        lua_setiuservalue(L, -2, slot);
    }
    lua_pop(L, 1);
    ctx->current->nameCount = 0;
}

// The view borrows the memory of the string, buffer or slice, so the value must stay reachable and
// unchanged while the view is used. On false, `out` is left untouched.
bool TestData(lua_State* L, int idx, std::string_view* out) {
    std::size_t len = 0;
    // Tests the exact type, because lua_tolstring would accept a number too and turn it into a
    // string in place.
    if (lua_type(L, idx) == LUA_TSTRING) {
        const char* s = lua_tolstring(L, idx, &len);
        *out = std::string_view(s, len);
        return true;
    }
    if (BufferObject* b = TestBuffer(L, idx)) {
        *out = std::string_view(b->bytes.data(), b->bytes.size());
        return true;
    }
    if (SliceObject* s = TestSlice(L, idx)) {
        *out = s->view();
        return true;
    }
    return false;
}

std::string_view CheckData(lua_State* L, int idx) {
    std::string_view out;
    if (!TestData(L, idx, &out)) luaL_typeerror(L, idx, "string/buffer/slice");
    return out;
}

// Reads signs, then decimal or 0x digits, modulo 2^64, and writes `out` only on success. "#-0x10"
// gives 16 and then its two's complement, the bits of -16. Text without digits, such as "-", gives
// 0.
bool ParseIntegerText(const char* s, std::size_t len, std::uint64_t* out) {
    // The reference reads C strings: the text ends at the first zero byte.
    const char* p = s;
    const char* end = s + strnlen(s, len);
    bool negative = false;
    // Each '-' flips the sign, so "--5" is 5 and "-#-#-5" is -5.
    for (; p < end && (*p == '#' || *p == '+' || *p == '-'); ++p) negative ^= *p == '-';
    std::uint64_t value = 0;
    if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        for (p += 2; p < end; ++p) {
            int d;
            if (*p >= '0' && *p <= '9') d = *p - '0';
            else if (*p >= 'a' && *p <= 'f') d = *p - 'a' + 10;
            else if (*p >= 'A' && *p <= 'F') d = *p - 'A' + 10;
            else break;
            value = value << 4 | static_cast<std::uint64_t>(d);
        }
    } else {
        // Unsigned arithmetic wraps instead of failing: "18446744073709551616", which is 2^64,
        // gives 0.
        for (; p < end && *p >= '0' && *p <= '9'; ++p) value = value * 10 + static_cast<std::uint64_t>(*p - '0');
    }
    // A character left over, as in "12a" or "1.5", rejects the whole text.
    if (p != end) return false;
    *out = negative ? ~value + 1 : value;
    return true;
}

bool ToInteger(lua_State* L, int idx, std::uint64_t* out) {
    const int type = lua_type(L, idx);
    if (type != LUA_TNUMBER && type != LUA_TSTRING) return false;
    // Lua's own conversion first (it takes "1e3", "5.0" and surrounding space), then the
    // reference's text form: signs and '#' in any order, then decimal or 0x digits.
    int isInteger = 0;
    // Text above the signed range, such as "18446744073709551615", becomes a float in Lua and
    // fails here; ParseIntegerText then reads it as 64 one bits.
    const lua_Integer i = lua_tointegerx(L, idx, &isInteger);
    if (isInteger) {
        *out = static_cast<std::uint64_t>(i);
        return true;
    }
    // A number that gets here has a fraction or is out of range, like 2.5, and has no text form to
    // try.
    if (type != LUA_TSTRING) return false;
    std::size_t len = 0;
    const char* s = lua_tolstring(L, idx, &len);
    return ParseIntegerText(s, len, out);
}

bool ToNumber(lua_State* L, int idx, double* out) {
    switch (lua_type(L, idx)) {
        case LUA_TNUMBER: *out = lua_tonumber(L, idx); return true;
        case LUA_TSTRING: {
            int ok = 0;
            const lua_Number n = lua_tonumberx(L, idx, &ok);
            if (ok) {
                *out = n;
                return true;
            }
            // besides Lua's own number text, "#..." integer text
            std::size_t len = 0;
            const char* s = lua_tolstring(L, idx, &len);
            std::uint64_t u = 0;
            // The leading '#' is required, so this is narrower than ToInteger: "--5" fails here.
            // The value passes through a signed type, which makes "#-5" come out as -5.0 and not
            // as a number near 2^64.
            if (len == 0 || s[0] != '#' || !ParseIntegerText(s, len, &u)) return false;
            *out = static_cast<double>(static_cast<std::int64_t>(u));
            return true;
        }
        default: return false;
    }
}

// Returns the 64 bits of the integer; whether they are signed is the caller's decision.
std::uint64_t CheckInteger(lua_State* L, int idx) {
    const int t = lua_type(L, idx);
    if (t != LUA_TNUMBER && t != LUA_TSTRING) luaL_typeerror(L, idx, "number/string");
    std::uint64_t v = 0;
    if (!ToInteger(L, idx, &v)) {
        // Works on a copy, since lua_tostring would turn a number argument into a string in place.
        lua_pushvalue(L, idx);
        const char* text = lua_tostring(L, -1);
        luaL_error(L, "integer format error: '%s'", text);
    }
    return v;
}

// In the text modes, values from INT32_MIN to UINT32_MAX still become plain integers. With String,
// 4294967296 gives "#4294967296", and an unsigned -1 gives "#18446744073709551615".
// ParseIntegerText reads these texts back. Number mode pushes the bits as they are, so unsigned
// values from 2^63 up appear negative.
void PushInteger(lua_State* L, std::int64_t n, bool isUnsigned, Int64Mode mode) {
    if (mode != Int64Mode::Number &&
        ((isUnsigned && n < 0) || n < INT32_MIN || n > static_cast<std::int64_t>(UINT32_MAX))) {
        // Filled from the end backwards. The longest text, '#' with 20 digits and the zero byte,
        // takes 22 bytes.
        char buf[32];
        char* p = buf + sizeof(buf);
        *--p = '\0';
        const bool negative = !isUnsigned && n < 0;
        std::uint64_t u = static_cast<std::uint64_t>(n);
        // Negating the unsigned copy also works for INT64_MIN, whose magnitude 2^63 does not fit a
        // signed integer.
        if (negative) u = ~u + 1;
        if (mode == Int64Mode::String) {
            do *--p = static_cast<char>('0' + u % 10);
            while ((u /= 10) != 0);
        } else {
            do *--p = "0123456789ABCDEF"[u % 16];
            while ((u /= 16) != 0);
            *--p = 'x';
            *--p = '0';
        }
        if (negative) *--p = '-';
        *--p = '#';
        lua_pushstring(L, p);
        return;
    }
    lua_pushinteger(L, static_cast<lua_Integer>(n));
}

float DoubleToFloat(double d) {
    // Any NaN becomes the same quiet NaN, so its sign and payload do not reach the output bits.
    if (std::isnan(d)) return std::numeric_limits<float>::quiet_NaN();
    const double a = std::fabs(d);
    // Converting a double beyond the float range is undefined in C++, so the plain cast is kept to
    // values that fit.
    if (a <= FLT_MAX) return static_cast<float>(d);
    // Above FLT_MAX: values within half a unit of it round down, the rest overflow.
    const double limit = static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103);
    const float mag = a < limit ? FLT_MAX : std::numeric_limits<float>::infinity();
    return d < 0 ? -mag : mag;
}

// With len 5, (-2, -1) becomes 4 and 5 and gives [3, 5). Missing bounds mean the whole value.
void RangeOf(lua_State* L, int iArg, int jArg, std::size_t len, std::size_t* begin, std::size_t* end) {
    const auto n = static_cast<lua_Integer>(len);
    lua_Integer i = luaL_optinteger(L, iArg, 1);
    lua_Integer j = luaL_optinteger(L, jArg, -1);
    if (i < 0) i = i < -n ? 1 : n + i + 1;
    else if (i == 0) i = 1;
    if (j < 0) j = j < -n ? 0 : n + j + 1;
    else if (j > n) j = n;
    // `j` is at most `n` here, so a start past the end also lands in this branch and gives the
    // empty range [0, 0).
    if (i > j) {
        *begin = *end = 0;
        return;
    }
    *begin = static_cast<std::size_t>(i - 1);
    *end = static_cast<std::size_t>(j);
}

}  // namespace modules::pb
