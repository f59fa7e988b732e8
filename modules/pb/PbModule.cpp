// The Lua face of "pb": schema loading, encode/decode, pack/unpack, type information, options,
// hooks, type states and the hex helpers.
#include "modules/pb/PbModule.h"

#include "modules/pb/PbCodec.h"
#include "modules/pb/PbContext.h"
#include "modules/pb/PbObjects.h"
#include "modules/pb/PbText.h"

#include <lua.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace modules::pb {

namespace {

// Turns Lua calls into work on the current type state: arguments are checked, types are looked up
// in its Schema, and a Codec converts between Lua values and wire bytes. The functions registered
// by luaopen_pb share one Context, passed as upvalue 1 and read back here, so a closure made
// without that upvalue must not call this. Encoded output goes either to a caller's buffer under
// an AppendGuard or to the sink held by a SinkLease. Loading and clearing types first check that
// no codec is running, because a Codec keeps Type pointers, and then drop cached tables keyed by
// type address.
Context* Ctx(lua_State* L) { return static_cast<Context*>(lua_touserdata(L, lua_upvalueindex(1))); }

// Returns null for an unknown name, which callers turn into an empty result, whereas CheckType
// raises. An argument that is not a string, buffer or slice raises in both.
const Type* FindType(lua_State* L, Context* ctx, int idx) {
    const std::string_view name = CheckData(L, idx);
    return ctx->current->schema.find(name);
}

// Only the address matters: it is the registry key under which CheckType keeps the cached name
// string alive.
const char TYPE_CACHE_ANCHOR = 'k';

// Returns a non-null type or raises. Repeated calls with the same string object skip the schema
// lookup by comparing addresses; buffers and slices have no such identity and are looked up on
// each call.
const Type* CheckType(lua_State* L, Context* ctx, int idx) {
    TypeCache& cache = ctx->typeCache;
    const TypeState& state = *ctx->current;
    const bool isString = lua_type(L, idx) == LUA_TSTRING;
    const void* key = isString ? lua_topointer(L, idx) : nullptr;
    // The address alone is not enough: the serial rejects an entry made under another type state,
    // and the generation one made before the schema changed, when the cached Type pointer may be
    // stale. An equal string at another address merely misses and takes the slow path.
    if (key && key == cache.key && cache.serial == state.serial && cache.generation == state.schema.generation())
        return cache.type;
    const std::string_view name = CheckData(L, idx);
    const Type* t = state.schema.find(name);
    if (!t) {
        // The name may be a view into a buffer without a terminating zero, so a std::string copy
        // supplies one for %s. luaL_argerror does not return, so t is non-null below.
        lua_pushfstring(L, "type '%s' does not exists", std::string(name).c_str());
        luaL_argerror(L, idx, lua_tostring(L, -1));
    }
    // The new string replaces the old one in the registry before the cache takes its address.
    // Without this reference the string could be collected and another one, naming a different
    // type, could appear at the same address.
    if (key) {
        lua_pushvalue(L, idx);
        lua_rawsetp(L, LUA_REGISTRYINDEX, &TYPE_CACHE_ANCHOR);
        cache = TypeCache{key, state.serial, state.schema.generation(), t};
    }
    return t;
}

// The scratch encode buffer, or a private one when an encode hook re-enters pb.encode.
class SinkLease {
public:
    explicit SinkLease(Context* ctx) : ctx_(ctx) {
        // The busy flag marks the shared sink as taken until the lease ends. A nested encode
        // clearing that sink would wipe the outer encode's partial output.
        if (!ctx->scratchBusy) {
            ctx->scratchBusy = true;
            sink_ = &ctx->scratch;
            sink_->clear();
        } else {
            own_ = std::make_unique<ByteSink>();
            sink_ = own_.get();
        }
    }
    ~SinkLease() {
        // An empty own_ means this lease took the shared sink, so only that lease clears the flag;
        // a nested one must leave it set for the outer encode. After an output above 1048576 bytes
        // the sink is released rather than kept for the next call.
        if (!own_) {
            ctx_->scratchBusy = false;
            if (ctx_->scratch.size() > (1u << 20)) ctx_->scratch.release();
        }
    }
    SinkLease(const SinkLease&) = delete;
    SinkLease& operator=(const SinkLease&) = delete;
    ByteSink& sink() { return *sink_; }

private:
    Context* ctx_;
    ByteSink* sink_ = nullptr;
    std::unique_ptr<ByteSink> own_;
};

// Appending to a caller's buffer: on a Lua error the buffer gets its old length back.
class AppendGuard {
public:
    // Records the length before anything is appended. With 10 bytes in the buffer and an error
    // after 5 more, the destructor cuts it back to 10 unless commit() ran. This depends on Lua
    // errors unwinding the C++ stack, as they do when Lua throws exceptions instead of using
    // longjmp.
    explicit AppendGuard(ByteSink& sink) : sink_(sink), size_(sink.size()) {}
    ~AppendGuard() {
        if (!done_) sink_.resize(size_);
    }
    AppendGuard(const AppendGuard&) = delete;
    AppendGuard& operator=(const AppendGuard&) = delete;
    void commit() { done_ = true; }

private:
    ByteSink& sink_;
    std::size_t size_;
    bool done_ = false;
};

// Removes the defaults entry of one type from the current state, including a table set through
// pb.defaults; hook tables are left alone. The pointer serves only as a table key and is not
// dereferenced, so a type that was just removed from the schema can be passed.
void ForgetTypeTables(lua_State* L, Context* ctx, const Type* t) {
    PushCurrentState(L, ctx);
    for (int slot : {SLOT_DEFAULTS}) {
        lua_getiuservalue(L, -1, slot);
        lua_pushnil(L);
        // The defaults table sits below the pushed nil, hence index -2. Assigning nil deletes the
        // entry, and the call pops the nil.
        lua_rawsetp(L, -2, t);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

// Types must not change under a running encode or decode (a hook calling pb.load or pb.clear).
void CheckTypesUnused(lua_State* L, Context* ctx) {
    if (ctx->codecDepth > 0) luaL_error(L, "types cannot change while an encode or decode is running");
}

// Pushes a success flag and a 1-based position, so pos 12 is returned as 13. Bad data is reported
// through the flag rather than raised here.
int LoadBytes(lua_State* L, Context* ctx, std::string_view data) {
    CheckTypesUnused(L, ctx);
    std::size_t pos = 0;
    std::vector<Type*> touched;
    const bool ok = LoadDescriptorSet(ctx->current->schema, data, &pos, &touched);
    // Runs even when loading failed, because types touched before the failure may already differ
    // from their cached defaults.
    for (Type* t : touched) ForgetTypeTables(L, ctx, t);
    lua_pushboolean(L, ok);
    lua_pushinteger(L, static_cast<lua_Integer>(pos) + 1);
    return 2;
}

int Lload(lua_State* L) {
    Context* ctx = Ctx(L);
    const std::string_view data = CheckData(L, 1);
    return LoadBytes(L, ctx, data);
}

int FileError(lua_State* L, const char* name) {
    // errno is saved first, since the Lua calls below may allocate and overwrite it.
    const int err = errno;
    lua_pushnil(L);
    lua_pushfstring(L, "%s: %s", name, std::strerror(err));
    lua_pushinteger(L, err);
    return 3;
}

int Lloadfile(lua_State* L) {
    Context* ctx = Ctx(L);
    const char* name = luaL_checkstring(L, 1);
    std::FILE* f = std::fopen(name, "rb");
    if (!f) return FileError(L, name);
    std::string bytes;
    char chunk[8192];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0) bytes.append(chunk, n);
    std::fclose(f);
    lua_pushlstring(L, bytes.data(), bytes.size());
    // The Lua string at the top of the stack now owns the content. Freeing the C++ copy here
    // avoids holding a large file twice while it is parsed.
    std::string().swap(bytes);
    return LoadBytes(L, ctx, CheckData(L, -1));
}

// Without a name it empties the whole schema, with a name it removes that type, and with a second
// name only that field. Unknown types and fields are ignored without an error.
int Lclear(lua_State* L) {
    Context* ctx = Ctx(L);
    CheckTypesUnused(L, ctx);
    if (lua_isnoneornil(L, 1)) {
        ctx->current->schema.clear();
        ResetStateTables(L, ctx);
        return 0;
    }
    Type* t = ctx->current->schema.find(CheckData(L, 1));
    if (!t) return 0;
    if (!lua_isnoneornil(L, 2)) {
        const std::string_view fieldName = CheckData(L, 2);
        auto& fields = t->fields;
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            if (it->name == fieldName) {
                fields.erase(it);
                // erase shifts the later fields in the vector, so the lookup index has to be
                // rebuilt before the next search. The loop then stops, because the iterator is no
                // longer valid.
                t->index();
                break;
            }
        }
        ForgetTypeTables(L, ctx, t);
        return 0;
    }
    ctx->current->schema.remove(t);
    ForgetTypeTables(L, ctx, t);
    return 0;
}

int Lencode(lua_State* L) {
    Context* ctx = Ctx(L);
    const Type* t = CheckType(L, ctx, 1);
    // A value other than a table is accepted only when encode hooks are switched on and this type
    // has one, since the hook may turn it into a table.
    if (lua_type(L, 2) != LUA_TTABLE && !(ctx->options().encodeHooks && t->hasEncodeHook))
        luaL_typeerror(L, 2, "table");
    BufferObject* target = lua_isnoneornil(L, 3) ? nullptr : TestBuffer(L, 3);
    if (!lua_isnoneornil(L, 3) && !target) luaL_typeerror(L, 3, "pb.Buffer");
    // Fixes the stack at three slots, so that indices 2 and 3 stay valid while the codec pushes
    // its own tables above them.
    lua_settop(L, 3);
    if (target) {
        // The guard is declared before the codec and therefore destroyed after it, so the buffer
        // is cut back only once the codec is gone.
        AppendGuard guard(target->bytes);
        Codec codec(L, ctx);
        codec.encode(*t, 2, target->bytes, 2);
        guard.commit();
        lua_pushvalue(L, 3);
        return 1;
    }
    SinkLease lease(ctx);
    Codec codec(L, ctx);
    codec.encode(*t, 2, lease.sink(), 2);
    // Lua copies the bytes here, before the lease ends and the shared sink becomes free for
    // another encode.
    lua_pushlstring(L, lease.sink().data(), lease.sink().size());
    return 1;
}

int Ldecode(lua_State* L) {
    Context* ctx = Ctx(L);
    const Type* t = CheckType(L, ctx, 1);
    std::string_view data;
    // A missing or nil second argument leaves the view empty, which decodes as a message with no
    // fields rather than raising.
    if (!lua_isnoneornil(L, 2)) data = CheckData(L, 2);
    const bool into = !lua_isnoneornil(L, 3);
    if (into) luaL_checktype(L, 3, LUA_TTABLE);
    lua_settop(L, 3);
    Codec codec(L, ctx);
    // Index 3 merges into the caller's table, while 0 asks the codec for a new one. The data
    // argument stays in slot 2, which keeps the viewed bytes alive during the call.
    codec.decode(*t, data, into ? 3 : 0);
    return 1;
}

// Encodes positional arguments, matched to the type's fields in the order t->fields holds them.
// With a buffer as argument 2 the values start at 3, otherwise at 2.
int Lpack(lua_State* L) {
    Context* ctx = Ctx(L);
    const Type* t = CheckType(L, ctx, 1);
    BufferObject* target = TestBuffer(L, 2);
    const int first = target ? 3 : 2;
    // Taken before the codec exists, because its constructor pushes tables that would otherwise be
    // counted as values.
    const int top = lua_gettop(L);
    auto encodeAll = [&](ByteSink& out) {
        Codec codec(L, ctx);
        int arg = first;
        for (const Field& f : t->fields) {
            if (arg > top) break;
            // A nil skips its field but still uses up the position: values 1, nil, 3 encode the
            // first and third fields. Missing trailing values end the loop, and surplus ones are
            // ignored.
            if (!lua_isnil(L, arg)) codec.encodeField(f, arg, out, arg);
            ++arg;
        }
    };
    if (target) {
        AppendGuard guard(target->bytes);
        encodeAll(target->bytes);
        guard.commit();
        lua_pushvalue(L, first);
        return 1;
    }
    SinkLease lease(ctx);
    encodeAll(lease.sink());
    lua_pushlstring(L, lease.sink().data(), lease.sink().size());
    return 1;
}

// Decodes into a temporary table and then spreads it over the stack, one result per field in
// t->fields order. A wanted field without a value still yields nil, so later results keep their
// positions.
int Lunpack(lua_State* L) {
    Context* ctx = Ctx(L);
    const Type* t = CheckType(L, ctx, 1);
    const std::string_view data = CheckData(L, 2);
    lua_settop(L, 2);
    lua_createtable(L, 0, static_cast<int>(t->fields.size()));
    {
        // Into a table of our own: the values get no defaults at this level (absent ones are
        // filled below, in field order) and the type's own decode hook does not run; nested
        // messages decode as they always do.
        Codec codec(L, ctx);
        codec.decode(*t, data, 3, false);
        // Moves the decoded result into slot 3; the settop then discards the tables this codec
        // pushed, so the second codec starts from a known stack.
        lua_replace(L, 3);
        lua_settop(L, 3);
    }
    const int values = 3;
    // Each field leaves one value on the stack, so a type with many fields can exceed the room Lua
    // guarantees to a C function; the extra 10 cover the codec's tables and temporaries.
    luaL_checkstack(L, static_cast<int>(t->fields.size()) + 10, "pb.unpack");
    Codec codec(L, ctx);
    const Options& o = ctx->options();
    // Copy mode fills absent fields for any syntax, Auto and Meta only for proto3 types, and None
    // for neither.
    const bool defaults = o.defaultMode == DefaultMode::Copy ||
                          (t->proto3 && (o.defaultMode == DefaultMode::Auto || o.defaultMode == DefaultMode::Meta));
    // Measured after the second codec pushed its tables, so the difference at the end counts only
    // the field values.
    const int before = lua_gettop(L);
    for (const Field& f : t->fields) {
        codec.pushName(f);
        // rawget replaces the name with its value. Anything other than nil, including false, is
        // already the result for this position and stays on the stack.
        if (lua_rawget(L, values) != LUA_TNIL) continue;
        lua_pop(L, 1);
        if (!defaults) {
            lua_pushnil(L);
        } else if (f.type == TYPE_MESSAGE && f.valueType) {
            codec.pushTypeTable(*f.valueType);
        } else if (!codec.pushFieldDefault(f, t->proto3)) {
            lua_pushnil(L);
        }
    }
    return lua_gettop(L) - before;
}

// Returns the number of values pushed: name, number, type, default text or nil, and label, plus
// the oneof's name and index when the field belongs to one. That makes 5 or 7 values.
int PushFieldRow(lua_State* L, const Field& f) {
    lua_pushlstring(L, f.name.data(), f.name.size());
    lua_pushinteger(L, f.number);
    if (f.valueType) lua_pushlstring(L, f.valueType->name.data(), f.valueType->name.size());
    else lua_pushstring(L, FieldTypeName(f.type));
    if (f.hasDefault) lua_pushlstring(L, f.defaultText.data(), f.defaultText.size());
    else lua_pushnil(L);
    lua_pushstring(L, f.repeated ? (f.packed ? "packed" : "repeated") : "optional");
    if (f.oneof < 0 || !f.owner) return 5;
    const std::string& oneof = f.owner->oneofs[static_cast<std::size_t>(f.oneof)];
    lua_pushlstring(L, oneof.data(), oneof.size());
    lua_pushinteger(L, f.oneof);
    return 7;
}

int PushTypeRow(lua_State* L, const Type& t) {
    lua_pushlstring(L, t.name.data(), t.name.size());
    const std::string_view base = t.basename();
    lua_pushlstring(L, base.data(), base.size());
    lua_pushstring(L, t.kindName());
    return 3;
}

// Generic-for iterators: the control value is the name returned last (nil: start); a name that
// does not exist ends the walk.
int TypesNext(lua_State* L) {
    Context* ctx = Ctx(L);
    const Schema& schema = ctx->current->schema;
    const Type* prev = nullptr;
    if (!lua_isnoneornil(L, 2)) {
        std::string_view name;
        if (!TestData(L, 2, &name) || !(prev = schema.find(name))) return 0;
    }
    const Type* t = schema.next(prev);
    return t ? PushTypeRow(L, *t) : 0;
}

// Hands the context on to the iterator closure, because TypesNext reads it from its own upvalue 1.
// The nil control value makes the walk start at the first type.
int Ltypes(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushcclosure(L, TypesNext, 1);
    lua_pushnil(L);
    lua_pushnil(L);
    return 3;
}

int Ltype(lua_State* L) {
    const Type* t = FindType(L, Ctx(L), 1);
    return t ? PushTypeRow(L, *t) : 0;
}

// The loop state is the type name and the control value the last field name; both are resolved
// again on each step, so no pointer survives between calls.
int FieldsNext(lua_State* L) {
    Context* ctx = Ctx(L);
    std::string_view typeName;
    if (!TestData(L, 1, &typeName)) return 0;
    const Type* t = ctx->current->schema.find(typeName);
    if (!t) return 0;
    std::size_t i = 0;
    if (!lua_isnoneornil(L, 2)) {
        std::string_view name;
        const Field* prev = TestData(L, 2, &name) ? t->fieldByName(name) : nullptr;
        if (!prev) return 0;
        // fieldByName must return a pointer into t->fields for this subtraction to hold. A
        // previous field at index 2 gives 3, the next one to return.
        i = static_cast<std::size_t>(prev - t->fields.data()) + 1;
    }
    return i < t->fields.size() ? PushFieldRow(L, t->fields[i]) : 0;
}

int Lfields(lua_State* L) {
    Context* ctx = Ctx(L);
    const Type* t = FindType(L, ctx, 1);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushcclosure(L, FieldsNext, 1);
    // An unknown type leaves nil as the loop state, and FieldsNext then returns nothing, so the
    // loop body does not run.
    if (t) lua_pushlstring(L, t->name.data(), t->name.size());
    else lua_pushnil(L);
    lua_pushnil(L);
    return 3;
}

// A null type yields null before argument 2 is examined, so an unknown type hides a bad field
// argument.
const Field* FieldOf(lua_State* L, const Type* t, int idx) {
    if (!t) return nullptr;
    // lua_isnumber also accepts numeric strings, so "3" selects field number 3 and is not tried as
    // a name.
    if (lua_isnumber(L, idx)) {
        std::uint64_t n = 0;
        if (!ToInteger(L, idx, &n)) return nullptr;
        return t->fieldByNumber(static_cast<std::int64_t>(n));
    }
    return t->fieldByName(CheckData(L, idx));
}

int Lfield(lua_State* L) {
    const Type* t = FindType(L, Ctx(L), 1);
    const Field* f = FieldOf(L, t, 2);
    return f ? PushFieldRow(L, *f) : 0;
}

int Ltypefmt(lua_State* L) {
    Context* ctx = Ctx(L);
    const std::string_view s = CheckData(L, 1);
    static constexpr const char LETTERS[] = "FfIUiXxbtgSsuvyYjJ";
    if (s.size() == 1) {
        const char* at = std::strchr(LETTERS, s[0]);
        // strchr also matches the terminating zero of LETTERS, so a one-byte string holding zero
        // has to be excluded separately.
        if (s[0] != '\0' && at) {
            // The order of LETTERS carries meaning: position plus one is the field type number.
            // 'F' at position 0 gives 1 and 'i' at position 4 gives 5, so letters must not be
            // reordered.
            const int type = static_cast<int>(at - LETTERS) + 1;
            lua_pushstring(L, FieldTypeName(type));
            lua_pushinteger(L, type);
        } else {
            lua_pushliteral(L, "!");
            lua_pushinteger(L, -1);
        }
        return 2;
    }
    // Checked before the table below, so a loaded type that shares a name with a built-in row is
    // reported as a message.
    if (ctx->current->schema.find(s)) {
        lua_pushliteral(L, "message");
        lua_pushinteger(L, WIRE_BYTES);
        return 2;
    }
    struct Row {
        const char* name;
        const char* fmt;
        int wire;
    };
    static constexpr Row ROWS[] = {
        {"double", "F", 1},  {"float", "f", 5},   {"int64", "I", 0},  {"uint64", "U", 0},   {"int32", "i", 0},
        {"fixed64", "X", 1}, {"fixed32", "x", 5}, {"bool", "b", 0},   {"string", "t", 2},   {"group", "g", 6},
        {"bytes", "s", 2},   {"uint32", "u", 0},  {"enum", "v", 0},   {"sfixed32", "y", 5}, {"sfixed64", "Y", 1},
        {"sint32", "j", 0},  {"sint64", "J", 0},  {"varint", "v", 0}, {"64bit", "q", 1},    {"32bit", "d", 5},
        {"gstart", "!", 3},  {"gend", "!", 4},
    };
    for (const Row& r : ROWS) {
        if (s == r.name) {
            lua_pushstring(L, r.fmt);
            lua_pushinteger(L, r.wire);
            return 2;
        }
    }
    lua_pushliteral(L, "!");
    lua_pushinteger(L, TYPE_MESSAGE);
    return 2;
}

// Maps a number to its value name and a name to its number. An unknown type or value returns
// nothing instead of raising.
int Lenum(lua_State* L) {
    const Type* t = FindType(L, Ctx(L), 1);
    if (!t) return 0;
    if (lua_type(L, 2) == LUA_TNUMBER) {
        std::uint64_t n = 0;
        if (!ToInteger(L, 2, &n)) return 0;
        const Field* f = t->fieldByNumber(static_cast<std::int64_t>(n));
        if (!f) return 0;
        lua_pushlstring(L, f->name.data(), f->name.size());
        return 1;
    }
    const std::string_view name = CheckData(L, 2);
    const Field* f = t->fieldByName(name);
    std::uint64_t n = 0;
    // Numeric text is tried only after the name lookup fails, so a value's name takes precedence.
    // "2" returns 2 if the enum declares that number.
    if (!f && lua_type(L, 2) == LUA_TSTRING && ToInteger(L, 2, &n)) f = t->fieldByNumber(static_cast<std::int64_t>(n));
    if (!f) return 0;
    lua_pushinteger(L, f->number);
    return 1;
}

Type* CheckHookType(lua_State* L, Context* ctx) {
    Type* t = ctx->current->schema.find(CheckData(L, 1));
    if (!t) luaL_argerror(L, 1, "type not found");
    return t;
}

// Pushes the entry `key` of a state table and, when a second argument was given (nil clears),
// replaces it: the pattern of pb.hook, pb.encode_hook and pb.defaults("*array"/"*map", ...).
// Returns whether it replaced the entry.
bool SwapStateEntry(lua_State* L, Context* ctx, int slot, const void* key, int valueType, int top) {
    if (top >= 2 && !lua_isnil(L, 2)) luaL_checktype(L, 2, valueType);
    lua_settop(L, 2);
    PushStateSlot(L, ctx, slot);
    // The stack is now name, new value, state table, old entry. Storing a copy of slot 2 leaves
    // the old entry on top, ready to be returned to the script.
    lua_rawgetp(L, 3, key);
    if (top < 2) return false;
    lua_pushvalue(L, 2);
    lua_rawsetp(L, 3, key);
    return true;
}

// The key of the state-wide metatable that a pb.defaults name selects: "*array" or "*map", or a
// shortening of either that keeps the star and at least one letter ("*arr", "*a", "*m").
const void* ContainerMetaKey(std::string_view name) {
    if (name.size() < 2 || name[0] != '*') return nullptr;
    // The full word must start with the given name, so "*arr" matches while "*arrays" does not.
    // The returned addresses share the defaults table with Type pointers and cannot collide with
    // them.
    if (std::string_view("*array").starts_with(name)) return &ARRAY_META_KEY;
    if (std::string_view("*map").starts_with(name)) return &MAP_META_KEY;
    return nullptr;
}

int Ldefaults(lua_State* L) {
    Context* ctx = Ctx(L);
    const int top = lua_gettop(L);
    if (lua_type(L, 1) == LUA_TSTRING) {
        // the state-wide metatables of decoded arrays and maps
        if (const void* key = ContainerMetaKey(lua_tostring(L, 1))) {
            if (SwapStateEntry(L, ctx, SLOT_DEFAULTS, key, LUA_TTABLE, top)) ctx->current->containerMetatables = true;
            return 1;
        }
    }
    Type* t = CheckHookType(L, ctx);
    if (top >= 2 && !lua_isnil(L, 2)) luaL_checktype(L, 2, LUA_TTABLE);
    lua_settop(L, 2);
    Codec codec(L, ctx);
    // Reading builds the cached table when there is none. The replacing path below returns the raw
    // old entry instead, which may be nil, and an explicit nil deletes it so that a later read
    // builds it again.
    if (top < 2) {
        codec.pushDefaultsTable(*t);
        return 1;
    }
    lua_rawgetp(L, codec.defaultsIndex(), t);
    lua_pushvalue(L, 2);
    lua_rawsetp(L, codec.defaultsIndex(), t);
    return 1;
}

int SetHook(lua_State* L, int slot, bool decode) {
    Context* ctx = Ctx(L);
    Type* t = CheckHookType(L, ctx);
    if (SwapStateEntry(L, ctx, slot, t, LUA_TFUNCTION, lua_gettop(L)))
        (decode ? t->hasDecodeHook : t->hasEncodeHook) = !lua_isnil(L, 2);
    return 1;
}

int Lhook(lua_State* L) { return SetHook(L, SLOT_DECODE_HOOKS, true); }
int Lencode_hook(lua_State* L) { return SetHook(L, SLOT_ENCODE_HOOKS, false); }

// Changes one setting of the current state only; other states keep their own options. The four
// default-value names select exclusive modes, so the last one set wins.
int Loption(lua_State* L) {
    Options& o = Ctx(L)->options();
    const std::string_view name = luaL_checkstring(L, 1);
    if (name == "enum_as_name") o.enumAsValue = false;
    else if (name == "enum_as_value") o.enumAsValue = true;
    else if (name == "int64_as_number") o.int64Mode = Int64Mode::Number;
    else if (name == "int64_as_string") o.int64Mode = Int64Mode::String;
    else if (name == "int64_as_hexstring") o.int64Mode = Int64Mode::HexString;
    else if (name == "encode_order") o.encodeOrder = true;
    else if (name == "no_encode_order") o.encodeOrder = false;
    else if (name == "encode_default_values") o.encodeDefaults = true;
    else if (name == "no_encode_default_values") o.encodeDefaults = false;
    else if (name == "auto_default_values") o.defaultMode = DefaultMode::Auto;
    else if (name == "no_default_values") o.defaultMode = DefaultMode::None;
    else if (name == "use_default_values") o.defaultMode = DefaultMode::Copy;
    else if (name == "use_default_metatable") o.defaultMode = DefaultMode::Meta;
    else if (name == "decode_default_array") o.decodeDefaultArray = true;
    else if (name == "no_decode_default_array") o.decodeDefaultArray = false;
    else if (name == "decode_default_message") o.decodeDefaultMessage = true;
    else if (name == "no_decode_default_message") o.decodeDefaultMessage = false;
    else if (name == "enable_hooks") o.hooks = true;
    else if (name == "disable_hooks") o.hooks = false;
    else if (name == "enable_enchooks") o.encodeHooks = true;
    else if (name == "disable_enchooks") o.encodeHooks = false;
    else {
        lua_pushfstring(L, "invalid option '%s'", std::string(name).c_str());
        luaL_argerror(L, 1, lua_tostring(L, -1));
    }
    return 0;
}

int Lstate(lua_State* L) {
    Context* ctx = Ctx(L);
    const int top = lua_gettop(L);
    // No argument only reads the current state, whereas an explicit nil goes on to SwapState and
    // installs a fresh one.
    if (top == 0) {
        PushCurrentState(L, ctx);
        return 1;
    }
    if (!lua_isnil(L, 1)) luaL_checkudata(L, 1, STATE_META);
    return SwapState(L, ctx, 1);
}

int Ltohex(lua_State* L) {
    const std::string_view data = CheckData(L, 1);
    std::size_t b = 0, e = 0;
    // Turns optional Lua positions into a half-open range: for 5 bytes, 2 and 3 give b = 1 and e =
    // 3, so two bytes are converted.
    RangeOf(L, 2, 3, data.size(), &b, &e);
    PushHex(L, data.substr(b, e - b));
    return 1;
}

int Lfromhex(lua_State* L) {
    const std::string_view data = CheckData(L, 1);
    std::size_t b = 0, e = 0;
    RangeOf(L, 2, 3, data.size(), &b, &e);
    PushFromHex(L, data.substr(b, e - b));
    return 1;
}

// Returns the chosen bytes as a new Lua string, which also copies the content of a buffer or slice
// out of its storage.
int Lresult(lua_State* L) {
    const std::string_view data = CheckData(L, 1);
    std::size_t b = 0, e = 0;
    RangeOf(L, 2, 3, data.size(), &b, &e);
    lua_pushlstring(L, data.data() + b, e - b);
    return 1;
}

// This must stay a true array, because luaL_newlibtable takes its size with sizeof. The null pair
// marks the end for luaL_setfuncs.
const luaL_Reg PB_FUNCTIONS[] = {
    {"load", Lload},     {"loadfile", Lloadfile}, {"clear", Lclear},   {"encode", Lencode},
    {"decode", Ldecode}, {"pack", Lpack},         {"unpack", Lunpack}, {"types", Ltypes},
    {"type", Ltype},     {"fields", Lfields},     {"field", Lfield},   {"typefmt", Ltypefmt},
    {"enum", Lenum},     {"defaults", Ldefaults}, {"hook", Lhook},     {"encode_hook", Lencode_hook},
    {"option", Loption}, {"state", Lstate},       {"tohex", Ltohex},   {"fromhex", Lfromhex},
    {"result", Lresult}, {nullptr, nullptr},
};

}  // namespace

}  // namespace modules::pb

int luaopen_pb(lua_State* L) {
    using namespace modules::pb;
    Context* ctx = GetContext(L);
    luaL_newlibtable(L, PB_FUNCTIONS);
    lua_pushlightuserdata(L, ctx);
    // Gives each function its own copy of the context pointer as upvalue 1 and pops the original,
    // leaving the library table on top. The plain pointer stays valid because the registry holds
    // the context's userdata.
    luaL_setfuncs(L, PB_FUNCTIONS, 1);
    return 1;
}
