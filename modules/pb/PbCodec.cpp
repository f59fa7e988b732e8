// The codec: Lua tables to wire bytes in field-number order, wire bytes to Lua tables in one
// pass. Lua is built as C++ here, so the Lua errors raised below unwind through these frames as
// exceptions; nothing here owns resources that need more than ordinary destructors.
#include "modules/pb/PbCodec.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace modules::pb {

namespace {

// Tells whether a length-delimited record of a repeated field holds a packed run of elements.
// Strings, bytes and messages are length-delimited themselves, so for them such a record is one
// element.
bool IsPackableType(int type) {
    return type != TYPE_STRING && type != TYPE_BYTES && type != TYPE_MESSAGE && type != TYPE_GROUP && type != TYPE_NONE;
}

// Bits rather than values are compared with zero by the encoder, so -0.0f (0x80000000) does not
// count as the default and is still written when zeros are skipped.
std::uint32_t FloatBits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
std::uint64_t DoubleBits(double d) {
    std::uint64_t u;
    std::memcpy(&u, &d, 8);
    return u;
}

// The proto3 default of an enum field: its 0 value (an enum without one defaults to the number 0).
const Field* ZeroEnumValue(const Type* t) { return t ? t->fieldByNumber(0) : nullptr; }

// A presence bitmap sized for the type, on the stack for ordinary types.
class Presence {
public:
    // Up to 256 fields use the four inline words. 257 fields need (257 + 63) / 64 = 5 words and go
    // to the vector. In the inline case bits_ points into the object itself, so a copy would still
    // refer to the words of the object it was copied from.
    explicit Presence(std::size_t fields) {
        if (fields > SMALL * 64) big_.assign((fields + 63) / 64, 0);
        bits_ = big_.empty() ? small_ : big_.data();
    }
    void set(std::size_t i) { bits_[i / 64] |= std::uint64_t{1} << (i % 64); }
    const std::uint64_t* bits() const { return bits_; }

private:
    static constexpr std::size_t SMALL = 4;
    std::uint64_t small_[SMALL] = {};
    std::vector<std::uint64_t> big_;
    std::uint64_t* bits_;
};

// A null bitmap means that no field was read. pushTypeTable relies on this to have defaults filled
// in for a message that was not in the data at all.
bool IsPresent(const std::uint64_t* bits, std::size_t i) { return bits && (bits[i / 64] >> (i % 64)) & 1; }

}  // namespace

// Leaves the state userdata and its tables on the Lua stack for the codec's work and keeps their
// absolute indices. The methods below reach names, defaults and hooks through those indices, so
// nothing may pop below them while the codec is in use.
Codec::Codec(lua_State* state, Context* ctx)
    : L(state), ctx_(ctx), opts_(ctx->options()), records_(ctx->records), recordBase_(ctx->recordTop) {
    ++ctx_->codecDepth;
    luaL_checkstack(L, 8, "pb codec");
    PushCurrentState(L, ctx);
    const int ud = lua_gettop(L);
    lua_getiuservalue(L, ud, SLOT_NAMES);
    names_ = lua_gettop(L);
    lua_getiuservalue(L, ud, SLOT_DEFAULTS);
    defaults_ = lua_gettop(L);
    // The hook tables are fetched only when their option is on. runDecodeHook and applyEncodeHook
    // test the same option before they touch the index, and that test has to stay first.
    if (opts_.hooks) {
        lua_getiuservalue(L, ud, SLOT_DECODE_HOOKS);
        decodeHooks_ = lua_gettop(L);
    }
    if (opts_.encodeHooks) {
        lua_getiuservalue(L, ud, SLOT_ENCODE_HOOKS);
        encodeHooks_ = lua_gettop(L);
    }
}

// Pushes exactly one string. nameRef is the field's slot in the state's name table, 0 until first
// use. A slot that holds no string means the number does not belong to this table, so the value
// found is popped and the name is stored under a fresh number.
void Codec::pushName(const Field& field) {
    if (field.nameRef == 0 || lua_rawgeti(L, names_, field.nameRef) != LUA_TSTRING) {
        if (field.nameRef != 0) lua_pop(L, 1);
        field.nameRef = ++ctx_->current->nameCount;
        lua_pushlstring(L, field.name.data(), field.name.size());
        lua_pushvalue(L, -1);
        lua_rawseti(L, names_, field.nameRef);
    }
}

// ---------------------------------------------------------------- encoding

void Codec::encode(const Type& type, int idx, ByteSink& out, int argIndex) {
    // Writes a whole message without a tag or length of its own. The hook runs before the type
    // check, so it may turn a value that is not a table into one. argIndex is the script's
    // argument that later errors name.
    out_ = &out;
    argIndex_ = argIndex;
    idx = applyEncodeHook(type, idx);
    if (lua_type(L, idx) != LUA_TTABLE) luaL_typeerror(L, argIndex, "table");
    encodeMessage(type, idx, 0);
}

// Writes one field with its tag, as encodeMessage would. A field whose type has been marked dead
// produces no bytes and no error.
void Codec::encodeField(const Field& field, int idx, ByteSink& out, int argIndex) {
    out_ = &out;
    argIndex_ = argIndex;
    if (field.valueType && field.valueType->dead) return;
    encodeValue(field, idx, lua_type(L, idx), 0);
}

// Passes the value at idx to the type's hook and puts the result back into the same slot, so the
// stack height is unchanged and the returned index equals the one given. A nil result keeps the
// original value. idx must be absolute, because the function is pushed before the value is read.
// The value's type may change, so callers query it again.
int Codec::applyEncodeHook(const Type& type, int idx) {
    if (!opts_.encodeHooks || !type.hasEncodeHook) return idx;
    if (lua_rawgetp(L, encodeHooks_, &type) != LUA_TFUNCTION) {
        lua_pop(L, 1);
        return idx;
    }
    lua_pushvalue(L, idx);
    lua_call(L, 1, 1);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return idx;
    }
    lua_replace(L, idx);
    return idx;
}

// fmt must take two strings: the field name, then the type found.
void Codec::fieldError(const char* fmt, const Field& field, int idx) {
    const char* got = luaL_typename(L, idx);
    // checkFieldIntegerText refuses numbers as well as unreadable text. Without this line the
    // message for such a number would say that a number was expected and a number was given.
    if (lua_type(L, idx) == LUA_TNUMBER && std::strstr(fmt, "number/'#number'")) got = "string";
    lua_pushfstring(L, fmt, field.name.c_str(), got);
    luaL_argerror(L, argIndex_, lua_tostring(L, -1));
    std::abort();  // not reached: luaL_argerror raises
}

// The path for integers given as text. LUA_TNONE stands for a type that encodeMessage did not
// query, so it is looked up here. A real number that reaches this point is refused, not rounded.
std::uint64_t Codec::checkFieldIntegerText(const Field& field, int idx, int luaType) {
    if (luaType == LUA_TNONE) luaType = lua_type(L, idx);
    std::uint64_t v = 0;
    if (luaType != LUA_TSTRING || !ToInteger(L, idx, &v))
        fieldError("number/'#number' expected for field '%s', got %s", field, idx);
    return v;
}

double Codec::checkFieldNumber(const Field& field, int idx, int luaType) {
    if (luaType == LUA_TNUMBER) return lua_tonumber(L, idx);
    // With the type unknown, one lua_tonumberx call covers numbers and the strings Lua itself can
    // convert. What it rejects gets a second chance through ToNumber, which a value known to be a
    // string goes to directly.
    if (luaType == LUA_TNONE) {
        int isNumber = 0;
        const lua_Number n = lua_tonumberx(L, idx, &isNumber);
        if (isNumber) return n;
        luaType = lua_type(L, idx);
    }
    double d = 0;
    if (luaType != LUA_TSTRING || !ToNumber(L, idx, &d))
        fieldError("number/'#number' expected for field '%s', got %s", field, idx);
    return d;
}

// The enum's hook may replace the value first. Text is then tried as a value name and, failing
// that, as an integer: with RED = 1, "RED" gives 1. luaType must be a real type here, since
// LUA_TNONE would land in the error branch, so enum fields must not be marked plainValue.
std::uint64_t Codec::checkEnum(const Field& field, int idx, int luaType) {
    if (field.valueType && opts_.encodeHooks && field.valueType->hasEncodeHook) {
        idx = applyEncodeHook(*field.valueType, idx);
        luaType = lua_type(L, idx);
    }
    std::uint64_t v = 0;
    switch (luaType) {
        case LUA_TNUMBER: return checkFieldInteger(field, idx, luaType);
        case LUA_TSTRING: {
            if (field.valueType)
                if (const Field* ev = keyField(*field.valueType, idx)) return static_cast<std::uint64_t>(ev->number);
            if (ToInteger(L, idx, &v)) return v;
            const char* s = lua_tostring(L, idx);
            lua_pushfstring(L, "can not encode unknown enum '%s' at field '%s'", s, field.name.c_str());
            luaL_argerror(L, argIndex_, lua_tostring(L, -1));
            return 0;
        }
        default: fieldError("number/string expected at enum field '%s', got %s", field, idx);
    }
}

// top must be the current stack top, because luaL_checkstack counts from there. With nothing
// granted yet, top 10 and 20 slots need 30; 52 are requested and 62 recorded as granted.
void Codec::ensureStack(int top, int slots) {
    // Room granted to this call stays granted (the stack never shrinks below it), so only a
    // need beyond what was granted asks Lua again, with some to spare.
    const int need = top + slots;
    if (need <= stackGranted_) return;
    luaL_checkstack(L, slots + 32, "pb encode");
    stackGranted_ = need + 32;
}

// Completes a length prefix once the body is written. One byte at start - 1 was reserved for it,
// which is enough for bodies below 128 bytes.
void Codec::endLength(std::size_t start) {
    const std::size_t len = out_->size() - start;
    if (len < 0x80) {
        out_->data()[start - 1] = static_cast<char>(len);
        return;
    }
    // A longer body has to move up. For 300 bytes the prefix takes two, so the buffer grows by
    // one, the body shifts by one and AC 02 is written at start - 1. The data pointer is taken
    // after the resize, which may move the buffer, and memmove is needed because the two ranges
    // overlap.
    const std::size_t n = VarintSize(len);
    out_->resize(out_->size() + n - 1);
    char* d = out_->data();
    std::memmove(d + start - 1 + n, d + start, len);
    WriteVarintTo(d + start - 1, len);
}

const Field* Codec::keyField(const Type& type, int keyIdx) {
    if (const Field* f = internedField(type, keyIdx)) return f;
    if (lua_type(L, keyIdx) != LUA_TSTRING) return nullptr;
    // Long strings are not interned: look them up by their text.
    std::size_t len = 0;
    // The type check above must come first: lua_tolstring turns a number into a string in place,
    // and changing a key on the stack would upset the lua_next walk that uses it.
    const char* s = lua_tolstring(L, keyIdx, &len);
    return type.fieldByName(std::string_view(s, len));
}

void Codec::buildKeys(const Type& type) {
    // Interned names are the strings scripts use as keys, so their identities find fields.
    // The names stay referenced by the state's name table, so an identity match is that very
    // string: no other live object shares its address (values without one, numbers and
    // booleans among them, give no identity at all).
    std::vector<const void*> keys;
    // keys[i] belongs to type.fields[i], so the order of this loop must stay that of the field
    // vector.
    keys.reserve(type.fields.size());
    for (const Field& f : type.fields) {
        pushName(f);
        keys.push_back(lua_topointer(L, -1));
        lua_pop(L, 1);
    }
    type.setKeys(keys);
}

// One walk of the table in its own order collects the values of known fields on the stack;
// they are then written in field-number order. Keys that are not strings name no field;
// number keys are refused the way the table walk of the reference library refuses them.
void Codec::encodeMessage(const Type& type, int idx, int depth) {
    // Also ends the recursion for a table that contains itself through a message field.
    if (depth > MAX_DEPTH) luaL_error(L, "message nesting too deep");
    // A type that is not a message has no room for records, so its string keys are passed over,
    // while a number key still raises the error below.
    const std::size_t room = type.kind == Type::Kind::Message ? type.fields.size() : 0;
    const int first = lua_gettop(L) + 1;
    ensureStack(first - 1, 2 * static_cast<int>(room) + 8);
    // Distinct keys name distinct fields, so a record per field is room enough. Records are
    // reached by index: a finalizer run by an allocation may encode too and move the vector.
    const std::size_t base = ctx_->recordTop;
    if (records_.size() < base + room) records_.resize(std::max<std::size_t>(base + room, 2 * records_.size()));
    // The range is claimed before the walk starts. Code that encodes in the middle of it, such as
    // a finalizer or a nested message, begins above this mark and leaves our records alone.
    ctx_->recordTop = base + room;
    std::size_t kept = 0;
    // Tracks whether the fields happened to arrive in rising number order, in which case no sort
    // is needed. The lowest 64-bit value lets the first field pass the test.
    bool ordered = true;
    std::int64_t last = INT64_MIN;
    lua_pushnil(L);
    while (lua_next(L, idx)) {
        const Field* f = room ? internedField(type, -2) : nullptr;
        if (!f) {
            const int keyType = lua_type(L, -2);
            if (keyType == LUA_TNUMBER) luaL_error(L, "invalid key to 'next'");
            if (keyType == LUA_TSTRING && room) f = keyField(type, -2);
        }
        // Fields of dead types are dropped like unknown keys. The last condition keeps the writes
        // inside the claimed range.
        if (!f || (f->valueType && f->valueType->dead) || kept == room) {
            lua_pop(L, 1);
            continue;
        }
        // The value stays on the stack (two slots per kept field: value, then the copy of its
        // key that continues the walk). Plain numbers and booleans need no type query.
        records_[base + kept] =
            EncodeRecord{f, f->plainValue ? LUA_TNONE : lua_type(L, -1), first + 2 * static_cast<int>(kept) + 1};
        // With first = 10, the first key is at 10 and its value at 11, and the key copy goes to
        // 12. lua_next consumes that copy and puts the next key at 12 and its value at 13, so
        // value slots are first + 2 * kept + 1.
        ++kept;
        lua_pushvalue(L, -2);
        ordered = ordered && f->number > last;
        last = f->number;
    }
    // This pointer is valid only until the next Lua call or nested encode, so it must not be used
    // past the sort.
    EncodeRecord* records = records_.data() + base;  // no Lua runs while sorting
    if (!ordered && kept > 32) {
        std::sort(records, records + kept,
                  [](const EncodeRecord& a, const EncodeRecord& b) { return a.field->number < b.field->number; });
    } else if (!ordered) {
        // few fields as a rule: insertion sort
        for (std::size_t i = 1; i < kept; ++i) {
            const EncodeRecord r = records[i];
            std::size_t j = i;
            for (; j > 0 && records[j - 1].field->number > r.field->number; --j) records[j] = records[j - 1];
            records[j] = r;
        }
    }
    // Nested messages and hooks add records above ours and may move the vector: index afresh.
    for (std::size_t i = 0; i < kept; ++i) {
        const EncodeRecord r = records_[base + i];
        // A hook run in here replaces the value in its own slot, so the slots of the records still
        // waiting are not shifted.
        encodeValue(*r.field, r.slot, r.luaType, depth);
    }
    // Releases our range for the next message, then drops the collected keys and values together.
    ctx_->recordTop = base;
    lua_settop(L, first - 1);
}

// Picks the writer for a field. The map test precedes the general repeated one because a map is a
// repeated message on the wire, but a table of key-value pairs in Lua. A zero is left out only for
// a proto3Implicit field while encodeDefaults is off.
void Codec::encodeValue(const Field& f, int idx, int luaType, int depth) {
    if (f.repeated) {
        if (f.valueType && f.valueType->mapEntry && f.type == TYPE_MESSAGE) return encodeMap(f, idx, luaType, depth);
        return encodeRepeated(f, idx, luaType, depth);
    }
    if (f.type == TYPE_MESSAGE) return encodeNested(f, idx, luaType, depth, false);
    encodeScalar(f, idx, luaType, true, f.proto3Implicit && !opts_.encodeDefaults);
}

// Writes tag, length and body of a message value. A missing or dead type writes nothing. With
// dropEmpty, which encodeMap sets for its values, an empty body takes its tag and length byte back
// out. Elsewhere an empty table is still written with length 0, so the reader can tell that the
// field was set.
void Codec::encodeNested(const Field& f, int idx, int luaType, int depth, bool dropEmpty) {
    if (!f.valueType || f.valueType->dead) return;
    if (opts_.encodeHooks && f.valueType->hasEncodeHook) {
        idx = applyEncodeHook(*f.valueType, idx);
        luaType = lua_type(L, idx);
    }
    if (luaType != LUA_TTABLE) fieldError("table expected at field '%s', got %s", f, idx);
    const std::size_t before = out_->size();
    putFieldTag(f);
    const std::size_t start = beginLength();
    encodeMessage(*f.valueType, idx, depth + 1);
    if (dropEmpty && out_->size() == start) {
        out_->resize(before);
        return;
    }
    endLength(start);
}

// Elements 1, 2, ... up to the first nil, pushed a batch at a time so that one stack reset
// serves the whole batch. Returns the number of elements.
template <typename Body>
lua_Integer Codec::forEachElement(int idx, Body&& body) {
    constexpr int BATCH = 16;
    const int first = lua_gettop(L) + 1;
    // Room for a full batch plus the nil that ends the list.
    ensureStack(first - 1, BATCH + 4);
    int types[BATCH];
    lua_Integer next = 1;
    while (true) {
        int n = 0;
        bool end = false;
        // The first nil ends the list, so {1, nil, 3} counts as one element.
        while (n < BATCH) {
            const int t = lua_rawgeti(L, idx, next + n);
            if (t == LUA_TNIL) {
                end = true;
                break;
            }
            types[n++] = t;
        }
        // The types read above are handed on so that the writers need not ask Lua again. Whatever
        // the body leaves above the batch is removed by the reset that follows.
        for (int k = 0; k < n; ++k) body(first + k, types[k]);
        lua_settop(L, first - 1);
        // With 18 elements, next goes from 1 to 17 and then to 19, and 18 is returned. With
        // exactly 16, the second round reads nil at index 17, adds nothing and returns 16.
        next += n;
        if (end) return next - 1;
    }
}

// Zeros and empty messages inside a list are written too, since leaving one out would move the
// later elements to other indices.
void Codec::encodeRepeated(const Field& f, int idx, int luaType, int depth) {
    if (luaType != LUA_TTABLE) fieldError("table expected at field '%s', got %s", f, idx);
    // A packed field has one tag and one length for the whole list, and its elements carry no
    // tags.
    if (f.packed) {
        const std::size_t before = out_->size();
        putTag(f.number, WIRE_BYTES);
        const std::size_t start = beginLength();
        const lua_Integer n = forEachElement(idx, [&](int at, int t) { encodeScalar(f, at, t, false, false); });
        // The element count is known only after the walk, so the tag and length byte are already
        // in the buffer. For an empty proto3 list they are cut off again; otherwise the field
        // stays as a record of length 0.
        if (n == 0 && f.owner && f.owner->proto3 && !opts_.encodeDefaults) {
            out_->resize(before);
            return;
        }
        endLength(start);
        return;
    }
    if (f.type == TYPE_MESSAGE) forEachElement(idx, [&](int at, int t) { encodeNested(f, at, t, depth, false); });
    else forEachElement(idx, [&](int at, int t) { encodeScalar(f, at, t, true, false); });
}

// Writes one length-delimited entry per pair, with the key as field 1 and the value as field 2.
// Pairs follow lua_next's order, so two tables with equal content may give different bytes. Zero
// keys and values are left out: {[0] = 0} becomes an entry of length 0, and decodeMapEntry fills
// both back in from their defaults.
void Codec::encodeMap(const Field& f, int idx, int luaType, int depth) {
    if (luaType != LUA_TTABLE) fieldError("table expected at field '%s', got %s", f, idx);
    const Type& entry = *f.valueType;
    const Field* key = entry.fieldByNumber(1);
    const Field* value = entry.fieldByNumber(2);
    // The stack index of the value, with the key right below it. From a stack height of 10 the key
    // lands at 11 and the value at 12.
    const int top = lua_gettop(L) + 2;
    lua_pushnil(L);
    while (lua_next(L, idx)) {
        putTag(f.number, WIRE_BYTES);
        const std::size_t start = beginLength();
        if (key) encodeScalar(*key, top - 1, lua_type(L, top - 1), true, true);
        if (value) {
            const int t = lua_type(L, top);
            if (value->type == TYPE_MESSAGE) encodeNested(*value, top, t, depth + 1, true);
            else encodeScalar(*value, top, t, true, true);
        }
        endLength(start);
        // Drops the value and leaves the key, which lua_next needs to continue.
        lua_settop(L, top - 1);
    }
}

// Writes one value, with its tag when withTag is set. For scalars the value is checked before the
// tag goes out, so neither a skipped default nor a type error leaves a lone tag in the buffer.
// False means that nothing was written.
bool Codec::encodeScalar(const Field& f, int idx, int luaType, bool withTag, bool skipZero) {
    switch (f.type) {
        case TYPE_INT32:
        case TYPE_UINT32:
        case TYPE_INT64:
        case TYPE_UINT64:
        case TYPE_SINT32:
        case TYPE_SINT64: {
            const std::uint64_t v = checkFieldInteger(f, idx, luaType);
            if (skipZero && v == 0) return false;
            if (withTag) putFieldTag(f);
            switch (f.type) {
                // The value is cut to 32 bits and then sign-extended, as the wire format wants for
                // int32: -1 takes ten bytes. As uint32 the same -1 becomes 4294967295 in five
                // bytes, and as sint32 zigzag turns it into 1.
                case TYPE_INT32:
                    out_->putVarint(
                        static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(v))));
                    break;
                case TYPE_UINT32: out_->putVarint(static_cast<std::uint32_t>(v)); break;
                case TYPE_SINT32: out_->putVarint(EncodeZigzag32(static_cast<std::int32_t>(v))); break;
                case TYPE_SINT64: out_->putVarint(EncodeZigzag64(static_cast<std::int64_t>(v))); break;
                default: out_->putVarint(v); break;
            }
            return true;
        }
        // Signed and unsigned share this branch because the low 32 bits are the same in two's
        // complement.
        case TYPE_FIXED32:
        case TYPE_SFIXED32: {
            const std::uint64_t v = checkFieldInteger(f, idx, luaType);
            if (skipZero && v == 0) return false;
            if (withTag) putFieldTag(f);
            out_->putLe32(static_cast<std::uint32_t>(v));
            return true;
        }
        case TYPE_FIXED64:
        case TYPE_SFIXED64: {
            const std::uint64_t v = checkFieldInteger(f, idx, luaType);
            if (skipZero && v == 0) return false;
            if (withTag) putFieldTag(f);
            out_->putLe64(v);
            return true;
        }
        // Lua truth applies and no type is refused: nil and false give 0, while the number 0 and
        // an empty string give 1.
        case TYPE_BOOL: {
            const bool b = lua_toboolean(L, idx);
            if (skipZero && !b) return false;
            if (withTag) putFieldTag(f);
            out_->putByte(b ? 1 : 0);
            return true;
        }
        case TYPE_FLOAT: {
            const std::uint32_t bits = FloatBits(DoubleToFloat(checkFieldNumber(f, idx, luaType)));
            if (skipZero && bits == 0) return false;
            if (withTag) putFieldTag(f);
            out_->putLe32(bits);
            return true;
        }
        case TYPE_DOUBLE: {
            const std::uint64_t bits = DoubleBits(checkFieldNumber(f, idx, luaType));
            if (skipZero && bits == 0) return false;
            if (withTag) putFieldTag(f);
            out_->putLe64(bits);
            return true;
        }
        case TYPE_STRING:
        case TYPE_BYTES: {
            // Numbers are refused here, not converted to text. The type must have been queried, as
            // LUA_TNONE would fail this test.
            if (luaType != LUA_TSTRING) fieldError("string expected for field '%s', got %s", f, idx);
            std::size_t len = 0;
            const char* s = lua_tolstring(L, idx, &len);
            if (skipZero && len == 0) return false;
            if (withTag) putFieldTag(f);
            out_->putVarint(len);
            out_->putBytes(s, len);
            return true;
        }
        case TYPE_ENUM: {
            if (f.valueType && f.valueType->dead) return false;
            const std::uint64_t v = checkEnum(f, idx, luaType);
            if (skipZero && v == 0) return false;
            if (withTag) putFieldTag(f);
            out_->putVarint(v);
            return true;
        }
        case TYPE_MESSAGE: encodeNested(f, idx, luaType, 0, false); return true;
        case TYPE_NONE:
            lua_pushfstring(L, "unknown type %s", FieldTypeName(f.type));
            lua_error(L);
            return false;
        // Types without a case, groups among them, write nothing and raise nothing.
        default: return false;
    }
}

// ---------------------------------------------------------------- decoding

void Codec::fail(const char* what, const char* at) {
    luaL_error(L, "%s at offset %d", what, offset(at));
    std::abort();
}

// Reads a length and returns a pointer to that many bytes in the input itself, with p moved past
// them. The length is compared with the bytes left before it is added to a pointer, so no pointer
// beyond the end is formed. A length of 3 with two bytes left raises the unfinished error.
const char* Codec::readBytes(const char*& p, const char* end, std::size_t* len) {
    std::uint64_t n = 0;
    const std::size_t used = ReadVarint(p, end, &n);
    if (used == 0) fail("invalid varint value", p);
    const char* data = p + used;
    // Lengths with the top bit set get their own message, in which they are shown as signed
    // numbers.
    if (n > static_cast<std::uint64_t>(INT64_MAX))
        luaL_error(L, "invalid bytes length: %d (at offset %d)", static_cast<int>(static_cast<std::int64_t>(n)),
                   offset(data));
    if (n > static_cast<std::uint64_t>(end - data))
        luaL_error(L, "unfinished bytes (len %d at offset %d)", static_cast<int>(n), offset(data));
    *len = static_cast<std::size_t>(n);
    p = data + n;
    return data;
}

// Unknown fields are skipped leniently, as the reference does: a value that cannot be skipped
// (bad wire type, running past the end) is ignored and reading goes on right after its tag.
const char* Codec::skipUnknown(int wire, std::uint32_t number, const char* p, const char* end) {
    std::uint64_t v;
    switch (wire) {
        case WIRE_VARINT: {
            const std::size_t used = ReadVarint(p, end, &v);
            return used ? p + used : p;
        }
        case WIRE_64BIT: return end - p < 8 ? p : p + 8;
        case WIRE_32BIT: return end - p < 4 ? p : p + 4;
        case WIRE_BYTES: {
            const std::size_t used = ReadVarint(p, end, &v);
            if (used == 0 || v > static_cast<std::uint64_t>(end - p - used)) return p;
            return p + used + static_cast<std::size_t>(v);
        }
        case WIRE_GSTART: {
            // A trial cursor: if the group turns out broken, p is returned as it came.
            const char* q = p;
            for (int depth = 0; depth <= MAX_DEPTH;) {
                const std::size_t used = ReadVarint(q, end, &v);
                if (used == 0) return p;
                q += used;
                const auto tag = static_cast<std::uint32_t>(v);
                const int w = static_cast<int>(tag & 7);
                if (w == WIRE_GEND) {
                    // The end tag of the outermost group must carry the field number the group
                    // began with. For inner groups only the nesting depth is counted.
                    if (depth == 0) return (tag >> 3) == number ? q : p;
                    --depth;
                    continue;
                }
                if (w == WIRE_GSTART) {
                    ++depth;
                    continue;
                }
                // Values inside the group are skipped by this same function. No progress means
                // that the value could not be skipped, and then the whole group is given up.
                const char* next = skipUnknown(w, tag >> 3, q, end);
                if (next == q && w != WIRE_GEND) return p;
                q = next;
            }
            return p;
        }
        default: return p;
    }
}

void Codec::checkWire(const Field& f, int wire, const char* at) {
    // no wire type fits a field of type 0
    const int want = f.type == TYPE_NONE ? -1 : NaturalWireType(f.type);
    if (wire == want) return;
    luaL_error(L, "type mismatch for %s%sfield '%s' at offset %d, %s expected for type %s, got %s",
               f.packed ? "packed " : "", f.repeated ? "repeated " : "", f.name.c_str(), offset(at), WireTypeName(want),
               FieldTypeName(f.type), WireTypeName(wire));
}

// Leaves one value on the stack: the filled table, or what the hook returned instead. A tableIdx
// of 0 asks for a new table; otherwise the caller's table is extended and gets no defaults.
void Codec::decode(const Type& type, std::string_view data, int tableIdx, bool runHook) {
    // Error offsets are counted from here. The chain is reset because a Lua error raised during an
    // earlier decode unwinds past the lines that shrink it.
    base_ = data.data();
    chainSize_ = 0;
    if (tableIdx) lua_pushvalue(L, tableIdx);
    else lua_createtable(L, 0, static_cast<int>(type.fields.size()));
    decodeMessage(type, data.data(), data.data() + data.size(), tableIdx != 0, 0);
    if (runHook) runDecodeHook(type);
}

// Works on the value at the top of the stack. The hook's result takes its place unless that is
// nil, so the stack height is the same on each path.
void Codec::runDecodeHook(const Type& type) {
    if (!opts_.hooks || !type.hasDecodeHook) return;
    if (lua_rawgetp(L, decodeHooks_, &type) != LUA_TFUNCTION) {
        lua_pop(L, 1);
        return;
    }
    lua_pushvalue(L, -2);
    lua_call(L, 1, 1);
    if (lua_isnil(L, -1)) lua_pop(L, 1);
    else lua_replace(L, -2);
}

void Codec::pushEnum(const Field& f, std::uint64_t v) {
    // Enum numbers are 32-bit, so the varint is cut down first: -1 sent as ten bytes finds the
    // value numbered -1.
    const Field* ev = f.valueType ? f.valueType->fieldByNumber(static_cast<std::int32_t>(v)) : nullptr;
    // A known number becomes its name, or stays a number under enumAsValue. An unknown one is
    // passed on as the full 64-bit integer, so the script still sees what was sent.
    if (ev && !opts_.enumAsValue) pushName(*ev);
    else if (ev) PushInteger(L, ev->number, false, opts_.int64Mode);
    else PushInteger(L, static_cast<std::int64_t>(v), true, opts_.int64Mode);
    if (opts_.hooks && f.valueType && f.valueType->hasDecodeHook) runDecodeHook(*f.valueType);
}

// Pushes exactly one value and moves p past it. The caller has matched the wire type already. For
// a packed run, end is the end of that run, so an element cannot read into the next field.
void Codec::pushValue(const Field& f, const char*& p, const char* end, int depth) {
    switch (f.type) {
        case TYPE_INT32:
        case TYPE_UINT32:
        case TYPE_INT64:
        case TYPE_UINT64:
        case TYPE_SINT32:
        case TYPE_SINT64:
        case TYPE_BOOL:
        case TYPE_ENUM: {
            std::uint64_t v = 0;
            const std::size_t used = ReadVarint(p, end, &v);
            if (used == 0) fail("invalid varint value", p);
            p += used;
            switch (f.type) {
                case TYPE_INT32: lua_pushinteger(L, static_cast<std::int32_t>(v)); break;
                case TYPE_UINT32: lua_pushinteger(L, static_cast<std::uint32_t>(v)); break;
                case TYPE_SINT32: lua_pushinteger(L, DecodeZigzag32(static_cast<std::uint32_t>(v))); break;
                case TYPE_INT64: PushInteger(L, static_cast<std::int64_t>(v), false, opts_.int64Mode); break;
                case TYPE_UINT64: PushInteger(L, static_cast<std::int64_t>(v), true, opts_.int64Mode); break;
                case TYPE_SINT64: PushInteger(L, DecodeZigzag64(v), false, opts_.int64Mode); break;
                case TYPE_BOOL: lua_pushboolean(L, v != 0); break;
                default: pushEnum(f, v); break;
            }
            return;
        }
        case TYPE_FIXED32:
        case TYPE_SFIXED32:
        case TYPE_FLOAT: {
            if (end - p < 4) fail("invalid fixed32 value", p);
            const std::uint32_t v = ReadLe32(p);
            p += 4;
            if (f.type == TYPE_FIXED32) lua_pushinteger(L, v);
            else if (f.type == TYPE_SFIXED32) lua_pushinteger(L, static_cast<std::int32_t>(v));
            else {
                float fl;
                std::memcpy(&fl, &v, 4);
                // The float is widened to a Lua number, so 0.1 sent as a float reads as
                // 0.10000000149011612.
                lua_pushnumber(L, fl);
            }
            return;
        }
        case TYPE_FIXED64:
        case TYPE_SFIXED64:
        case TYPE_DOUBLE: {
            if (end - p < 8) fail("invalid fixed64 value", p);
            const std::uint64_t v = ReadLe64(p);
            p += 8;
            if (f.type == TYPE_DOUBLE) {
                double d;
                std::memcpy(&d, &v, 8);
                lua_pushnumber(L, d);
            } else {
                PushInteger(L, static_cast<std::int64_t>(v), f.type == TYPE_FIXED64, opts_.int64Mode);
            }
            return;
        }
        case TYPE_STRING:
        case TYPE_BYTES: {
            std::size_t len = 0;
            const char* data = readBytes(p, end, &len);
            lua_pushlstring(L, data, len);
            return;
        }
        case TYPE_MESSAGE: {
            std::size_t len = 0;
            const char* data = readBytes(p, end, &len);
            // Bounds the recursion on hostile or damaged input, and with it the number of entries
            // decodeMessage adds to the chain.
            if (depth >= MAX_DEPTH) fail("message nesting too deep", data);
            const Type& t = *f.valueType;
            lua_createtable(L, 0, static_cast<int>(t.fields.size()));
            // The nested table is new even when the outer one came from the caller, so it does
            // receive defaults.
            decodeMessage(t, data, data + len, false, depth + 1);
            runDecodeHook(t);
            return;
        }
        // decodeMessage and decodeMapEntry skip groups before they get here, and a field of type 0
        // is either skipped or stopped by checkWire. That matters because this branch does not
        // advance p.
        default: lua_pushnil(L); return;
    }
}

// Pushes a new table for a list or map and gives it a metatable if one is set.
void Codec::newContainer(const Field& f, bool isMap, int sizeHint) {
    lua_createtable(L, sizeHint, 0);
    const char* key = isMap ? "*map" : "*array";
    // The owner's defaults table names the metatable under use_default_metatable; otherwise the
    // state-wide one that pb.defaults("*array"/"*map", mt) set applies.
    if (opts_.defaultMode == DefaultMode::Meta && f.owner) {
        pushDefaultsTable(*f.owner);
        const bool own = lua_getfield(L, -1, key) == LUA_TTABLE;
        // The stack holds the container, the defaults table and the metatable, so the container is
        // at -3. Setting pops the metatable, and the pop after it removes the defaults table.
        if (own) lua_setmetatable(L, -3);
        else lua_pop(L, 1);
        lua_pop(L, 1);
        if (own) return;
    }
    if (!ctx_->current->containerMetatables) return;
    if (lua_rawgetp(L, defaults_, isMap ? &MAP_META_KEY : &ARRAY_META_KEY) == LUA_TTABLE) lua_setmetatable(L, -2);
    else lua_pop(L, 1);
}

// Leaves the field's table on top of the stack. A table already there is reused, so records of one
// field that are split up by other fields, or data decoded into a caller's table, continue the
// same list or map. Something other than a table is replaced.
void Codec::pushContainer(const Field& f, int table, bool isMap, int sizeHint) {
    pushName(f);
    if (lua_rawget(L, table) == LUA_TTABLE) return;
    lua_pop(L, 1);
    newContainer(f, isMap, sizeHint);
    pushName(f);
    // lua_rawset consumes the name and this copy, and the container itself remains for the caller.
    lua_pushvalue(L, -2);
    lua_rawset(L, table);
}

// Elements of a packed record: fixed-size types by length, varints by their last bytes.
static std::size_t PackedCount(int type, const char* p, std::size_t len) {
    switch (NaturalWireType(type)) {
        case WIRE_32BIT: return len / 4;
        case WIRE_64BIT: return len / 8;
        default: {
            // The last byte of a varint has its high bit clear. The bytes 01 AC 02 contain two
            // such bytes, so they hold two elements, 1 and 300.
            std::size_t n = 0;
            for (std::size_t i = 0; i < len; ++i) n += static_cast<unsigned char>(p[i]) < 0x80;
            return n;
        }
    }
}

// Records of one tag that follow each other from `p` (the value of the first one starts at
// `p`): the size of the array they fill, when the elements come unpacked.
static std::size_t RunLength(std::uint64_t tag, int wire, const char* p, const char* end) {
    // For tag 08 and the bytes 01 08 02 08 03 this counts three records. A value that cannot be
    // read counts as one more and ends the scan; the real decoding reports it later. The result
    // only presizes a table, so the cap of 65536 limits the scan without limiting the data.
    std::size_t n = 0;
    while (n < (1u << 16)) {
        std::uint64_t v = 0;
        std::size_t used = 0;
        switch (wire) {
            case WIRE_VARINT: used = ReadVarint(p, end, &v); break;
            case WIRE_64BIT: used = end - p >= 8 ? 8 : 0; break;
            case WIRE_32BIT: used = end - p >= 4 ? 4 : 0; break;
            case WIRE_BYTES:
                used = ReadVarint(p, end, &v);
                if (used == 0 || v > static_cast<std::uint64_t>(end - p - used)) return n + 1;
                used += static_cast<std::size_t>(v);
                break;
            default: return n + 1;
        }
        if (used == 0) return n + 1;
        p += used;
        ++n;
        std::uint64_t next = 0;
        const std::size_t t = ReadVarint(p, end, &next);
        if (t == 0 || next != tag) return n;
        p += t;
    }
    return n;
}

// Both forms are accepted whatever the schema says: a length-delimited record of a packable type
// is read as a run, and otherwise one element is read. n is the current length of the array and is
// carried on by the caller between records.
void Codec::decodeRepeated(const Field& f, int wire, const char*& p, const char* end, int arr, lua_Integer& n,
                           int depth) {
    if (wire == WIRE_BYTES && IsPackableType(f.type)) {
        std::size_t len = 0;
        const char* q = readBytes(p, end, &len);
        const char* qend = q + len;
        while (q < qend) {
            pushValue(f, q, qend, depth);
            lua_rawseti(L, arr, ++n);
        }
    } else {
        checkWire(f, wire, p);
        pushValue(f, p, end, depth);
        lua_rawseti(L, arr, ++n);
    }
}

// Reads one key-value entry into the field's map and leaves the stack as it found it.
void Codec::decodeMapEntry(const Field& f, const char*& p, const char* end, int table, int depth) {
    std::size_t len = 0;
    const char* q = readBytes(p, end, &len);
    const char* qend = q + len;
    pushContainer(f, table, true, 0);
    const int map = lua_gettop(L);
    const Type& entry = *f.valueType;
    const Field* key = entry.fieldByNumber(1);
    const Field* value = entry.fieldByNumber(2);
    // Two nil placeholders, for the key at map + 1 and the value at map + 2. The field numbers 1
    // and 2 thus serve as offsets, and if a part occurs twice in the entry the last one wins.
    lua_pushnil(L);
    lua_pushnil(L);
    bool haveKey = false, haveValue = false;
    while (q < qend) {
        std::uint64_t tag = 0;
        const std::size_t used = ReadVarint(q, qend, &tag);
        // An unfinished tag ends the entry without an error, as it does for a message.
        if (used == 0) break;
        q += used;
        const auto t32 = static_cast<std::uint32_t>(tag);
        const int wire = static_cast<int>(t32 & 7);
        const std::uint32_t number = t32 >> 3;
        const Field* which = number == 1 ? key : number == 2 ? value : nullptr;
        if (!which || which->repeated || which->type == TYPE_NONE || which->type == TYPE_GROUP) {
            q = skipUnknown(wire, number, q, qend);
            continue;
        }
        checkWire(*which, wire, q);
        pushValue(*which, q, qend, depth);
        lua_replace(L, map + static_cast<int>(number));
        (number == 1 ? haveKey : haveValue) = true;
    }
    // A missing part is filled in as if the type were proto3, even when it is not, because an
    // encoder may leave out zero keys and values. For a missing message value that means a table
    // with its own defaults.
    if (!haveKey && key && pushFieldDefault(*key, true)) lua_replace(L, map + 1);
    if (!haveValue && value) {
        if (value->type == TYPE_MESSAGE && value->valueType) {
            pushTypeTable(*value->valueType);
            lua_replace(L, map + 2);
        } else if (pushFieldDefault(*value, true)) {
            lua_replace(L, map + 2);
        }
    }
    // lua_rawset raises on a nil key, so a pair that is still incomplete is dropped and only the
    // map is left to pop.
    if (lua_isnil(L, map + 1) || lua_isnil(L, map + 2)) lua_settop(L, map);
    else lua_rawset(L, map);
    lua_pop(L, 1);
}

// Fills the table on top of the stack from the bytes p to end and leaves the stack at the same
// height.
void Codec::decodeMessage(const Type& type, const char* p, const char* end, bool existing, int depth) {
    luaL_checkstack(L, 10, "pb decode");
    const int table = lua_gettop(L);
    Presence present(type.fields.size());
    // The chain lists the types being decoded from the outermost inwards. fillDefaults consults it
    // to stop types that contain themselves.
    chain_[chainSize_++] = &type;
    const Field* first = type.fields.data();
    // The array of the repeated field read last stays on the stack while records of that field
    // follow each other.
    const Field* open = nullptr;
    int arr = 0;
    lua_Integer arrLen = 0;
    while (p < end) {
        std::uint64_t tag = 0;
        const std::size_t used = ReadVarint(p, end, &tag);
        if (used == 0) break;  // an unfinished tag ends the message
        p += used;
        const auto t32 = static_cast<std::uint32_t>(tag);
        const int wire = static_cast<int>(t32 & 7);
        const std::uint32_t number = t32 >> 3;
        const Field* f = type.kind == Type::Kind::Message ? type.fieldByNumber(number) : nullptr;
        if (!f || f->type == TYPE_GROUP || (f->type == TYPE_MESSAGE && !f->valueType) ||
            (f->valueType && f->valueType->dead)) {
            p = skipUnknown(wire, number, p, end);
            continue;
        }
        // The bitmap is indexed by the field's position in the type, not by its number.
        // fillDefaults walks the same positions.
        present.set(static_cast<std::size_t>(f - first));
        if (f->repeated) {
            if (f->type == TYPE_MESSAGE && f->valueType->mapEntry) {
                if (wire != WIRE_BYTES) checkWire(*f, wire, p);
                decodeMapEntry(*f, p, end, table, depth);
            } else {
                // An open array stays put when singular fields or map entries come in between,
                // since those leave the stack height unchanged and arr is an absolute index. It is
                // closed when another repeated field starts or the message ends.
                if (f != open) {
                    if (open) lua_pop(L, 1);
                    int hint = 0;
                    if (wire == WIRE_BYTES && IsPackableType(f->type)) {
                        std::uint64_t len = 0;
                        // This length is read ahead merely to size the array. One that runs past
                        // the end gives no hint here and is reported by decodeRepeated. The cap of
                        // about a million keeps a large record from reserving more than that up
                        // front.
                        const std::size_t lenUsed = ReadVarint(p, end, &len);
                        if (lenUsed && len <= static_cast<std::uint64_t>(end - p - lenUsed))
                            hint = static_cast<int>(
                                std::min<std::size_t>(PackedCount(f->type, p + lenUsed, len), 1u << 20));
                    } else {
                        hint = static_cast<int>(RunLength(tag, wire, p, end));
                    }
                    pushContainer(*f, table, false, hint);
                    open = f;
                    arr = lua_gettop(L);
                    // Appending starts after what is already there. If a field had one element
                    // before another list interrupted it, its next element goes to index 2.
                    arrLen = static_cast<lua_Integer>(lua_rawlen(L, arr));
                }
                decodeRepeated(*f, wire, p, end, arr, arrLen, depth);
            }
            continue;
        }
        checkWire(*f, wire, p);
        pushName(*f);
        pushValue(*f, p, end, depth);
        lua_rawset(L, table);
        // The table also records which member of the oneof was read: for a field "id" in a oneof
        // "key", t.key becomes "id". If several members arrive, the last one is named.
        if (f->oneof >= 0) {
            const std::string& oneof = type.oneofs[static_cast<std::size_t>(f->oneof)];
            lua_pushlstring(L, oneof.data(), oneof.size());
            pushName(*f);
            lua_rawset(L, table);
        }
    }
    if (open) lua_pop(L, 1);
    // A table the caller gave gets only what the data holds.
    if (!existing) fillDefaults(type, present.bits(), table, depth);
    --chainSize_;
}

// Gives a decoded table what the data did not hold. Three choices are made separately: copying
// scalar defaults, creating empty containers and creating nested message tables. Auto copies for
// proto3 types alone, while Meta attaches the shared defaults table as a metatable instead of
// copying.
void Codec::fillDefaults(const Type& type, const std::uint64_t* present, int table, int depth) {
    if (type.kind != Type::Kind::Message) return;
    DefaultMode mode = opts_.defaultMode;
    const bool proto3 = type.proto3;
    const bool copy = mode == DefaultMode::Copy || (mode == DefaultMode::Auto && proto3);
    const bool arrays = opts_.decodeDefaultArray || (proto3 && mode != DefaultMode::None);
    const bool messages = opts_.decodeDefaultMessage;
    if (mode == DefaultMode::Meta) {
        pushDefaultsTable(type);
        lua_setmetatable(L, table);
    }
    if (!copy && !arrays && !messages) return;
    for (std::size_t i = 0; i < type.fields.size(); ++i) {
        if (IsPresent(present, i)) continue;
        const Field& f = type.fields[i];
        // An absent oneof member stays nil, because a default would look like a member that was
        // set.
        if (f.oneof >= 0) continue;
        if (f.repeated) {
            if (!arrays) continue;
            pushName(f);
            newContainer(f, f.type == TYPE_MESSAGE && f.valueType && f.valueType->mapEntry, 0);
            lua_rawset(L, table);
            continue;
        }
        if (f.valueType && f.valueType->dead) continue;
        if (f.type == TYPE_MESSAGE) {
            if (!messages || !f.valueType || depth >= MAX_DEPTH) continue;
            bool repeats = false;
            // A Node type with a child of type Node would otherwise create defaults without end.
            // The type is already in the chain, so the child is left out.
            for (int c = 0; c < chainSize_; ++c) repeats = repeats || chain_[c] == f.valueType;
            if (repeats) continue;
            pushName(f);
            pushTypeTable(*f.valueType);
            lua_rawset(L, table);
            continue;
        }
        if (!copy) continue;
        pushName(f);
        // When there is no default, the name pushed before the call has to be removed again.
        if (pushFieldDefault(f, proto3)) lua_rawset(L, table);
        else lua_pop(L, 1);
    }
}

// Pushes a message table made of defaults alone. The type joins the chain meanwhile, so that its
// nested messages are checked against it too. At the depth limit the table stays empty.
void Codec::pushTypeTable(const Type& type) {
    luaL_checkstack(L, 10, "pb decode");
    lua_createtable(L, 0, static_cast<int>(type.fields.size()));
    if (chainSize_ >= MAX_DEPTH) return;
    chain_[chainSize_++] = &type;
    fillDefaults(type, nullptr, lua_gettop(L), chainSize_);
    --chainSize_;
}

// Returns true with one value pushed, or false with nothing pushed. An explicit default comes
// first, then the zero value if proto3 is set, and otherwise there is none. Default text that
// cannot be read gives false, not zero.
bool Codec::pushFieldDefault(const Field& f, bool proto3) {
    switch (f.type) {
        case TYPE_ENUM: {
            const Field* ev = nullptr;
            if (f.hasDefault && f.valueType) ev = f.valueType->fieldByName(f.defaultText);
            else if (proto3) ev = ZeroEnumValue(f.valueType);
            if (!ev) {
                // Without a value numbered 0 a proto3 enum falls back to the plain number 0. An
                // explicit default that names no known value gives nothing.
                if (!proto3 || f.hasDefault) return false;
                lua_pushinteger(L, 0);
                return true;
            }
            if (opts_.enumAsValue) lua_pushinteger(L, ev->number);
            else pushName(*ev);
            return true;
        }
        case TYPE_STRING:
        case TYPE_BYTES:
            if (f.hasDefault) lua_pushlstring(L, f.defaultText.data(), f.defaultText.size());
            else if (proto3) lua_pushliteral(L, "");
            else return false;
            return true;
        case TYPE_BOOL:
            if (f.hasDefault) {
                if (f.defaultText == "true") lua_pushboolean(L, 1);
                else if (f.defaultText == "false") lua_pushboolean(L, 0);
                else return false;
            } else if (proto3) {
                lua_pushboolean(L, 0);
            } else {
                return false;
            }
            return true;
        case TYPE_FLOAT:
        case TYPE_DOUBLE:
            if (f.hasDefault) {
                char* endp = nullptr;
                const double d = std::strtod(f.defaultText.c_str(), &endp);
                // The whole text has to be a number: empty text and "1.5x" are both refused.
                if (endp == f.defaultText.c_str() || *endp) return false;
                lua_pushnumber(L, d);
            } else if (proto3) {
                lua_pushnumber(L, 0.0);
            } else {
                return false;
            }
            return true;
        case TYPE_INT32:
        case TYPE_UINT32:
        case TYPE_INT64:
        case TYPE_UINT64:
        case TYPE_SINT32:
        case TYPE_SINT64:
        case TYPE_FIXED32:
        case TYPE_SFIXED32:
        case TYPE_FIXED64:
        case TYPE_SFIXED64:
            if (f.hasDefault) {
                char* endp = nullptr;
                const long long v = std::strtoll(f.defaultText.c_str(), &endp, 10);
                if (endp == f.defaultText.c_str() || *endp) return false;
                PushInteger(L, v, false, opts_.int64Mode);
            } else if (proto3) {
                lua_pushinteger(L, 0);
            } else {
                return false;
            }
            return true;
        default: return false;
    }
}

// Pushes the type's table of scalar defaults, built on first use and then kept under the type's
// address. It serves as the metatable of many messages at once, so lists, nested messages and
// oneof members are left out; a table placed here would be shared between them.
void Codec::pushDefaultsTable(const Type& type) {
    if (lua_rawgetp(L, defaults_, &type) == LUA_TTABLE) return;
    lua_pop(L, 1);
    lua_createtable(L, 0, static_cast<int>(type.fields.size()) + 1);
    const int t = lua_gettop(L);
    if (type.kind == Type::Kind::Message) {
        for (const Field& f : type.fields) {
            if (f.repeated || f.type == TYPE_MESSAGE || f.oneof >= 0) continue;
            pushName(f);
            if (pushFieldDefault(f, type.proto3)) lua_rawset(L, t);
            else lua_pop(L, 1);
        }
    }
    // The table is its own __index, so setting it as a metatable makes a missing field of the
    // message read as its default.
    lua_pushvalue(L, t);
    lua_setfield(L, t, "__index");
    lua_pushvalue(L, t);
    lua_rawsetp(L, defaults_, &type);
}

}  // namespace modules::pb
