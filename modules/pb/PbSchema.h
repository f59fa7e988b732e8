#pragma once
// The loaded protobuf types of one type state: messages, enums and map entries, found by full
// name (with or without the leading dot). Types are never freed while the state lives, so fields
// may point at them; reloading or clearing a type changes the object in place.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace modules::pb {

// Field types, numbered as in descriptor.proto.
enum FieldType : std::uint8_t {
    TYPE_NONE = 0,
    TYPE_DOUBLE = 1,
    TYPE_FLOAT = 2,
    TYPE_INT64 = 3,
    TYPE_UINT64 = 4,
    TYPE_INT32 = 5,
    TYPE_FIXED64 = 6,
    TYPE_FIXED32 = 7,
    TYPE_BOOL = 8,
    TYPE_STRING = 9,
    TYPE_GROUP = 10,
    TYPE_MESSAGE = 11,
    TYPE_BYTES = 12,
    TYPE_UINT32 = 13,
    TYPE_ENUM = 14,
    TYPE_SFIXED32 = 15,
    TYPE_SFIXED64 = 16,
    TYPE_SINT32 = 17,
    TYPE_SINT64 = 18,
};
constexpr int TYPE_COUNT = 19;

const char* FieldTypeName(int type);
int FieldTypeByName(std::string_view name);  // TYPE_NONE when unknown
int NaturalWireType(int type);               // the wire type a single value of `type` uses

struct Type;

struct Field {
    std::string name;
    std::string defaultText;
    std::int64_t number = 0;    // enum values: the value; message fields: the field number
    Type* valueType = nullptr;  // message and enum fields
    Type* owner = nullptr;
    std::int32_t oneof = -1;  // index into Type::oneofs
    std::uint8_t type = TYPE_NONE;
    bool repeated = false;
    bool packed = false;
    bool hasDefault = false;
    bool proto3Optional = false;
    mutable int nameRef = 0;      // slot of the interned name in the state's name table
    std::uint8_t tagSize = 0;     // the tag with the natural wire type, as written
    char tag[8] = {};             // padded: written as one fixed-size copy
    bool plainValue = false;      // a single number or boolean: no Lua type query needed
    bool proto3Implicit = false;  // a proto3 field outside oneofs: zero values are left out
};

struct Type {
    enum class Kind : std::uint8_t { Message, Enum };

    std::string name;  // ".package.Name"
    std::size_t baseOffset = 1;
    std::size_t order = 0;  // position in the schema's load order
    Kind kind = Kind::Message;
    bool defined = false;  // false for placeholders
    bool dead = false;     // forgotten by pb.clear(type): fields of this type are skipped
    bool proto3 = false;
    bool mapEntry = false;
    bool hasDecodeHook = false;
    bool hasEncodeHook = false;
    std::vector<Field> fields;  // sorted by number (stable)
    std::vector<std::string> oneofs;

    mutable int oneofRef = 0;  // first slot of the interned oneof names

    std::string_view basename() const { return std::string_view(name).substr(baseOffset); }
    const char* kindName() const { return kind == Kind::Enum ? "enum" : mapEntry ? "map" : "message"; }

    const Field* fieldByName(std::string_view fieldName) const;
    const Field* fieldByNumber(std::int64_t number) const;
    // Rebuilds the lookup tables after `fields` changed.
    void index();
    void reset();

    // Lookup by the identity of an interned Lua name string (the encoder's fast path). `keys`
    // holds one string identity per field, in field order; index() forgets them.
    bool hasKeys() const { return !keySlots_.empty() || fields.empty(); }
    void setKeys(const std::vector<const void*>& keys) const;
    const Field* fieldByKey(const void* key) const {
        if (keySlots_.empty() || !key) return nullptr;
        const std::size_t mask = keySlots_.size() - 1;
        for (std::size_t i = KeyHash(key) & mask;; i = (i + 1) & mask) {
            const KeySlot& slot = keySlots_[i];
            if (slot.key == key) return slot.field;
            if (!slot.key) return nullptr;
        }
    }

private:
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    struct KeySlot {
        const void* key = nullptr;
        const Field* field = nullptr;
    };
    static std::size_t KeyHash(const void* key) {
        return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(key) >> 3) * 0x9E3779B97F4A7C15ull >> 32);
    }

    std::unordered_map<std::string, std::uint32_t, NameHash, std::equal_to<>> byName_;
    std::vector<std::uint32_t> dense_;       // number -> index + 1 for small field numbers
    mutable std::vector<KeySlot> keySlots_;  // open addressing, a power of two in size
};

class Schema {
public:
    Type* find(std::string_view name) const;
    // The type of that full name, created as a placeholder when it does not exist yet.
    Type* obtain(std::string_view fullName);
    // Forgets one type: it no longer resolves by name and loses its fields.
    void remove(Type* type);
    void clear();
    // The type loaded after `prev` (nullptr: the first), skipping forgotten ones.
    const Type* next(const Type* prev) const;
    // Changes whenever a name starts or stops resolving.
    std::uint64_t generation() const { return generation_; }

private:
    struct Entry {
        std::unique_ptr<Type> type;
        bool visible = true;
    };
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, Entry*, NameHash, std::equal_to<>> byName_;
    std::vector<std::unique_ptr<Entry>> order_;
    std::uint64_t generation_ = 0;
};

// Loads a serialized FileDescriptorSet into `schema`. On success every type it defines is added
// or updated in place; on failure nothing changes. `pos` receives the 0-based offset reached.
// `touched` collects the types whose definition changed.
bool LoadDescriptorSet(Schema& schema, std::string_view bytes, std::size_t* pos, std::vector<Type*>* touched);

}  // namespace modules::pb
