#pragma once
// Per-Lua-state data of the "pb" modules: the current type state. The context is a userdata in
// the registry; the module functions receive it as their first upvalue. A type state is a
// "pb.State" userdata holding a Schema, its own options (set by pb.option, so switching states
// switches options too) plus Lua tables (decode hooks, encode hooks, cached defaults tables,
// interned field names) as user values.

#include "modules/pb/PbSchema.h"
#include "modules/pb/PbWire.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct lua_State;

namespace modules::pb {

enum class DefaultMode : std::uint8_t { Auto, None, Copy, Meta };
enum class Int64Mode : std::uint8_t { Number, String, HexString };

struct Options {
    bool enumAsValue = false;
    Int64Mode int64Mode = Int64Mode::Number;
    bool encodeOrder = false;
    bool encodeDefaults = false;
    DefaultMode defaultMode = DefaultMode::Auto;
    bool decodeDefaultArray = false;
    bool decodeDefaultMessage = false;
    bool hooks = false;
    bool encodeHooks = false;
};

// User value slots of a "pb.State" userdata.
enum StateSlot : int {
    SLOT_DECODE_HOOKS = 1,
    SLOT_ENCODE_HOOKS = 2,
    SLOT_DEFAULTS = 3,
    SLOT_NAMES = 4,
    SLOT_COUNT = 4
};

struct TypeState {
    Schema schema;
    Options options;
    int nameCount = 0;
    bool containerMetatables = false;  // pb.defaults("*array"/"*map", mt) was ever used
    std::uint64_t serial = 0;          // tells states apart even when one reuses another's memory
};

// The type the last type-name argument named: scripts pass the same interned name string over
// and over. The string is kept referenced (registry), so its identity cannot be reused.
struct TypeCache {
    const void* key = nullptr;
    std::uint64_t serial = 0, generation = 0;
    const Type* type = nullptr;
};

// A field of a message being encoded whose value waits on the Lua stack (the encoder walks a
// table in its own order, then writes the fields in field-number order).
struct EncodeRecord {
    const Field* field;
    int luaType;
    int slot;
};

struct Context {
    TypeState* current = nullptr;
    int currentRef = -2;  // registry reference keeping the current "pb.State" alive
    ByteSink scratch;     // reused encode output
    bool scratchBusy = false;
    int codecDepth = 0;  // encodes/decodes running (hooks may nest them)
    std::uint64_t stateCount = 0;
    TypeCache typeCache;
    // A stack of records up to `recordTop`: nested encodes work above the outer ones. The
    // vector only grows, so taking and giving back room costs no initialisation.
    std::vector<EncodeRecord> records;
    std::size_t recordTop = 0;

    Options& options() { return current->options; }
};

// Keys of the state-wide array and map metatables in the defaults table.
inline const char ARRAY_META_KEY = 'a';
inline const char MAP_META_KEY = 'm';

constexpr const char* STATE_META = "pb.State";
constexpr const char* BUFFER_META = "pb.Buffer";
constexpr const char* SLICE_META = "pb.Slice";

// The context of this Lua state, created on first use.
Context* GetContext(lua_State* L);
// Creates a fresh "pb.State" userdata with the default options on the stack.
TypeState* NewTypeState(lua_State* L, Context* ctx);
// Makes the "pb.State" at `idx` current (nil: a fresh one) and pushes the old one. Raises while
// an encode or decode runs.
int SwapState(lua_State* L, Context* ctx, int idx);
// Pushes the current "pb.State" userdata.
void PushCurrentState(lua_State* L, Context* ctx);
// Makes the "pb.State" at `idx` current.
void SetCurrentState(lua_State* L, Context* ctx, int idx);
// Pushes user value `slot` of the current state.
void PushStateSlot(lua_State* L, Context* ctx, int slot);
// Forgets hooks and cached defaults of the current state (after pb.clear()).
void ResetStateTables(lua_State* L, Context* ctx);

// Data arguments: a string, a pb.Buffer or a pb.Slice (its unread view). Raises
// "string/buffer/slice expected" otherwise.
std::string_view CheckData(lua_State* L, int idx);
bool TestData(lua_State* L, int idx, std::string_view* out);

// Integer/number conversions shared by the codec, buffers and conv.
bool ParseIntegerText(const char* s, std::size_t len, std::uint64_t* out);
bool ToInteger(lua_State* L, int idx, std::uint64_t* out);
bool ToNumber(lua_State* L, int idx, double* out);
// Raises "number/string expected" or "integer format error: '...'".
std::uint64_t CheckInteger(lua_State* L, int idx);
void PushInteger(lua_State* L, std::int64_t value, bool isUnsigned, Int64Mode mode);
float DoubleToFloat(double d);

// Lua-style relative range [i, j] of a length-`len` value, as 0-based [begin, end).
void RangeOf(lua_State* L, int iArg, int jArg, std::size_t len, std::size_t* begin, std::size_t* end);

}  // namespace modules::pb
