// "pb.buffer" and "pb.slice": byte builders and cursor views with the pack/unpack format
// letters. Slices view a Lua string held as their user value; reads never leave the view.
#include "modules/pb/PbModule.h"

#include "modules/pb/PbContext.h"
#include "modules/pb/PbObjects.h"
#include "modules/pb/PbText.h"

#include <lua.hpp>

#include <cstdlib>
#include <cstring>
#include <new>

namespace modules::pb {

// Builds wire-format bytes in growable buffers and reads them back through slices, both driven by
// strings of one-letter formats. PackFormat walks the letters against the Lua arguments and
// appends to a ByteSink, either the one inside a buffer object or a temporary that ends up as a
// Lua string. UnpackFormat walks them against a SliceLevel and moves its cursor in place, so the
// next unpack on a slice goes on where the last one stopped. Entering a nested range stacks the
// current level, and leaving restores it. OpenClass makes both class tables and binds the context
// pointer to their functions.
BufferObject* TestBuffer(lua_State* L, int idx) {
    return static_cast<BufferObject*>(luaL_testudata(L, idx, BUFFER_META));
}
SliceObject* TestSlice(lua_State* L, int idx) { return static_cast<SliceObject*>(luaL_testudata(L, idx, SLICE_META)); }

namespace {

// Works only in functions registered through OpenClass, which stores the context as upvalue 1. The
// pointer is a light userdata, so it neither owns the context nor keeps it alive.
Context* Ctx(lua_State* L) { return static_cast<Context*>(lua_touserdata(L, lua_upvalueindex(1))); }

// Size of the two fixed arrays in which PackFormat keeps its open parentheses; the depth is tested
// against it before each write to them.
constexpr int MAX_PAREN = 100;

[[noreturn]] void TypedError(lua_State* L, int idx, const char* type) {
    // The reference turns a number into text before naming its type, so numbers read "string".
    const char* got = lua_type(L, idx) == LUA_TNUMBER ? "string" : luaL_typename(L, idx);
    // The message is built on the Lua stack, so Lua owns its text and nothing is left to free when
    // the error leaves this frame.
    lua_pushfstring(L, "number/'#number' expected for type '%s', got %s", type, got);
    luaL_argerror(L, idx, lua_tostring(L, -1));
    std::abort();  // not reached: luaL_argerror raises
}

double CheckTypedNumber(lua_State* L, int idx, const char* type) {
    double d = 0;
    // ToNumber decides which values pass. When it refuses one, the error names the wire type
    // behind the format letter, such as "float", instead of a plain Lua type.
    if (!ToNumber(L, idx, &d)) TypedError(L, idx, type);
    return d;
}

// The letters that name a field type check their argument as a value of that type; the raw
// wire letters (v, d, q) take any integer.
std::uint64_t CheckTypedInteger(lua_State* L, int idx, const char* type) {
    std::uint64_t v = 0;
    if (!ToInteger(L, idx, &v)) TypedError(L, idx, type);
    return v;
}

// Handles one letter at a time, with arg naming the next unread Lua argument; letters that take a
// value advance it, parentheses do not. Bytes go straight into out, so when a later letter raises,
// those of the earlier letters are already in a buffer object's sink.
void PackFormat(lua_State* L, ByteSink& out, int fmtArg, int arg) {
    std::size_t fmtLen = 0;
    const char* fmt = luaL_checklstring(L, fmtArg, &fmtLen);
    std::size_t openAt[MAX_PAREN];
    int openArg[MAX_PAREN];
    int depth = 0;
    for (std::size_t k = 0; k < fmtLen; ++k) {
        const char c = fmt[k];
        switch (c) {
            case 'v': out.putVarint(CheckInteger(L, arg++)); break;
            case 'I': out.putVarint(CheckTypedInteger(L, arg++, "int64")); break;
            case 'U': out.putVarint(CheckTypedInteger(L, arg++, "uint64")); break;
            case 'i':
                // The value is cut to 32 bits and sign-extended to 64 before it is written, so a
                // negative int32 takes ten bytes: -1 goes out as 0xFFFFFFFFFFFFFFFF. Without the
                // extension it would take five bytes and read as 4294967295 in a 64-bit field.
                out.putVarint(static_cast<std::uint64_t>(
                    static_cast<std::int64_t>(static_cast<std::int32_t>(CheckTypedInteger(L, arg++, "int32")))));
                break;
            // Keeps the low 32 bits, so the varint is at most five bytes long; 2^32 + 5 is written
            // as 5.
            case 'u': out.putVarint(static_cast<std::uint32_t>(CheckTypedInteger(L, arg++, "uint32"))); break;
            case 'j':
                // Zigzag moves the sign into the lowest bit so that small negative numbers stay
                // short: 0, -1, 1, -2 become 0, 1, 2, 3.
                out.putVarint(EncodeZigzag32(static_cast<std::int32_t>(CheckTypedInteger(L, arg++, "sint32"))));
                break;
            case 'J':
                out.putVarint(EncodeZigzag64(static_cast<std::int64_t>(CheckTypedInteger(L, arg++, "sint64"))));
                break;
            case 'd': out.putLe32(static_cast<std::uint32_t>(CheckInteger(L, arg++))); break;
            case 'x': out.putLe32(static_cast<std::uint32_t>(CheckTypedInteger(L, arg++, "fixed32"))); break;
            case 'y': out.putLe32(static_cast<std::uint32_t>(CheckTypedInteger(L, arg++, "sfixed32"))); break;
            case 'q': out.putLe64(CheckInteger(L, arg++)); break;
            case 'X': out.putLe64(CheckTypedInteger(L, arg++, "fixed64")); break;
            case 'Y': out.putLe64(CheckTypedInteger(L, arg++, "sfixed64")); break;
            case 'b': out.putByte(lua_toboolean(L, arg++) ? 1 : 0); break;
            case 'f': {
                const float f = DoubleToFloat(CheckTypedNumber(L, arg++, "float"));
                std::uint32_t u;
                // Copies the bit pattern instead of converting the value: 1.0f becomes 0x3F800000,
                // written as 00 00 80 3F.
                std::memcpy(&u, &f, 4);
                out.putLe32(u);
                break;
            }
            case 'F': {
                const double d = CheckTypedNumber(L, arg++, "double");
                std::uint64_t u;
                std::memcpy(&u, &d, 8);
                out.putLe64(u);
                break;
            }
            case 's':
            case 't': {
                const std::string_view s = CheckData(L, arg++);
                // The length goes first, so "abc" becomes 03 61 62 63. The letter 'c' below writes
                // the same bytes without a length, and the reader must then know the count.
                out.putVarint(s.size());
                out.putBytes(s.data(), s.size());
                break;
            }
            case 'c': {
                const std::string_view s = CheckData(L, arg++);
                out.putBytes(s.data(), s.size());
                break;
            }
            case 'S': luaL_argerror(L, arg, "unknown type message"); break;
            case 'g': luaL_argerror(L, arg, "unknown type group"); break;
            case '(':
                if (depth == MAX_PAREN) luaL_argerror(L, fmtArg, "format nesting too deep");
                // Notes where the group's bytes begin, since their length is known only at the
                // closing parenthesis, and which argument was next, for the error about an
                // unclosed group.
                openAt[depth] = out.size();
                openArg[depth++] = arg;
                break;
            case ')': {
                if (depth == 0) luaL_argerror(L, fmtArg, "unexpected ')' in format");
                const std::size_t at = openAt[--depth];
                // The length is inserted in front of bytes already written, which shifts them up.
                // Inner groups close first, so an outer length counts the inner prefixes: "(v(v))"
                // with 1 and 2 goes from 01 02 to 01 01 02 and then to 03 01 01 02.
                out.insertVarint(at, out.size() - at);
                break;
            }
            case '#': {
                const std::uint64_t offset = CheckInteger(L, arg++);
                // The offset counts from the start of the sink, including what a buffer held
                // before this call. With 5 bytes and offset 2, the length 3 is inserted before the
                // third byte; an offset equal to the size appends a length of 0.
                if (offset > out.size()) luaL_error(L, "encode bytes failed");
                out.insertVarint(static_cast<std::size_t>(offset), out.size() - offset);
                break;
            }
            default: lua_pushfstring(L, "invalid formater: '%c'", c); luaL_argerror(L, fmtArg, lua_tostring(L, -1));
        }
    }
    // Reports the innermost group still open, at the argument that was next when it began.
    if (depth > 0) luaL_argerror(L, openArg[depth - 1], "unmatch '(' in format");
}

// ---------------------------------------------------------------- buffer

BufferObject* CheckBuffer(lua_State* L, int idx) {
    return static_cast<BufferObject*>(luaL_checkudata(L, idx, BUFFER_META));
}

// Both ends of the range are included, and it is empty when to is below from, so a buffer can be
// made or reset without data.
void AppendArgs(lua_State* L, BufferObject* b, int from, int to) {
    for (int i = from; i <= to; ++i) {
        const std::string_view s = CheckData(L, i);
        b->bytes.putBytes(s.data(), s.size());
    }
}

BufferObject* NewBuffer(lua_State* L) {
    // Lua owns the memory and Bgc runs the destructor. The object is constructed before it gets
    // its metatable, so __gc cannot run on raw memory.
    auto* b = new (lua_newuserdatauv(L, sizeof(BufferObject), 0)) BufferObject();
    luaL_setmetatable(L, BUFFER_META);
    return b;
}

int Bnew(lua_State* L) {
    // The count is taken before the new userdata is pushed; read afterwards, it would include the
    // buffer itself as data to append.
    const int top = lua_gettop(L);
    BufferObject* b = NewBuffer(L);
    AppendArgs(L, b, 1, top);
    return 1;
}

int Bcall(lua_State* L) {
    // Lua passes the called class table as argument 1 of __call. Removing it gives Bnew the
    // argument layout it expects.
    lua_remove(L, 1);
    return Bnew(L);
}

int Bgc(lua_State* L) {
    // Only the destructor runs here; the memory block belongs to Lua, which frees it after the
    // finalizer.
    CheckBuffer(L, 1)->~BufferObject();
    return 0;
}

int Breset(lua_State* L) {
    BufferObject* b = CheckBuffer(L, 1);
    b->bytes.clear();
    AppendArgs(L, b, 2, lua_gettop(L));
    lua_settop(L, 1);
    return 1;
}

int Bdelete(lua_State* L) {
    CheckBuffer(L, 1)->bytes.release();
    return 0;
}

int Blen(lua_State* L) {
    lua_pushinteger(L, static_cast<lua_Integer>(CheckBuffer(L, 1)->bytes.size()));
    return 1;
}

int Btostring(lua_State* L) {
    lua_pushfstring(L, "pb.Buffer: %p", lua_touserdata(L, 1));
    return 1;
}

int Bpack(lua_State* L) {
    // With a buffer in front, the format is argument 2, values start at 3, and the buffer is
    // returned so that calls can be chained. Otherwise the format is argument 1, values start at
    // 2, and the result is a string.
    if (BufferObject* b = TestBuffer(L, 1)) {
        PackFormat(L, b->bytes, 2, 3);
        lua_settop(L, 1);
        return 1;
    }
    ByteSink out;
    PackFormat(L, out, 1, 2);
    lua_pushlstring(L, out.data(), out.size());
    return 1;
}

std::string_view RangeArg(lua_State* L, std::string_view data, int iArg) {
    std::size_t b = 0, e = 0;
    RangeOf(L, iArg, iArg + 1, data.size(), &b, &e);
    // Relies on RangeOf giving b <= e <= data.size(): substr throws for a start past the size, and
    // e - b would wrap around if e were smaller.
    return data.substr(b, e - b);
}

int Bresult(lua_State* L) {
    const std::string_view s = RangeArg(L, CheckData(L, 1), 2);
    lua_pushlstring(L, s.data(), s.size());
    return 1;
}

int Btohex(lua_State* L) {
    PushHex(L, RangeArg(L, CheckData(L, 1), 2));
    return 1;
}

int Bfromhex(lua_State* L) {
    PushFromHex(L, RangeArg(L, CheckData(L, 1), 2));
    return 1;
}

const luaL_Reg BUFFER_FUNCTIONS[] = {
    {"new", Bnew},         {"reset", Breset},   {"pack", Bpack}, {"result", Bresult},       {"tohex", Btohex},
    {"fromhex", Bfromhex}, {"delete", Bdelete}, {"__len", Blen}, {"__tostring", Btostring}, {"__gc", Bgc},
    {nullptr, nullptr},
};

// ---------------------------------------------------------------- slice

SliceObject* CheckSlice(lua_State* L, int idx) {
    return static_cast<SliceObject*>(luaL_checkudata(L, idx, SLICE_META));
}

// Points the slice at data argument `idx` (range i, j from the next two arguments).
void ViewData(lua_State* L, SliceObject* s, int self, int idx) {
    // The old view is dropped before the new data is looked at, so an error raised further down
    // leaves an empty slice, not one that mixes two views. A null base is what Senter and
    // UnpackFormat test for.
    s->saved.clear();
    s->curr = SliceLevel{};
    s->base = nullptr;
    s->baseLen = 0;
    if (lua_isnoneornil(L, idx)) {
        // Clearing the user value lets the old string be collected. No level is saved on this
        // path, so level() on such a slice gives 0.
        lua_pushnil(L);
        lua_setiuservalue(L, self, 1);
        return;
    }
    std::string_view data = CheckData(L, idx);
    // A string is shared as it is; other data is copied into a new Lua string, so later changes to
    // its source cannot move or alter the viewed bytes.
    if (lua_type(L, idx) == LUA_TSTRING) lua_pushvalue(L, idx);
    else lua_pushlstring(L, data.data(), data.size());
    std::size_t len = 0;
    const char* p = lua_tolstring(L, -1, &len);
    // This reference keeps the string alive after it leaves the stack. base points into that
    // string, so the user value must change together with base.
    lua_setiuservalue(L, self, 1);
    std::size_t b = 0, e = 0;
    RangeOf(L, idx + 1, idx + 2, len, &b, &e);
    s->base = p;
    s->baseLen = len;
    s->curr = SliceLevel{b, 0, e};
    // A copy of the root level sits at saved[0]. The size of saved is therefore the depth with the
    // root counted as 1, and leaving all levels rewinds to this copy.
    s->saved.push_back(s->curr);
}

int Snew(lua_State* L) {
    // The single user value slot is the one in which ViewData keeps the viewed string.
    auto* s = new (lua_newuserdatauv(L, sizeof(SliceObject), 1)) SliceObject();
    luaL_setmetatable(L, SLICE_META);
    // Moves the slice below the arguments, so that data, i and j land at 2, 3 and 4, the same
    // layout Sreset has.
    lua_insert(L, 1);
    ViewData(L, s, 1, 2);
    lua_settop(L, 1);
    return 1;
}

int Scall(lua_State* L) {
    lua_remove(L, 1);
    return Snew(L);
}

int Sgc(lua_State* L) {
    CheckSlice(L, 1)->~SliceObject();
    return 0;
}

int Sreset(lua_State* L) {
    SliceObject* s = CheckSlice(L, 1);
    ViewData(L, s, 1, 2);
    lua_settop(L, 1);
    return 1;
}

int Sdelete(lua_State* L) {
    SliceObject* s = CheckSlice(L, 1);
    // Gives up the saved levels and the string while the userdata itself lives on; reset can point
    // it at new data later.
    s->saved.clear();
    s->saved.shrink_to_fit();
    s->curr = SliceLevel{};
    s->base = nullptr;
    s->baseLen = 0;
    lua_pushnil(L);
    lua_setiuservalue(L, 1, 1);
    return 0;
}

int Slen(lua_State* L) {
    SliceObject* s = CheckSlice(L, 1);
    // Counts the bytes from the cursor to the end of the current level, not the length of the
    // whole string.
    lua_pushinteger(L, static_cast<lua_Integer>(s->curr.end > s->curr.p ? s->curr.end - s->curr.p : 0));
    return 1;
}

int Stostring(lua_State* L) {
    lua_pushfstring(L, "pb.Slice: %p", lua_touserdata(L, 1));
    return 1;
}

int Slevel(lua_State* L) {
    SliceObject* s = CheckSlice(L, 1);
    const auto used = static_cast<lua_Integer>(s->saved.size());
    if (lua_isnoneornil(L, 2)) {
        lua_pushinteger(L, used);
        return 1;
    }
    lua_Integer n = luaL_checkinteger(L, 2);
    if (n < 0) n = used + n + 1;
    if (n < 1 || n > used) return 0;
    // saved[n] holds level n as it was when level n + 1 was entered, since index 0 is the rewind
    // copy of the root. After one enter the depth is 2: level 2 is curr and level 1 is saved[1].
    const SliceLevel& l = n == used ? s->curr : s->saved[static_cast<std::size_t>(n)];
    lua_pushinteger(L, static_cast<lua_Integer>(l.p) + 1);
    lua_pushinteger(L, static_cast<lua_Integer>(l.start) + 1);
    lua_pushinteger(L, static_cast<lua_Integer>(l.end));
    return 3;
}

int Senter(lua_State* L) {
    SliceObject* s = CheckSlice(L, 1);
    SliceLevel inner;
    if (lua_isnoneornil(L, 2)) {
        std::uint64_t len = 0;
        const char* p = s->base ? s->base + s->curr.p : nullptr;
        const char* end = s->base ? s->base + s->curr.end : nullptr;
        const std::size_t used = p && p < end ? ReadVarint(p, end, &len) : 0;
        // The length is compared with what is left after its own varint, so the inner range cannot
        // pass the end of the outer one. A used of 0 covers an empty slice, a cursor at the end
        // and an unreadable varint.
        if (used == 0 || len > static_cast<std::uint64_t>(end - p - used)) {
            lua_pushfstring(L, "bytes wireformat expected at offset %d", static_cast<int>(s->curr.p) + 1);
            luaL_argerror(L, 1, lua_tostring(L, -1));
        }
        inner.p = inner.start = s->curr.p + used;
        inner.end = inner.start + static_cast<std::size_t>(len);
        // The outer cursor steps over the nested value before the level is saved, so leaving
        // resumes right behind it. For 03 0A 0B 0C 09 read from offset 0, the inner range is 1 to
        // 4 and the outer cursor becomes 4.
        s->curr.p = inner.end;
    } else {
        if (s->saved.empty()) luaL_argerror(L, 1, "bytes wireformat expected at offset 1");
        std::size_t b = 0, e = 0;
        // An explicit range is taken relative to the start of the current level, not to the
        // cursor, and the outer cursor stays where it is.
        RangeOf(L, 2, 3, s->curr.end - s->curr.start, &b, &e);
        inner.p = inner.start = s->curr.start + b;
        inner.end = s->curr.start + e;
    }
    s->saved.push_back(s->curr);
    s->curr = inner;
    lua_settop(L, 1);
    return 1;
}

int Sleave(lua_State* L) {
    SliceObject* s = CheckSlice(L, 1);
    const auto used = static_cast<lua_Integer>(s->saved.size());
    lua_Integer n = luaL_optinteger(L, 2, 1);
    // Negative counts go from the depth: at depth 3, -1 becomes 3 and -2 becomes 2. What is still
    // 0 or less afterwards changes nothing.
    if (n < 0) n = used + n + 1;
    if (n > used) {
        lua_pushfstring(L, "level (%d) exceed max level %d", static_cast<int>(n), static_cast<int>(used));
        luaL_argerror(L, 2, lua_tostring(L, -1));
    }
    if (n == used) {
        // Leaving as many levels as there are restores the root as the slice was first set up,
        // with its original cursor, and keeps that copy for the next time.
        s->curr = s->saved.front();
        s->saved.resize(1);
    } else if (n > 0) {
        const auto keep = static_cast<std::size_t>(used - n);
        // At depth 3, leaving 1 level restores saved[2] and shrinks the stack to 2 entries. The
        // level must be copied out before the resize drops it.
        s->curr = s->saved[keep];
        s->saved.resize(keep);
    }
    lua_settop(L, 1);
    lua_pushinteger(L, static_cast<lua_Integer>(s->saved.size()));
    return 2;
}

[[noreturn]] void ReadError(lua_State* L, const char* what, std::size_t at) {
    luaL_error(L, "invalid %s at offset %d", what, static_cast<int>(at) + 1);
    std::abort();  // not reached: luaL_error raises
}

// Arguments after `top` do not exist: the values unpacked so far sit above them.
lua_Integer FormatArg(lua_State* L, int arg, int top) {
    // An explicit nil counts as missing too, as the format letter cannot do without its number.
    if (arg > top || lua_isnil(L, arg)) luaL_argerror(L, 1, "format argument exceed");
    return luaL_checkinteger(L, arg);
}

// Reads through cur, which belongs to the caller, and moves it after each letter, so progress
// lasts beyond the call. In the switch, continue means the letter is done, while break falls out
// to the code that pushes nil for a value letter at the end. Returns the number of values pushed.
int UnpackFormat(lua_State* L, const Options& o, const char* base, SliceLevel& cur, int fmtArg, int arg) {
    std::size_t fmtLen = 0;
    const char* fmt = luaL_checklstring(L, fmtArg, &fmtLen);
    int pushed = 0;
    const int top = lua_gettop(L);
    const Int64Mode mode = o.int64Mode;
    for (std::size_t k = 0; k < fmtLen; ++k) {
        // One slot is for the value and one for an error message; asking per letter lets a long
        // format return many values.
        luaL_checkstack(L, 2, "pb.slice unpack");
        const char c = fmt[k];
        // The pointers are worked out anew for each letter because the letters before it may have
        // moved the cursor.
        const char* p = base ? base + cur.p : nullptr;
        const char* end = base ? base + cur.end : nullptr;
        const bool empty = !p || p >= end;
        switch (c) {
            case 'v':
            case 'i':
            case 'j':
            case 'u':
            case 'I':
            case 'J':
            case 'U':
            case 'b': {
                if (empty) break;
                std::uint64_t v = 0;
                const std::size_t n = ReadVarint(p, end, &v);
                if (n == 0) ReadError(L, "varint value", cur.p);
                cur.p += n;
                switch (c) {
                    case 'v':
                    case 'U': PushInteger(L, static_cast<std::int64_t>(v), true, mode); break;
                    case 'I': PushInteger(L, static_cast<std::int64_t>(v), false, mode); break;
                    // Takes the low 32 bits as signed, which undoes the ten-byte form that packing
                    // gives a negative int32.
                    case 'i': lua_pushinteger(L, static_cast<std::int32_t>(v)); break;
                    case 'u': lua_pushinteger(L, static_cast<std::uint32_t>(v)); break;
                    case 'j': lua_pushinteger(L, DecodeZigzag32(static_cast<std::uint32_t>(v))); break;
                    case 'J': PushInteger(L, DecodeZigzag64(v), false, mode); break;
                    default: lua_pushboolean(L, v != 0); break;
                }
                ++pushed;
                continue;
            }
            case 'd':
            case 'x':
            case 'y':
            case 'f': {
                if (empty) break;
                if (end - p < 4) ReadError(L, "fixed32 value", cur.p);
                const std::uint32_t v = ReadLe32(p);
                cur.p += 4;
                // The same four bytes read differently by letter: FF FF FF FF is -1 for 'y' and
                // 4294967295 for 'd' and 'x'.
                if (c == 'y') lua_pushinteger(L, static_cast<std::int32_t>(v));
                else if (c == 'f') {
                    float f;
                    std::memcpy(&f, &v, 4);
                    lua_pushnumber(L, f);
                } else lua_pushinteger(L, v);
                ++pushed;
                continue;
            }
            case 'q':
            case 'X':
            case 'Y':
            case 'F': {
                if (empty) break;
                if (end - p < 8) ReadError(L, "fixed64 value", cur.p);
                const std::uint64_t v = ReadLe64(p);
                cur.p += 8;
                if (c == 'F') {
                    double d;
                    std::memcpy(&d, &v, 8);
                    lua_pushnumber(L, d);
                } else {
                    PushInteger(L, static_cast<std::int64_t>(v), c != 'Y', mode);
                }
                ++pushed;
                continue;
            }
            case 's':
            case 't':
            case 'S': {
                if (empty) break;
                std::uint64_t len = 0;
                const std::size_t n = ReadVarint(p, end, &len);
                // Nothing has moved yet when this raises, so the cursor still stands at the length
                // prefix, which is also the offset in the message.
                if (n == 0 || len > static_cast<std::uint64_t>(end - p - n)) ReadError(L, "bytes value", cur.p);
                lua_pushlstring(L, p + n, static_cast<std::size_t>(len));
                cur.p += n + static_cast<std::size_t>(len);
                ++pushed;
                continue;
            }
            case 'c': {
                const lua_Integer count = FormatArg(L, arg++, top);
                // Unlike the other value letters, this one gives no nil at the end of the view: a
                // count of 0 yields an empty string there and a larger count raises.
                const std::size_t left = empty ? 0 : static_cast<std::size_t>(end - p);
                if (count < 0 || static_cast<std::uint64_t>(count) > left) ReadError(L, "sub string", cur.p);
                lua_pushlstring(L, p ? p : "", static_cast<std::size_t>(count));
                cur.p += static_cast<std::size_t>(count);
                ++pushed;
                continue;
            }
            case 'g': luaL_error(L, "unknown type group (%d)", 10); break;
            case '@':
                // The position is 1-based and counts from the start of the whole data, not of the
                // current level.
                lua_pushinteger(L, static_cast<lua_Integer>(cur.p) + 1);
                ++pushed;
                continue;
            case '*':
            case '+': {
                const lua_Integer n = FormatArg(L, arg++, top);
                const auto len = static_cast<lua_Integer>(cur.end - cur.start);
                lua_Integer at;
                // '*' takes a 1-based position in the level, with negatives counted from its end,
                // and '+' a distance from the cursor. With a level of 10 bytes, '*' with -1 gives
                // offset 9, the last byte; '+' with -6 from offset 4 gives -2, which is raised to
                // 0 below.
                if (c == '*') at = (n < 0 ? len + n + 1 : n) - 1;
                else at = static_cast<lua_Integer>(cur.p - cur.start) + n;
                if (at < 0) at = 0;
                if (at > len) at = len;
                cur.p = cur.start + static_cast<std::size_t>(at);
                continue;
            }
            default: lua_pushfstring(L, "invalid formater: '%c'", c); luaL_argerror(L, 1, lua_tostring(L, -1));
        }
        // a value letter at the end of the view reads nil
        lua_pushnil(L);
        ++pushed;
    }
    return pushed;
}

int Sunpack(lua_State* L) {
    Context* ctx = Ctx(L);
    // A slice passes its own level, so the cursor movement is kept; plain data gets a temporary
    // level that starts at the first byte on each call.
    if (SliceObject* s = TestSlice(L, 1)) return UnpackFormat(L, ctx->options(), s->base, s->curr, 2, 3);
    const std::string_view data = CheckData(L, 1);
    SliceLevel level{0, 0, data.size()};
    return UnpackFormat(L, ctx->options(), data.data(), level, 2, 3);
}

std::string_view SliceData(lua_State* L, int idx) {
    if (SliceObject* s = TestSlice(L, idx)) return s->view();
    return CheckData(L, idx);
}

int Sresult(lua_State* L) {
    const std::string_view s = RangeArg(L, SliceData(L, 1), 2);
    lua_pushlstring(L, s.data(), s.size());
    return 1;
}

int Stohex(lua_State* L) {
    PushHex(L, RangeArg(L, SliceData(L, 1), 2));
    return 1;
}

int Sfromhex(lua_State* L) {
    PushFromHex(L, RangeArg(L, SliceData(L, 1), 2));
    return 1;
}

const luaL_Reg SLICE_FUNCTIONS[] = {
    {"new", Snew},       {"reset", Sreset},         {"level", Slevel}, {"enter", Senter},     {"leave", Sleave},
    {"unpack", Sunpack}, {"result", Sresult},       {"tohex", Stohex}, {"fromhex", Sfromhex}, {"delete", Sdelete},
    {"__len", Slen},     {"__tostring", Stostring}, {"__gc", Sgc},     {nullptr, nullptr},
};

// One table serves as class and as metatable: through __index its functions are also methods of
// the objects. It is left on the stack for the caller to return.
void OpenClass(lua_State* L, const char* meta, const luaL_Reg* functions, lua_CFunction call) {
    Context* ctx = GetContext(L);
    luaL_newmetatable(L, meta);
    lua_pushlightuserdata(L, ctx);
    luaL_setfuncs(L, functions, 1);
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    lua_pushliteral(L, "__name");
    lua_pushstring(L, meta);
    lua_rawset(L, -3);
    // The class table gets a metatable of its own for __call. The closure carries the same upvalue
    // 1 as the other functions, so Ctx works in whatever it calls.
    lua_createtable(L, 0, 1);
    lua_pushlightuserdata(L, ctx);
    lua_pushcclosure(L, call, 1);
    lua_setfield(L, -2, "__call");
    lua_setmetatable(L, -2);
}

}  // namespace

}  // namespace modules::pb

int luaopen_pb_buffer(lua_State* L) {
    using namespace modules::pb;
    OpenClass(L, BUFFER_META, BUFFER_FUNCTIONS, Bcall);
    return 1;
}

int luaopen_pb_slice(lua_State* L) {
    using namespace modules::pb;
    OpenClass(L, SLICE_META, SLICE_FUNCTIONS, Scall);
    return 1;
}
