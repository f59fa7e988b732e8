// Replays tests/data/pb/library.json: behaviours of lua-protobuf 0.5 that game scripts can tell
// apart, one table of cases per area. Every case runs in a fresh type state holding only its own
// small schema (a FileDescriptorProto written as a Lua table, encoded with descriptor.proto from
// the test schema), with the case's options applied there, then the state the test started
// with comes back.
//
// Case fields: "schema" (the name of an entry of "schemas", or the file itself), "load" (false:
// the case loads SCHEMA itself), "options", then either "call" + "args" (one call of a module
// function, as in cases.json) or "chunk" (Lua code; it may use SCHEMA, descriptor(files) and
// hex(s)), and "returns" (all results) or "error".
#include "tests/pb/PbLua.h"

#include <gtest/gtest.h>
#include <lua.hpp>

namespace pbtest {
namespace {

using nlohmann::json;

const json& Cases() { return DataJson("library.json"); }

// Arguments: schema, load, options, call name (or nil), args, chunk (or nil).
// Returns true and the packed results, or false and the error text.
const char* const RUNNER = R"(
local schema, autoload, options, call, args, chunk = ...
local BASE = pb.state()
local function upper(prefix, v)
  if v == nil or v:find('^' .. prefix) then return v end
  return prefix .. v:upper()
end
local function fields(list)
  for _, f in ipairs(list or {}) do
    f.type = upper('TYPE_', f.type)
    f.label = upper('LABEL_', f.label or 'optional')
  end
end
local function message(m)
  fields(m.field); fields(m.extension)
  for _, n in ipairs(m.nested_type or {}) do message(n) end
end
function descriptor(files)
  if files[1] == nil then files = {files} end
  for _, file in ipairs(files) do
    for _, m in ipairs(file.message_type or {}) do message(m) end
    fields(file.extension)
  end
  local current = pb.state(BASE)
  local ok, bytes = pcall(pb.encode, '.google.protobuf.FileDescriptorSet', {file = files})
  pb.state(current)
  assert(ok, bytes)
  return bytes
end
function hex(s) return (s:gsub('.', function(c) return string.format('%02x', c:byte()) end)) end
SCHEMA = descriptor(schema)
pb.state(nil)
if autoload then assert(pb.load(SCHEMA)) end
for _, o in ipairs(options) do pb.option(o) end
local body, module
if call then
  -- a field access, so that argument errors name the function as scripts see it
  local name
  module, name = call:match('^([%w_]+)%.([%w_]+)$')
  body = assert(load_chunk('local M, a = ...; return M.' .. name .. '(table.unpack(a, 1, a.n))'))
else
  body = assert(load_chunk(chunk))
end
local r = table.pack(pcall(body, module and _G[module], args))
pb.state(BASE)
if not r[1] then return false, (tostring(r[2]):gsub('^[^:]*:%d+: ', '')) end
return true, table.pack(table.unpack(r, 2, r.n))
)";

class PbLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        // the runner compiles case chunks through this, with a readable chunk name
        lua_register(L, "load_chunk", [](lua_State* S) -> int {
            size_t len = 0;
            const char* code = luaL_checklstring(S, 1, &len);
            if (luaL_loadbuffer(S, code, len, "=case") != LUA_OK) {
                lua_pushnil(S);
                lua_insert(S, -2);
                return 2;
            }
            return 1;
        });
    }

    void pushSchema(const json& c) {
        const json& s = c["schema"];
        lua.push(s.is_string() ? Cases()["schemas"][s.get<std::string>()] : s);
    }

    void replay(const char* section) {
        const json& cases = Cases()[section];
        ASSERT_TRUE(cases.is_array()) << section;
        for (const auto& c : cases) {
            const std::string id = c["id"];
            lua.setOptions(json::array());
            pushSchema(c);
            lua_pushboolean(L, c.value("load", true));
            lua.push(c.value("options", json::array()));
            if (c.contains("call")) lua.push(c["call"]);
            else lua_pushnil(L);
            lua.pushArgs(c.value("args", json::array()));
            if (c.contains("chunk")) lua.push(c["chunk"]);
            else lua_pushnil(L);
            int n = 0;
            std::string err;
            ASSERT_TRUE(lua.run(RUNNER, 6, &n, &err)) << id << ": " << err;
            ASSERT_EQ(n, 2) << id;
            const bool ok = lua_toboolean(L, -2);
            if (c.contains("error")) {
                EXPECT_FALSE(ok) << id << ": expected error " << c["error"];
                if (!ok) {
                    EXPECT_EQ(lua_tostring(L, -1), c["error"].get<std::string>()) << id;
                }
            } else if (!ok) {
                ADD_FAILURE() << id << ": " << lua_tostring(L, -1);
            } else {
                expectReturns(id, c["returns"]);
            }
            lua_settop(L, 0);
        }
    }

    // The packed results on top against the expected list.
    void expectReturns(const std::string& id, const json& want) {
        const int packed = lua_gettop(L);
        lua_getfield(L, packed, "n");
        const auto count = static_cast<int>(lua_tointeger(L, -1));
        lua_pop(L, 1);
        EXPECT_EQ(count, static_cast<int>(want.size())) << id << ": number of results";
        for (int i = 0; i < count && i < static_cast<int>(want.size()); ++i) {
            lua_rawgeti(L, packed, i + 1);
            EXPECT_EQ(lua.compare(-1, want[static_cast<std::size_t>(i)]), "") << id << " result " << i + 1;
            lua_pop(L, 1);
        }
    }

    PbLua lua;
    lua_State* L = lua.L();
};

TEST_F(PbLibrary, OptionsBelongToTheState) { replay("options_per_state"); }
TEST_F(PbLibrary, DefaultMetatable) { replay("default_metatable"); }
TEST_F(PbLibrary, DecodeIntoTable) { replay("decode_into_table"); }
TEST_F(PbLibrary, Unpack) { replay("unpack"); }
TEST_F(PbLibrary, EnumDefaults) { replay("enum_defaults"); }
TEST_F(PbLibrary, ReloadMerges) { replay("reload"); }
TEST_F(PbLibrary, EnumDecodeHooks) { replay("enum_hooks"); }
TEST_F(PbLibrary, EnumAliases) { replay("enum_aliases"); }
TEST_F(PbLibrary, EncodeKeys) { replay("encode_keys"); }
TEST_F(PbLibrary, ClearedTypes) { replay("cleared_types"); }
TEST_F(PbLibrary, StateMethods) { replay("state_methods"); }
TEST_F(PbLibrary, DefaultMetatables) { replay("default_metatables"); }
TEST_F(PbLibrary, Iterators) { replay("iterators"); }
TEST_F(PbLibrary, IntegerText) { replay("integer_text"); }
TEST_F(PbLibrary, MalformedDescriptors) { replay("malformed_descriptors"); }

}  // namespace
}  // namespace pbtest
