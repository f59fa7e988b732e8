#pragma once
// One encode or decode call between Lua values and wire bytes, driven by a loaded Type. The
// constructor pushes the current state's tables (names, defaults, hooks) and the codec works
// above them; results are pushed on top. Errors raise Lua errors with the reference texts.

#include "modules/pb/PbContext.h"

#include <lua.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace modules::pb {

class Codec {
public:
    Codec(lua_State* L, Context* ctx);
    ~Codec() {
        --ctx_->codecDepth;
        ctx_->recordTop = recordBase_;
    }
    Codec(const Codec&) = delete;
    Codec& operator=(const Codec&) = delete;

    // ---- encoding ----
    // Encodes the message table at `idx` into `out`. Errors name argument `argIndex`.
    void encode(const Type& type, int idx, ByteSink& out, int argIndex);
    // Encodes one field whose value is at `idx` (pb.pack).
    void encodeField(const Field& field, int idx, ByteSink& out, int argIndex);

    // ---- decoding ----
    // Decodes `data` as `type` into the table at `tableIdx` (0: a new table, with defaults as the
    // options say; a given table gets only what the data holds); pushes the result. `runHook`:
    // whether the decode hook of `type` itself runs (nested types' hooks always do).
    void decode(const Type& type, std::string_view data, int tableIdx, bool runHook = true);
    // Pushes an empty message of `type` with defaults as the options say.
    void pushTypeTable(const Type& type);
    // Pushes the cached defaults table of `type` (created on first use).
    void pushDefaultsTable(const Type& type);
    // Pushes the default of one field; false (nothing pushed) when it has none.
    bool pushFieldDefault(const Field& field, bool proto3);
    // Pushes the name of a field or enum value.
    void pushName(const Field& field);

    int defaultsIndex() const { return defaults_; }
    int decodeHooksIndex() const { return decodeHooks_; }
    int encodeHooksIndex() const { return encodeHooks_; }

private:
    static constexpr int MAX_DEPTH = 200;

    // encoding (`luaType`: the Lua type of the value at `idx`)
    void encodeMessage(const Type& type, int idx, int depth);
    const Field* keyField(const Type& type, int keyIdx);
    const Field* internedField(const Type& type, int keyIdx) {
        if (!type.hasKeys()) buildKeys(type);
        return type.fieldByKey(lua_topointer(L, keyIdx));
    }
    void buildKeys(const Type& type);
    template <typename Body>
    lua_Integer forEachElement(int idx, Body&& body);
    void encodeValue(const Field& field, int idx, int luaType, int depth);
    void encodeRepeated(const Field& field, int idx, int luaType, int depth);
    void encodeMap(const Field& field, int idx, int luaType, int depth);
    bool encodeScalar(const Field& field, int idx, int luaType, bool withTag, bool skipZero);
    void encodeNested(const Field& field, int idx, int luaType, int depth, bool dropEmpty);
    int applyEncodeHook(const Type& type, int idx);
    // `luaType` may be LUA_TNONE (not asked yet): numbers need no separate type query.
    std::uint64_t checkFieldInteger(const Field& field, int idx, int luaType) {
        if (luaType == LUA_TNUMBER || luaType == LUA_TNONE) {
            int isInteger = 0;
            const lua_Integer i = lua_tointegerx(L, idx, &isInteger);
            if (isInteger) return static_cast<std::uint64_t>(i);
        }
        return checkFieldIntegerText(field, idx, luaType);
    }
    std::uint64_t checkFieldIntegerText(const Field& field, int idx, int luaType);
    double checkFieldNumber(const Field& field, int idx, int luaType);
    std::uint64_t checkEnum(const Field& field, int idx, int luaType);
    [[noreturn]] void fieldError(const char* fmt, const Field& field, int idx);
    void putTag(std::int64_t number, int wire) {
        out_->putVarint((static_cast<std::uint64_t>(number) << 3) | static_cast<unsigned>(wire));
    }
    // The field's tag with its natural wire type.
    void putFieldTag(const Field& f) {
        if (f.tagSize) out_->putShort(f.tag, f.tagSize);
        else putTag(f.number, NaturalWireType(f.type));
    }
    std::size_t beginLength() {
        out_->putByte(0);
        return out_->size();
    }
    void endLength(std::size_t start);
    void ensureStack(int top, int slots);

    // decoding
    void decodeMessage(const Type& type, const char* p, const char* end, bool existing, int depth);
    void pushValue(const Field& field, const char*& p, const char* end, int depth);
    void pushEnum(const Field& field, std::uint64_t value);
    void decodeRepeated(const Field& field, int wire, const char*& p, const char* end, int arr, lua_Integer& n,
                        int depth);
    void decodeMapEntry(const Field& field, const char*& p, const char* end, int table, int depth);
    void pushContainer(const Field& field, int table, bool isMap, int sizeHint);
    void newContainer(const Field& field, bool isMap, int sizeHint);
    void fillDefaults(const Type& type, const std::uint64_t* present, int table, int depth);
    void runDecodeHook(const Type& type);
    const char* skipUnknown(int wire, std::uint32_t number, const char* p, const char* end);
    const char* readBytes(const char*& p, const char* end, std::size_t* len);
    void checkWire(const Field& field, int wire, const char* at);
    [[noreturn]] void fail(const char* what, const char* at);
    int offset(const char* at) const { return static_cast<int>(at - base_) + 1; }

    lua_State* L;
    Context* ctx_;
    const Options& opts_;
    int names_ = 0, defaults_ = 0, decodeHooks_ = 0, encodeHooks_ = 0;
    ByteSink* out_ = nullptr;
    int argIndex_ = 2;
    const char* base_ = nullptr;
    const Type* chain_[MAX_DEPTH + 2] = {};
    int chainSize_ = 0;
    int stackGranted_ = 0;  // stack slots known to be available, as an absolute index
    std::vector<EncodeRecord>& records_;
    std::size_t recordBase_;
};

}  // namespace modules::pb
