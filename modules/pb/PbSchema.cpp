// Type tables and the descriptor-set reader. The reader decodes only the parts of
// descriptor.proto that shape encoding: files, messages, fields, oneofs, enums, map entries,
// packed options and extensions; everything else is skipped.
#include "modules/pb/PbSchema.h"

#include "modules/pb/PbWire.h"

#include <algorithm>

namespace modules::pb {

namespace {

// Indexed by the FieldType value, so the order must follow the enum: TYPE_NAMES[5] is "int32"
// because TYPE_INT32 is 5. Slot 0 doubles as the text for numbers outside the range.
constexpr const char* TYPE_NAMES[TYPE_COUNT] = {
    "<unknown>", "double",  "float", "int64",  "uint64", "int32",    "fixed64",  "fixed32", "bool",   "string",
    "group",     "message", "bytes", "uint32", "enum",   "sfixed32", "sfixed64", "sint32",  "sint64",
};

// Bounds the memory of Type::dense_. Fields numbered 0 to 1023 are found by direct indexing, the
// others by binary search over the sorted fields.
constexpr std::uint32_t DENSE_LIMIT = 1024;

}  // namespace

// The three low bits of a tag can also hold 6 and 7, which name no wire type and fall to the
// default.
const char* WireTypeName(int wire) {
    switch (wire) {
        case WIRE_VARINT: return "varint";
        case WIRE_64BIT: return "64bit";
        case WIRE_BYTES: return "bytes";
        case WIRE_GSTART: return "gstart";
        case WIRE_GEND: return "gend";
        case WIRE_32BIT: return "32bit";
        default: return "<unknown>";
    }
}

const char* FieldTypeName(int type) { return type > 0 && type < TYPE_COUNT ? TYPE_NAMES[type] : TYPE_NAMES[0]; }

// A linear scan that starts after slot 0. The match is exact and case-sensitive.
int FieldTypeByName(std::string_view name) {
    for (int i = 1; i < TYPE_COUNT; ++i)
        if (name == TYPE_NAMES[i]) return i;
    return TYPE_NONE;
}

// Describes one unpacked value. A packed repeated field travels as WIRE_BYTES whatever this
// returns, so the tag prepared in Type::index() does not fit a packed run. TYPE_NONE falls to
// varint with the integer types, bool and enum.
int NaturalWireType(int type) {
    switch (type) {
        case TYPE_DOUBLE:
        case TYPE_FIXED64:
        case TYPE_SFIXED64: return WIRE_64BIT;
        case TYPE_FLOAT:
        case TYPE_FIXED32:
        case TYPE_SFIXED32: return WIRE_32BIT;
        case TYPE_STRING:
        case TYPE_BYTES:
        case TYPE_MESSAGE: return WIRE_BYTES;
        case TYPE_GROUP: return WIRE_GSTART;
        default: return WIRE_VARINT;
    }
}

// Relies on the indexes stored by index(). After `fields` changes, they are stale until index()
// runs again. The returned pointer is into the vector, so it lasts only until the next change.
const Field* Type::fieldByName(std::string_view fieldName) const {
    const auto it = byName_.find(fieldName);
    return it == byName_.end() ? nullptr : &fields[it->second];
}

const Field* Type::fieldByNumber(std::int64_t number) const {
    // An empty slot inside the dense range is a final answer, with no search needed: index()
    // enters every field whose number lies in that range. With fields 1, 5 and 2000 the table has
    // six slots, so 3 gives nullptr at once, while 2000 goes on to the search below.
    if (number >= 0 && static_cast<std::uint64_t>(number) < dense_.size()) {
        const std::uint32_t slot = dense_[static_cast<std::size_t>(number)];
        return slot ? &fields[slot - 1] : nullptr;
    }
    // Enum aliases share a number: the one declared last names it.
    const auto it = std::upper_bound(fields.begin(), fields.end(), number,
                                     [](std::int64_t n, const Field& f) { return n < f.number; });
    // upper_bound lands just past the last field with this number, so the candidate is the one
    // before it. The begin() test covers an empty list and a number below the first field.
    return it != fields.begin() && (it - 1)->number == number ? &*(it - 1) : nullptr;
}

void Type::index() {
    // Stability matters for enum aliases: equal numbers keep their declaration order, which lets
    // both lookups by number pick the last one declared.
    std::stable_sort(fields.begin(), fields.end(), [](const Field& a, const Field& b) { return a.number < b.number; });
    byName_.clear();
    dense_.clear();
    // The key slots point into `fields`, whose elements have just moved. They must be dropped
    // here, and hasKeys() then reports that setKeys() is due again.
    keySlots_.clear();
    std::int64_t maxNumber = -1;
    for (std::uint32_t i = 0; i < fields.size(); ++i) {
        byName_.emplace(fields[i].name, i);
        fields[i].owner = this;
        // For example, string field 1 gives 1 << 3 | 2 = 0x0A, one byte, and varint field 16 gives
        // 128, written as the two bytes 0x80 0x01.
        const std::uint64_t tag =
            static_cast<std::uint64_t>(fields[i].number) << 3 | static_cast<unsigned>(NaturalWireType(fields[i].type));
        // A tag of up to 35 bits takes at most five varint bytes and fits the 8-byte array. A
        // negative enum value turns into a huge unsigned tag, so its size stays 0, meaning that no
        // tag is prepared.
        fields[i].tagSize = static_cast<std::uint8_t>(tag >> 35 ? 0 : WriteVarintTo(fields[i].tag, tag));
        const int t = fields[i].type;
        fields[i].plainValue =
            !fields[i].repeated && t != TYPE_MESSAGE && t != TYPE_STRING && t != TYPE_BYTES && t != TYPE_ENUM;
        // protoc places a proto3 `optional` field in a synthetic oneof, so the oneof test leaves
        // those fields out as well, without looking at proto3Optional.
        fields[i].proto3Implicit = proto3 && fields[i].oneof < 0;
        if (fields[i].number >= 0 && fields[i].number < DENSE_LIMIT) maxNumber = std::max(maxNumber, fields[i].number);
    }
    // With no number in the dense range maxNumber is still -1 and the table becomes empty, which
    // sends each lookup to the binary search.
    dense_.assign(static_cast<std::size_t>(maxNumber + 1), 0);
    for (std::uint32_t i = 0; i < fields.size(); ++i) {
        const std::int64_t n = fields[i].number;
        // Slots hold index + 1 so that 0 can mean "no field". Going upwards, a later alias
        // overwrites an earlier one, in agreement with the binary search.
        if (n >= 0 && n <= maxNumber) dense_[static_cast<std::size_t>(n)] = i + 1;
    }
}

// Builds the table that fieldByKey() probes. `keys` must not be longer than `fields`, as keys[i]
// is paired with fields[i]. It is const because the slots are a mutable cache that does not alter
// the definition.
void Type::setKeys(const std::vector<const void*>& keys) const {
    // The size is a power of two so that `& (size - 1)` can replace a modulo, and at least twice
    // the key count, so free slots remain and a probe for an absent key ends. Five keys take 16
    // slots: 4 and 8 are both below 10.
    std::size_t size = 4;
    while (size < keys.size() * 2) size *= 2;
    keySlots_.assign(size, KeySlot{});
    for (std::uint32_t i = 0; i < keys.size(); ++i) {
        // Linear probing that wraps at the end of the table. fieldByKey() must walk the same
        // sequence from the same hash, so change the two together.
        for (std::size_t j = KeyHash(keys[i]) & (size - 1);; j = (j + 1) & (size - 1)) {
            if (!keySlots_[j].key) {
                keySlots_[j] = KeySlot{keys[i], &fields[i]};
                break;
            }
        }
    }
}

// Drops the definition but keeps the identity: name, order and kind stay, so pointers to the Type
// held by other types' fields remain usable. The decode and encode hook flags are not touched
// either.
void Type::reset() {
    keySlots_.clear();
    fields.clear();
    oneofs.clear();
    byName_.clear();
    dense_.clear();
    mapEntry = false;
    defined = false;
}

// A forgotten type keeps its map entry, so finding the name is not enough: the visible flag
// decides whether it resolves.
Type* Schema::find(std::string_view name) const {
    const auto it = byName_.find(name);
    return it == byName_.end() || !it->second->visible ? nullptr : it->second->type.get();
}

// Never returns nullptr. A field can therefore refer to a type that is defined later: the
// placeholder made here is the object that the later definition fills in.
Type* Schema::obtain(std::string_view fullName) {
    std::string key;
    if (fullName.empty() || fullName[0] != '.') key.push_back('.');
    key.append(fullName);
    const auto it = byName_.find(key);
    if (it != byName_.end()) {
        // Revives a type hidden by remove(). It comes back at its old address but without fields,
        // since remove() has reset it.
        if (!it->second->visible) {
            it->second->type->dead = false;
            ++generation_;
        }
        it->second->visible = true;
        return it->second->type.get();
    }
    // Callers that cache name lookups can compare generation(). It moves for a new or revived
    // name, but not when a visible type is merely obtained again.
    ++generation_;
    auto entry = std::make_unique<Entry>();
    entry->type = std::make_unique<Type>();
    Type* type = entry->type.get();
    type->name = key;
    const std::size_t dot = key.rfind('.');
    // The key starts with a dot at this point, so a dot is found. For ".a.B" the last one is at
    // index 2, baseOffset becomes 3 and basename() yields "B".
    type->baseOffset = dot == std::string::npos ? 0 : dot + 1;
    // The position in order_ at which the entry is about to be stored. next() continues from this
    // value, so it must match the real index.
    type->order = order_.size();
    // Both spellings lead to the same Entry, so a single visible flag hides or reveals them
    // together. The raw pointer stays valid when order_ grows, because each Entry has its own heap
    // allocation.
    byName_.emplace(key, entry.get());
    byName_.emplace(key.substr(1), entry.get());
    order_.push_back(std::move(entry));
    return type;
}

// Walks order_ by index, so `prev` must belong to this schema. A `prev` that has been removed
// since still works, because its entry keeps its place.
const Type* Schema::next(const Type* prev) const {
    for (std::size_t i = prev ? prev->order + 1 : 0; i < order_.size(); ++i)
        if (order_[i]->visible) return order_[i]->type.get();
    return nullptr;
}

// The object stays allocated because fields of other types may still point at it through
// valueType. Its dead flag tells their users that the target is gone.
void Schema::remove(Type* type) {
    const auto it = byName_.find(std::string_view(type->name));
    if (it == byName_.end()) return;
    it->second->visible = false;
    ++generation_;
    type->reset();
    type->dead = true;
}

// Unlike remove(), this destroys the Type objects. Type and Field pointers obtained earlier must
// not be used afterwards.
void Schema::clear() {
    ++generation_;
    byName_.clear();
    order_.clear();
}

// ---- descriptor-set reader ----

namespace {

// Limits recursion, and so stack use, on deeply nested input. It applies separately to skipped
// groups and to nested message declarations. Depth starts at 0 and the test is `>`, so depth 100
// is still accepted.
constexpr int MAX_NESTING = 100;

// Raw values of one field declaration. The views point into the descriptor bytes, which must
// outlive this struct. Label, type and oneof index are not range-checked here; makeField() does
// that when it builds the Field.
struct FieldInfo {
    std::string_view name, typeName, defaultValue, extendee;
    std::int64_t number = 0;
    int label = 1;
    int type = 0;
    int oneofIndex = -1;
    bool hasDefault = false;
    bool hasPacked = false;
    bool packed = false;
    bool proto3Optional = false;
};

struct EnumInfo {
    std::string_view name;
    std::vector<std::pair<std::string_view, std::int64_t>> values;
};

// Nests itself through a vector, which the standard permits for a type that is still incomplete.
// The declaration tree is built whole before the schema is touched.
struct MessageInfo {
    std::string_view name;
    std::vector<FieldInfo> fields, extensions;
    std::vector<MessageInfo> nested;
    std::vector<EnumInfo> enums;
    std::vector<std::string_view> oneofs;
    bool mapEntry = false;
};

struct FileInfo {
    std::string_view package, syntax;
    std::vector<MessageInfo> messages;
    std::vector<EnumInfo> enums;
    std::vector<FieldInfo> extensions;
};

// A cursor over the bytes from p_ up to end_. A failing read does not advance and records where it
// stood, so callers can pass `false` upwards and fetch the position later.
class Reader {
public:
    Reader(const char* base, const char* p, const char* end) : base_(base), p_(p), end_(end) {}

    bool atEnd() const { return p_ >= end_; }
    const char* pos() const { return p_; }
    const char* failedAt() const { return failedAt_; }

    // False at the end of the data or on a tag that runs past it (both end the message).
    bool tag(std::uint32_t* field, int* wire) {
        std::uint64_t v = 0;
        const std::size_t n = ReadVarint(p_, end_, &v);
        if (n == 0) return false;
        p_ += n;
        *field = static_cast<std::uint32_t>(v >> 3);
        *wire = static_cast<int>(v & 7);
        return true;
    }
    bool varint(std::uint64_t* v) {
        const std::size_t n = ReadVarint(p_, end_, v);
        if (n == 0) return fail();
        p_ += n;
        return true;
    }
    bool bytes(std::string_view* out) {
        const char* start = p_;
        std::uint64_t len = 0;
        const std::size_t n = ReadVarint(p_, end_, &len);
        // The length is compared with the room left after its prefix instead of being added to the
        // pointer, so a huge length cannot overflow. With 10 bytes left and a one-byte prefix, 9
        // is the largest length accepted.
        if (n == 0 || len > static_cast<std::uint64_t>(end_ - p_ - n)) {
            p_ = start;
            return fail();
        }
        *out = std::string_view(p_ + n, static_cast<std::size_t>(len));
        p_ += n + len;
        return true;
    }
    // Steps over the value of a record whose tag has just been read. `field` matters only for
    // groups, whose end tag must carry the same number.
    bool skip(int wire, std::uint32_t field, int depth = 0) {
        std::uint64_t v;
        std::string_view s;
        switch (wire) {
            case WIRE_VARINT: return varint(&v);
            case WIRE_BYTES: return bytes(&s);
            case WIRE_64BIT: return fixed(8);
            case WIRE_32BIT: return fixed(4);
            // An end-group tag has no payload, so outside a group it is passed over as an empty
            // record.
            case WIRE_GEND: return true;
            case WIRE_GSTART: {
                if (depth > MAX_NESTING) return fail();
                std::uint32_t f;
                int w;
                // A group has no length prefix, so its records are skipped one by one until the
                // end tag. Running out of data first is a failure, unlike in Message(), where the
                // end of the data closes the value.
                while (tag(&f, &w)) {
                    if (w == WIRE_GEND) return f == field ? true : fail();
                    if (!skip(w, f, depth + 1)) return false;
                }
                return fail();
            }
            default: return fail();
        }
    }
    // Expects `wire`; a mismatch fails the read.
    bool expect(int wire, int want) { return wire == want ? true : fail(); }

    bool fail() {
        // The first failure wins; later calls on the same reader leave the recorded position
        // alone.
        if (!failedAt_) failedAt_ = p_;
        return false;
    }

private:
    bool fixed(std::size_t n) {
        if (static_cast<std::size_t>(end_ - p_) < n) return fail();
        p_ += n;
        return true;
    }

    const char* base_;
    const char* p_;
    const char* end_;
    const char* failedAt_ = nullptr;
};

// Runs `body(field, wire)` over the records of the length-delimited value at the reader, with a
// sub-reader positioned on the value. Errors inside report their own position.
template <typename Body>
bool Message(Reader& outer, const char* base, const char** failed, Body&& body) {
    std::string_view value;
    // A bad length is recorded in `outer`, not in *failed, so the caller has to look at
    // outer.failedAt() as well. On success `outer` already stands behind the whole value, whatever
    // the body does with it.
    if (!outer.bytes(&value)) return false;
    Reader in(base, value.data(), value.data() + value.size());
    std::uint32_t field;
    int wire;
    while (in.tag(&field, &wire)) {
        if (!body(in, field, wire)) {
            *failed = in.failedAt() ? in.failedAt() : in.pos();
            return false;
        }
    }
    return true;
}

// Turns the bytes into a tree of Info structs without touching the schema. Each handler gets a
// reader standing on a length-delimited value and passes a lambda to Message() that dispatches on
// the field number. A known field with the wrong wire type fails the read, while an unknown one is
// skipped.
class DescriptorReader {
public:
    explicit DescriptorReader(std::string_view data) : data_(data) {}

    bool read(std::vector<FileInfo>* files, std::size_t* pos) {
        Reader top(data_.data(), data_.data(), data_.data() + data_.size());
        std::uint32_t field;
        int wire;
        while (true) {
            // Kept so that the offset reached can be reported when no further tag can be read.
            // Input that ends in a cut-off tag still succeeds, with *pos below the input size;
            // empty input succeeds with 0.
            const char* before = top.pos();
            if (!top.tag(&field, &wire)) {
                *pos = static_cast<std::size_t>(before - data_.data());
                return true;
            }
            bool ok;
            // At this level a field 1 of another wire type is skipped, not refused.
            if (field == 1 && wire == WIRE_BYTES) {
                files->emplace_back();
                ok = file(top, &files->back());
            } else {
                ok = top.skip(wire, field);
            }
            if (!ok) {
                // failed_ is set when a record inside a file was refused. If the file's own length
                // or a skipped top-level record was bad, only `top` knows the position.
                const char* at = failed_ ? failed_ : top.failedAt() ? top.failedAt() : top.pos();
                *pos = static_cast<std::size_t>(at - data_.data());
                return false;
            }
        }
    }

private:
    const char* base() const { return data_.data(); }

    bool str(Reader& r, int wire, std::string_view* out) { return r.expect(wire, WIRE_BYTES) && r.bytes(out); }
    bool integer(Reader& r, int wire, std::int64_t* out) {
        std::uint64_t v = 0;
        if (!r.expect(wire, WIRE_VARINT) || !r.varint(&v)) return false;
        *out = static_cast<std::int64_t>(v);
        return true;
    }

    bool file(Reader& r, FileInfo* info) {
        return Message(r, base(), &failed_, [&](Reader& in, std::uint32_t field, int wire) {
            switch (field) {
                case 2: return str(in, wire, &info->package);
                case 4:
                    // The element is added first and filled in place. The pointer to it holds
                    // during the nested call, because that call grows only vectors inside the
                    // element and not this one.
                    info->messages.emplace_back();
                    return in.expect(wire, WIRE_BYTES) && message(in, &info->messages.back(), 0);
                case 5:
                    info->enums.emplace_back();
                    return in.expect(wire, WIRE_BYTES) && enumType(in, &info->enums.back());
                case 7:
                    info->extensions.emplace_back();
                    return in.expect(wire, WIRE_BYTES) && fieldInfo(in, &info->extensions.back());
                case 12: return str(in, wire, &info->syntax);
                default: return in.skip(wire, field);
            }
        });
    }

    bool message(Reader& r, MessageInfo* info, int depth) {
        if (depth > MAX_NESTING) return r.fail();
        return Message(r, base(), &failed_, [&](Reader& in, std::uint32_t field, int wire) {
            switch (field) {
                case 1: return str(in, wire, &info->name);
                case 2:
                    info->fields.emplace_back();
                    return in.expect(wire, WIRE_BYTES) && fieldInfo(in, &info->fields.back());
                case 3:
                    info->nested.emplace_back();
                    return in.expect(wire, WIRE_BYTES) && message(in, &info->nested.back(), depth + 1);
                case 4:
                    info->enums.emplace_back();
                    return in.expect(wire, WIRE_BYTES) && enumType(in, &info->enums.back());
                case 6:
                    info->extensions.emplace_back();
                    return in.expect(wire, WIRE_BYTES) && fieldInfo(in, &info->extensions.back());
                case 7:
                    return in.expect(wire, WIRE_BYTES) &&
                           Message(in, base(), &failed_, [&](Reader& o, std::uint32_t f, int w) {
                               std::int64_t v = 0;
                               if (f != 7) return o.skip(w, f);
                               if (!integer(o, w, &v)) return false;
                               // Read from the nested options message, where field 7 is the
                               // map_entry flag.
                               info->mapEntry = v != 0;
                               return true;
                           });
                case 8:
                    // Added even if the declaration turns out to have no name: fields refer to
                    // oneofs by position, so each declaration must take its slot.
                    info->oneofs.emplace_back();
                    return in.expect(wire, WIRE_BYTES) &&
                           Message(in, base(), &failed_, [&](Reader& o, std::uint32_t f, int w) {
                               return f == 1 ? str(o, w, &info->oneofs.back()) : o.skip(w, f);
                           });
                default: return in.skip(wire, field);
            }
        });
    }

    bool fieldInfo(Reader& r, FieldInfo* info) {
        return Message(r, base(), &failed_, [&](Reader& in, std::uint32_t field, int wire) {
            std::int64_t v = 0;
            switch (field) {
                case 1: return str(in, wire, &info->name);
                case 2: return str(in, wire, &info->extendee);
                case 3:
                    if (!integer(in, wire, &v)) return false;
                    // Negative int32 values are sent sign-extended to 64 bits, and narrowing
                    // brings them back.
                    info->number = static_cast<std::int32_t>(v);
                    return true;
                case 4:
                    if (!integer(in, wire, &v)) return false;
                    info->label = static_cast<int>(v);
                    return true;
                case 5:
                    if (!integer(in, wire, &v)) return false;
                    info->type = static_cast<int>(v);
                    return true;
                case 6: return str(in, wire, &info->typeName);
                // The flag is separate from the text because an empty default is still an explicit
                // one.
                case 7: info->hasDefault = true; return str(in, wire, &info->defaultValue);
                case 8:
                    return in.expect(wire, WIRE_BYTES) &&
                           Message(in, base(), &failed_, [&](Reader& o, std::uint32_t f, int w) {
                               std::int64_t p = 0;
                               if (f != 2) return o.skip(w, f);
                               if (!integer(o, w, &p)) return false;
                               // Records that the option was present, so that an explicit `packed
                               // = false` can be told from no option at all, which makeField()
                               // resolves by syntax.
                               info->hasPacked = true;
                               info->packed = p != 0;
                               return true;
                           });
                case 9:
                    if (!integer(in, wire, &v)) return false;
                    info->oneofIndex = static_cast<int>(v);
                    return true;
                case 17:
                    if (!integer(in, wire, &v)) return false;
                    info->proto3Optional = v != 0;
                    return true;
                default: return in.skip(wire, field);
            }
        });
    }

    bool enumType(Reader& r, EnumInfo* info) {
        return Message(r, base(), &failed_, [&](Reader& in, std::uint32_t field, int wire) {
            if (field == 1) return str(in, wire, &info->name);
            if (field != 2) return in.skip(wire, field);
            info->values.emplace_back();
            auto& value = info->values.back();
            return in.expect(wire, WIRE_BYTES) && Message(in, base(), &failed_, [&](Reader& o, std::uint32_t f, int w) {
                       std::int64_t n = 0;
                       if (f == 1) return str(o, w, &value.first);
                       if (f != 2) return o.skip(w, f);
                       if (!integer(o, w, &n)) return false;
                       // An enum value of -1 arrives as a ten-byte varint with all 64 bits set,
                       // and the cast yields -1 again.
                       value.second = static_cast<std::int32_t>(n);
                       return true;
                   });
        });
    }

    std::string_view data_;
    const char* failed_ = nullptr;
};

// What the reference refuses after reading a set: fields and enum values without a name,
// message and enum fields without a type name, extensions without an extendee. A field of type 0
// loads; encoding or decoding a value of it fails.
bool ValidField(const FieldInfo& f, bool extension) {
    if (f.name.empty()) return false;
    if ((f.type == TYPE_MESSAGE || f.type == TYPE_ENUM) && f.typeName.empty()) return false;
    return !extension || !f.extendee.empty();
}

bool ValidEnum(const EnumInfo& e) {
    for (const auto& v : e.values)
        if (v.first.empty()) return false;
    return true;
}

// Covers the whole tree below the message. The recursion is bounded, since the reader has already
// refused deeper nesting.
bool ValidMessage(const MessageInfo& m) {
    for (const auto& f : m.fields)
        if (!ValidField(f, false)) return false;
    for (const auto& f : m.extensions)
        if (!ValidField(f, true)) return false;
    for (const auto& e : m.enums)
        if (!ValidEnum(e)) return false;
    for (const auto& n : m.nested)
        if (!ValidMessage(n)) return false;
    return true;
}

bool ValidFile(const FileInfo& file) {
    for (const auto& m : file.messages)
        if (!ValidMessage(m)) return false;
    for (const auto& e : file.enums)
        if (!ValidEnum(e)) return false;
    for (const auto& f : file.extensions)
        if (!ValidField(f, true)) return false;
    return true;
}

// Only numbers, booleans and enums can share one packed run; the other types need a length or an
// end tag for each value.
bool IsPackable(int type) {
    return type != TYPE_STRING && type != TYPE_BYTES && type != TYPE_MESSAGE && type != TYPE_GROUP && type != TYPE_NONE;
}

// Writes checked FileInfo trees into the schema. Call file() for each file and then finish() once.
// The FileInfo objects must stay alive and unmoved until then, as pending extensions are kept as
// pointers into them.
class SchemaBuilder {
public:
    SchemaBuilder(Schema& schema, std::vector<Type*>* touched) : schema_(schema), touched_(touched) {}

    void file(const FileInfo& file) {
        // Kept as state for the types of this file. It changes with the next file, which is why
        // each pending extension carries its own copy.
        proto3_ = file.syntax == "proto3";
        std::string prefix;
        // Without a package the prefix stays empty and join() yields ".Name"; with package "a.b"
        // it yields ".a.b.Name".
        if (!file.package.empty()) {
            prefix.push_back('.');
            prefix.append(file.package);
        }
        for (const auto& e : file.enums) enumType(prefix, e);
        for (const auto& m : file.messages) message(prefix, m);
        for (const auto& x : file.extensions) pendingExtensions_.push_back({&x, proto3_});
    }

    // Extensions go in last, after the messages of all files, so the order of files does not
    // matter and a message's own fields cannot displace an extension from the same set.
    void finish() {
        for (const auto& [info, proto3] : pendingExtensions_) {
            Type* target = schema_.obtain(info->extendee);
            // A oneof count of -1 lets no oneof index through, so an extension never belongs to a
            // oneof.
            merge(*target, makeField(*info, proto3, -1));
            target->index();
            if (touched_) touched_->push_back(target);
        }
    }

private:
    static std::string join(const std::string& prefix, std::string_view name) {
        std::string full = prefix;
        full.push_back('.');
        full.append(name);
        return full;
    }

    // A field replaces the fields of the same name or (in messages) the same number; the other
    // fields, extensions loaded earlier among them, stay.
    static void merge(Type& t, Field f) {
        // Enum values may share a number as aliases, so only an equal name replaces one. In a
        // message one new field can displace two: if "id" moves from 1 to 2, both the old "id" and
        // the former field 2 go.
        const bool isEnum = t.kind == Type::Kind::Enum;
        auto& fields = t.fields;
        fields.erase(
            std::remove_if(fields.begin(), fields.end(),
                           [&](const Field& g) { return g.name == f.name || (!isEnum && g.number == f.number); }),
            fields.end());
        // Appended out of order, so index() has to run before the type is looked into again.
        fields.push_back(std::move(f));
    }

    // Loading a type that exists updates it in place and keeps its fields.
    Type* define(const std::string& full, Type::Kind kind) {
        Type* t = schema_.obtain(full);
        // A placeholder starts as a Message, so the first definition of an enum passes here too.
        // This has to come before `defined` is set, because reset() clears that flag.
        if (t->kind != kind) t->reset();
        t->kind = kind;
        t->dead = false;
        t->defined = true;
        t->proto3 = proto3_;
        if (touched_) touched_->push_back(t);
        return t;
    }

    void enumType(const std::string& prefix, const EnumInfo& info) {
        Type* t = define(join(prefix, info.name), Type::Kind::Enum);
        for (const auto& [name, number] : info.values) {
            Field f;
            f.name = std::string(name);
            f.number = number;
            f.type = TYPE_ENUM;
            // Each enum value refers back to its own enum, and its `number` holds the value.
            f.valueType = t;
            merge(*t, std::move(f));
        }
        t->index();
    }

    Field makeField(const FieldInfo& info, bool proto3, int oneofCount) {
        Field f;
        f.name = std::string(info.name);
        f.number = info.number;
        // A type number outside the known range is stored as TYPE_NONE instead of being refused.
        f.type = static_cast<std::uint8_t>(info.type > 0 && info.type < TYPE_COUNT ? info.type : TYPE_NONE);
        // Label 3 is LABEL_REPEATED in descriptor.proto.
        f.repeated = info.label == 3;
        // a type name given to a field of type 0 still names (or creates) its type
        if (f.type == TYPE_MESSAGE || f.type == TYPE_ENUM || (f.type == TYPE_NONE && !info.typeName.empty()))
            f.valueType = schema_.obtain(info.typeName);
        // An explicit option decides; without one, proto3 packs and other syntaxes do not. A
        // repeated int32 without the option is therefore packed in a proto3 file only.
        if (f.repeated && IsPackable(f.type)) f.packed = info.hasPacked ? info.packed : proto3;
        f.hasDefault = info.hasDefault;
        f.defaultText = std::string(info.defaultValue);
        f.proto3Optional = info.proto3Optional;
        // An index outside the declared oneofs leaves the field at -1, outside any oneof. What is
        // stored is still the position in the descriptor; message() translates it.
        if (info.oneofIndex >= 0 && info.oneofIndex < oneofCount) f.oneof = info.oneofIndex;
        return f;
    }

    // The index of a oneof in the type, added when the type does not have it yet.
    static std::int32_t oneofIndex(Type& t, std::string_view name) {
        for (std::size_t i = 0; i < t.oneofs.size(); ++i)
            if (t.oneofs[i] == name) return static_cast<std::int32_t>(i);
        t.oneofs.emplace_back(name);
        return static_cast<std::int32_t>(t.oneofs.size() - 1);
    }

    void message(const std::string& prefix, const MessageInfo& info) {
        const std::string full = join(prefix, info.name);
        Type* t = define(full, Type::Kind::Message);
        t->mapEntry = info.mapEntry;
        // Maps oneof positions in the descriptor to positions in the type, which differ after a
        // reload. If the type already has "a" and the new descriptor declares "b" then "a", the
        // map is {1, 0}, so a field with descriptor index 0 gets 1.
        std::vector<std::int32_t> oneofs;
        for (auto name : info.oneofs) oneofs.push_back(oneofIndex(*t, name));
        for (const auto& e : info.enums) enumType(full, e);
        // Nested declarations may add types to the schema, but `t` stays valid because each Type
        // is allocated on its own.
        for (const auto& m : info.nested) message(full, m);
        for (const auto& fi : info.fields) {
            Field f = makeField(fi, proto3_, static_cast<int>(info.oneofs.size()));
            if (f.oneof >= 0) f.oneof = oneofs[static_cast<std::size_t>(f.oneof)];
            merge(*t, std::move(f));
        }
        // One rebuild after all merges; until then the lookup tables do not match `fields`.
        t->index();
        for (const auto& x : info.extensions) pendingExtensions_.push_back({&x, proto3_});
    }

    Schema& schema_;
    std::vector<Type*>* touched_;
    bool proto3_ = false;
    std::vector<std::pair<const FieldInfo*, bool>> pendingExtensions_;
};

}  // namespace

// Works in three passes: read everything, check everything, then build. The schema is first
// touched after the last check, so refused input leaves it as it was. If a check fails, *pos
// already holds the offset at which reading ended, not the place of the refused declaration.
bool LoadDescriptorSet(Schema& schema, std::string_view bytes, std::size_t* pos, std::vector<Type*>* touched) {
    std::vector<FileInfo> files;
    DescriptorReader reader(bytes);
    if (!reader.read(&files, pos)) return false;
    for (const auto& f : files)
        if (!ValidFile(f)) return false;
    SchemaBuilder builder(schema, touched);
    for (const auto& f : files) builder.file(f);
    // Needed even for a single file, since extensions wait in the builder until this call. `files`
    // must still be unchanged here.
    builder.finish();
    return true;
}

}  // namespace modules::pb
