// The recorded hook, type-state and io behaviours of cases.json, replayed by Lua chunks written
// from the notes of each case; plus the descriptor-set bootstrap, reloading in place and
// malformed input.
#include "tests/pb/PbLua.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>

namespace pbtest {
namespace {

using nlohmann::json;

// Checks the Lua pb, pbio, buffer and slice modules by running small Lua chunks and comparing what
// they return. For recorded cases, replay looks up each id in Chunks, runs that chunk behind
// PRELUDE and hands the values on the Lua stack to expectResult. Cases that need real stdin or
// stdout go through RunChild, which gives a forked interpreter its own pipes. The remaining tests
// run one chunk each and read its results by stack position, starting at 1. Chunks that need an
// empty type state swap one in with pb.state(nil) and put the old one back before returning.
const json& Cases() { return DataJson("cases.json"); }

// Lua helpers every chunk may use.
const char* const PRELUDE = R"(
local function hex(s) return (s:gsub('.', function(c) return string.format('%02x', c:byte()) end)) end
local function err(f, ...) local ok, e = pcall(f, ...) return (tostring(e):gsub('^[^:]*:%d+: ', '')) end
)";

// id -> chunk returning the recorded result (an array result is compared with all returns).
const std::map<std::string, std::string>& Chunks() {
    // Built on the first call and kept for the rest of the run. Many chunks store a call's result
    // in a local before returning it, which cuts it to one value: expectResult wants exactly one
    // for a result that is not an array. Chunks in raw literals hand escapes such as '\8\1' to Lua
    // untouched, while those in ordinary literals need the backslash doubled.
    static const std::map<std::string, std::string> chunks = {
        // hooks
        {"decode_hook_disabled", R"(
            pb.hook('cases.Inner', function(t) t.hooked = true end)
            local r = pb.decode('cases.Nested', pb.encode('cases.Nested', {inner = {id = 1}})); return r)"},
        {"decode_hook_enabled", R"(
            pb.hook('cases.Inner', function(t) t.hooked = true end); pb.option('enable_hooks')
            local r = pb.decode('cases.Nested', pb.encode('cases.Nested', {inner = {id = 1}, items = {{}, {name = 'b'}}})); return r)"},
        {"decode_hook_replaces", R"(
            pb.hook('cases.Inner', function(t) return 'inner:' .. t.id end); pb.option('enable_hooks')
            local r = pb.decode('cases.Nested', pb.encode('cases.Nested', {inner = {id = 5}})); return r)"},
        {"decode_hook_top_level", R"(
            pb.hook('cases.Inner', function(t) return 'replaced' end); pb.option('enable_hooks')
            local r = pb.decode('cases.Inner', pb.encode('cases.Inner', {id = 5})); return r)"},
        {"encode_hook_message", R"(
            pb.encode_hook('cases.Inner', function(t) return {id = 30} end); pb.option('enable_enchooks')
            local s = pb.encode('cases.Nested', {inner = {id = 1}}); return hex(s))"},
        {"encode_hook_enum", R"(
            pb.encode_hook('cases.Color', function(v) if v == 'R' then return 'RED' end end); pb.option('enable_enchooks')
            local s = pb.encode('cases.Scalars', {color = 'R'}); return hex(s))"},
        {"encode_hook_nil_keeps", R"(
            pb.encode_hook('cases.Inner', function(t) end); pb.option('enable_enchooks')
            local s = pb.encode('cases.Nested', {inner = {id = 3}}); return hex(s))"},
        {"hook_get_previous", R"(
            local f1, f2 = function() end, function() end
            pb.hook('cases.Inner', nil)
            local a = pb.hook('cases.Inner', f1) == nil
            local b = pb.hook('cases.Inner', f2) == f1
            local c = pb.hook('cases.Inner') == f2
            pb.hook('cases.Inner', nil)
            return a, b, c)"},
        {"hook_bad_type", "pb.hook('nosuch', function() end)"},
        {"hook_bad_value", "pb.hook('cases.Inner', 5)"},
        // state
        {"load_again", "return pb.load(CASES_PB)"},
        {"load_empty", "return pb.load('')"},
        {"load_garbage", "return pb.load('\\255\\255\\255')"},
        {"load_truncated", "return pb.load(CASES_PB:sub(1, 100))"},
        {"load_wrong_type", "pb.load(5)"},
        {"fresh_state", R"(
            local old = pb.state(nil)
            local a = {pb.type('cases.Inner')}
            local ok = pcall(pb.encode, 'cases.Inner', {})
            pb.state(old)
            return {a = a, b = {pb.type('cases.Inner')}, enc_ok = ok})"},
        {"clear_type", R"(
            local old = pb.state(nil); pb.load(CASES_PB); pb.clear('cases.Inner')
            local r = {encode_err = err(function() local s = pb.encode('cases.Inner', {}) return s end),
                       nested = pb.decode('cases.Nested', ''), type = {pb.type('cases.Inner')}}
            pb.state(old); return r)"},
        {"clear_field", R"(
            local old = pb.state(nil); pb.load(CASES_PB); pb.clear('cases.Inner', 'name')
            local r = {decode = pb.decode('cases.Inner', '\8\1\18\1x'), encode = hex(pb.encode('cases.Inner', {id = 1, name = 'x'})),
                       field = {pb.field('cases.Inner', 'name')}}
            pb.state(old); return r)"},
        {"clear_all", R"(
            local old = pb.state(nil); pb.load(CASES_PB); pb.clear()
            local r = {}; for name in pb.types() do r[#r + 1] = name end
            pb.state(old); return table.unpack(r))"},
        {"option_unknown", "pb.option('nosuch')"},
        {"decode_unknown_type", "local t = pb.decode('nosuch', ''); return t"},
        {"decode_into_table", R"(
            local t = {keep = 1}
            local r = pb.decode('cases.Inner', pb.encode('cases.Inner', {id = 99, name = 'x'}), t)
            return {same = r == t, t = t})"},
        {"decode_bad_data", "local t = pb.decode('cases.Inner', 5); return t"},
        {"loadfile_missing", "return pb.loadfile('no-such-file.pb')"},
        {"loadfile", "return pb.loadfile(CASES_PB_PATH)"},
        // io
        {"dump_and_read", R"(
            local name = TMPDIR .. '/dump.bin'
            return {dump = {pbio.dump(name, 'ab', '\0c', 'def', 'gh')}, read = {pbio.read(name)}})"},
        {"read_missing", "return pbio.read('no-such-file.bin')"},
        {"dump_bad_arg", R"(
            local ok, e = pcall(function() local r = pbio.dump(TMPDIR .. '/bad.bin', 5) return r end)
            return {ok = ok, err = (e:gsub('^[^:]*:%d+: ', ''))})"},
    };
    return chunks;
}

// Each test gets its own fixture object, and with it a new PbLua and a replayed_ count of zero.
// The chunks replayed within one test share that interpreter, so what one leaves behind is visible
// to the next.
class PbBehaviour : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("pb_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        // The io chunks build their dump file names from this global, which keeps what they write
        // inside the folder TearDown removes.
        lua_pushstring(lua.L(), dir_.c_str());
        lua_setglobal(lua.L(), "TMPDIR");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Runs the cases of one section in file order. The section has to exist in cases.json, because
    // operator[] on a const json does not create a missing key. A failing case is reported under
    // its id and the loop goes on to the next one.
    void replay(const char* section) {
        for (const auto& c : Cases()[section]) {
            const std::string id = c["id"];
            const auto it = Chunks().find(id);
            if (it == Chunks().end()) continue;  // replayed in a child process below
            // Several chunks call pb.option, so an empty option list is passed before each one.
            lua.setOptions(json::array());
            int n = 0;
            std::string err;
            lua_State* L = lua.L();
            const bool ok = lua.run(std::string(PRELUDE) + it->second, 0, &n, &err);
            // A recorded error must match the whole message, not just the fact of failing. Without
            // one, a failing chunk is reported with its message, and its results are never looked
            // at.
            if (c.contains("error")) {
                EXPECT_FALSE(ok) << id;
                EXPECT_EQ(err, c["error"].get<std::string>()) << id;
            } else if (!ok) {
                ADD_FAILURE() << id << ": " << err;
            } else {
                expectResult(id, c["result"], n);
            }
            // expectResult reads from index 1, so results left over from this case would be taken
            // for those of the next.
            lua_settop(L, 0);
            // Counts cases that were run, whether they passed or not; ids without a chunk have
            // already been skipped above.
            ++replayed_;
        }
    }

    // For an array, the number of Lua returns must equal its length: three entries need three
    // returns, as in hook_get_previous, and an empty array needs none. An ASSERT here leaves only
    // this function, so replay still clears the stack and continues.
    void expectResult(const std::string& id, json want, int n) {
        if (id == "placeholder_type") return;
        if (want.is_array()) {
            ASSERT_EQ(n, static_cast<int>(want.size())) << id;
            // Lua stack slots count from 1 and JSON entries from 0. An empty string from compare
            // means the values are equal.
            for (int i = 0; i < n; ++i) EXPECT_EQ(lua.compare(i + 1, want[static_cast<std::size_t>(i)]), "") << id;
        } else {
            ASSERT_EQ(n, 1) << id;
            EXPECT_EQ(lua.compare(1, want), "") << id;
        }
    }

    PbLua lua;
    std::filesystem::path dir_;
    int replayed_ = 0;
};

TEST_F(PbBehaviour, Hooks) {
    replay("hooks");
    // Since replay passes over ids it has no chunk for, the fixed count is what catches a renamed
    // or missing chunk. It has to change when a case is added to the section.
    EXPECT_EQ(replayed_, 10);
}

TEST_F(PbBehaviour, TypeStates) {
    replay("state");
    EXPECT_EQ(replayed_, 15);  // placeholder_type is checked on its own below
}

// write_stdout and read_stdin have no chunk and are skipped here; StdioInChildProcess runs them.
TEST_F(PbBehaviour, Io) { replay("io"); }

// Runs `chunk` in a forked child with `input` on stdin; returns what it wrote to stdout.
std::string RunChild(const std::string& chunk, const std::string& input) {
    // The parent writes to in[1] and the child reads in[0]; the child writes to out[1] and the
    // parent reads out[0].
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return "pipe failed";
    const pid_t pid = fork();
    if (pid == 0) {
        // Puts the pipes in place of descriptors 0 and 1, so that C stdio in the child, and Lua's
        // io library on top of it, uses them without knowing.
        dup2(in[0], 0);
        dup2(out[1], 1);
        // If the child kept its copy of the write end, its own stdin would never reach end of file
        // and a read to the end would block for good.
        close(in[1]);
        close(out[0]);
        PbLua child;
        int n = 0;
        std::string err;
        const bool ok = child.run(chunk, 0, &n, &err);
        // _exit does not flush C stdio, so output still buffered would be lost without this.
        std::fflush(stdout);
        // Ends the child on the spot, without the exit handlers it inherited. Returning instead
        // would let a second copy of the test program carry on with the remaining tests.
        _exit(ok ? 0 : 1);
    }
    close(in[0]);
    // While the parent holds this write end, the read loop below cannot see end of file, even
    // after the child has exited.
    close(out[1]);
    // All input is written before any output is read, which suits short inputs that fit in the
    // pipe's buffer, such as the three bytes used below.
    if (!input.empty()) (void)!write(in[1], input.data(), input.size());
    // Closing the last write end is what tells the child that its input is complete.
    close(in[1]);
    std::string result;
    char buf[256];
    ssize_t got;
    while ((got = read(out[0], buf, sizeof(buf))) > 0) result.append(buf, static_cast<std::size_t>(got));
    close(out[0]);
    int status = 0;
    // Reaps the child so that no zombie stays behind. The exit status is not examined; a chunk
    // that failed shows up as output that differs from the expected text.
    waitpid(pid, &status, 0);
    return result;
}

TEST_F(PbBehaviour, StdioInChildProcess) {
    for (const auto& c : Cases()["io"]) {
        const std::string id = c["id"];
        if (id == "write_stdout") {
            // The chunk adds '|' and the return value after the written bytes, so one string
            // checks both. It is compared as hex because the output contains a zero byte.
            const std::string got = RunChild(
                "local r = pbio.write('a', '\\0', 'b'); io.stdout:write('|', tostring(r)); io.stdout:flush()", "");
            EXPECT_EQ(ToHex(got), c["result"]["$bytes"].get<std::string>());
        } else if (id == "read_stdin") {
            // The explicit length 3 is needed because a std::string built from the literal alone
            // would stop at the zero byte. Lua prints the length, a colon and the text with zero
            // bytes made visible, so input read in full gives 3:x<0>y.
            const std::string got =
                RunChild("local s = pbio.read(); io.stdout:write(#s, ':', (s:gsub('%z', '<0>'))); io.stdout:flush()",
                         std::string("x\0y", 3));
            EXPECT_EQ(got, c["result"].get<std::string>());
        }
    }
}

// A field naming a type that is never defined loads as a placeholder message without fields.
TEST_F(PbBehaviour, PlaceholderType) {
    const json* want = nullptr;
    for (const auto& c : Cases()["state"])
        if (c["id"] == "placeholder_type") want = &c["result"];
    ASSERT_NE(want, nullptr);
    int n = 0;
    std::string err;
    // Holder.x refers to ph.Missing, which the set does not define, while y is an ordinary int32.
    // The bytes '\10\0\16\2' hold field 1 with length 0 and then field 2 as the varint 2, so the
    // decode passes through the placeholder and must still reach y. A complete load reports the
    // position one past the last byte, hence #set + 1.
    ASSERT_TRUE(lua.run(std::string(PRELUDE) + R"(
        local set = pb.encode('.google.protobuf.FileDescriptorSet', {file = {{
            name = 'ph.proto', package = 'ph', syntax = 'proto3',
            message_type = {{name = 'Holder', field = {
                {name = 'x', number = 1, label = 'LABEL_OPTIONAL', type = 'TYPE_MESSAGE', type_name = '.ph.Missing'},
                {name = 'y', number = 2, label = 'LABEL_OPTIONAL', type = 'TYPE_INT32'}}}}}}})
        local old = pb.state(nil)
        local ok, pos = pb.load(set)
        local r = {load = {ok, pos == #set + 1}, type_missing = {pb.type('ph.Missing')}, field_x = {pb.field('ph.Holder', 'x')},
                   encode_y = hex(pb.encode('ph.Holder', {x = {}, y = 1})), decode = pb.decode('ph.Holder', '\10\0\16\2')}
        pb.state(old)
        return r)",
                        0, &n, &err))
        << err;
    json expected = *want;
    // The chunk returns whether the load position was right, not the position itself, so the
    // recorded load entry is replaced by two trues before comparing.
    expected["load"] = json::array({true, true});
    EXPECT_EQ(lua.compare(1, expected), "");
}

// The text compiler's bootstrap: the descriptor schema encodes a FileDescriptorSet that loads.
TEST_F(PbBehaviour, DescriptorBootstrap) {
    int n = 0;
    std::string err;
    // Decodes the compiled schema into a table, encodes that table again and loads the outcome
    // into an empty state. The types found there can therefore only come from the re-encoded
    // bytes. Besides a round trip of cases.Inner, a map entry and an enum are looked up by kind,
    // under names that start with a dot.
    ASSERT_TRUE(lua.run(R"(
        local T = '.google.protobuf.FileDescriptorSet'
        local set = pb.decode(T, CASES_PB)
        local again = pb.encode(T, set)
        local old = pb.state(nil)
        local ok, pos = pb.load(again)
        local inner = pb.decode('cases.Inner', pb.encode('cases.Inner', {id = 7, name = 'n'}))
        local kinds = {}; for name, _, kind in pb.types() do kinds[name] = kind end
        pb.state(old)
        return ok, pos == #again + 1, inner.id, inner.name, kinds['.cases.Maps.S2iEntry'], kinds['.cases2.Level'])",
                        0, &n, &err))
        << err;
    // Fatal, because the checks below read stack positions up to 6.
    ASSERT_EQ(n, 6);
    EXPECT_TRUE(lua_toboolean(lua.L(), 1));
    EXPECT_TRUE(lua_toboolean(lua.L(), 2));
    EXPECT_EQ(lua_tointeger(lua.L(), 3), 7);
    EXPECT_STREQ(lua_tostring(lua.L(), 4), "n");
    EXPECT_STREQ(lua_tostring(lua.L(), 5), "map");
    EXPECT_STREQ(lua_tostring(lua.L(), 6), "enum");
}

// Loading a type again replaces its definition in place: fields that refer to it see the change.
TEST_F(PbBehaviour, ReloadInPlace) {
    int n = 0;
    std::string err;
    // Renames only the second field of Inner and leaves Nested as it was, so seeing title through
    // Nested shows that its inner field follows the new definition. Loading CASES_PB again brings
    // name back: in '\10\3\18\1y', field 1 holds three bytes, which are field 2 of length 1 with
    // the text y.
    ASSERT_TRUE(lua.run(std::string(PRELUDE) + R"(
        local set = pb.decode('.google.protobuf.FileDescriptorSet', CASES_PB)
        for _, f in ipairs(set.file) do
            if f.name == 'cases.proto' then
                for _, m in ipairs(f.message_type) do
                    if m.name == 'Inner' then m.field[2].name = 'title'; m.field[2].json_name = 'title' end
                end
            end
        end
        assert(pb.load(pb.encode('.google.protobuf.FileDescriptorSet', set)))
        local t = pb.decode('cases.Nested', pb.encode('cases.Nested', {inner = {id = 1, title = 'x'}}))
        local r = {t.inner.title, t.inner.name}
        assert(pb.load(CASES_PB))
        return r[1], r[2], pb.decode('cases.Nested', '\10\3\18\1y').inner.name)",
                        0, &n, &err))
        << err;
    EXPECT_STREQ(lua_tostring(lua.L(), 1), "x");
    // The old field name must be gone, not kept beside the new one.
    EXPECT_TRUE(lua_isnil(lua.L(), 2));
    EXPECT_STREQ(lua_tostring(lua.L(), 3), "y");
}

// Every prefix and every single-byte corruption of valid messages decodes or raises a Lua error;
// nothing reads outside the data (the asan preset and the fuzz targets check the memory side).
TEST_F(PbBehaviour, MalformedBytesRaiseOrDecode) {
    int n = 0;
    std::string err;
    // A message of 10 bytes gives 11 prefixes, counting the empty and the complete one, and 60
    // corruptions: six replacement values at each position. Corruption stops after 300 positions,
    // which bounds the work for the large descriptor set. 0x80 and 0xff have the varint
    // continuation bit set, while 0x0a and 0x12 are the tags of length-delimited fields 1 and 2.
    // The same damaged bytes also go to pb.load, where only an escape from pcall would matter.
    ASSERT_TRUE(lua.run(R"(
        local samples = {
            {'cases.Scalars', {i32 = -5, i64 = -5000000000, str = 'café', by = '\0\255', color = 'GREEN', db = 1.5, fl = 2.5, f64 = 7, sf32 = -3}},
            {'cases.Nested', {inner = {id = 1, name = 'n'}, deep = {xs = {1, 2, 3}, next = {inner = {id = 2}}}, items = {{id = 3}}}},
            {'cases.Maps', {s2i = {a = 1}, i2m = {[5] = {id = 5}}, b2e = {[true] = 'RED'}, u2d = {[7] = 0.5}}},
            {'.google.protobuf.FileDescriptorSet', pb.decode('.google.protobuf.FileDescriptorSet', CASES_PB)},
        }
        local decoded, failed = 0, 0
        for _, s in ipairs(samples) do
            local bytes = pb.encode(s[1], s[2])
            for cut = 0, #bytes do
                local ok = pcall(pb.decode, s[1], bytes:sub(1, cut))
                if ok then decoded = decoded + 1 else failed = failed + 1 end
            end
            for i = 1, math.min(#bytes, 300) do
                for _, b in ipairs({0, 0x7f, 0x80, 0xff, 0x0a, 0x12}) do
                    local bad = bytes:sub(1, i - 1) .. string.char(b) .. bytes:sub(i + 1)
                    local ok, e = pcall(pb.decode, s[1], bad)
                    if ok then decoded = decoded + 1 else failed = failed + 1; assert(type(e) == 'string', e) end
                    pcall(pb.load, bad)
                end
            end
        end
        return decoded, failed)",
                        0, &n, &err))
        << err;
    // Both counters must move, which rules out a decoder that rejects everything and one that
    // accepts everything.
    EXPECT_GT(lua_tointeger(lua.L(), 1), 0);
    EXPECT_GT(lua_tointeger(lua.L(), 2), 0);
}

// Self-referencing types under decode_default_message stop at the first repeated level.
TEST_F(PbBehaviour, DefaultMessageStopsAtRecursion) {
    lua.setOptions(json::array({"decode_default_message"}));
    int n = 0;
    std::string err;
    ASSERT_TRUE(lua.run("local t = pb.decode('cases.Nested.Deep', ''); return t", 0, &n, &err)) << err;
    // The expected table has inner and xs filled in but no next: that field has the type Deep
    // again, and filling it in would never end.
    EXPECT_EQ(lua.compare(1, json::parse(R"({"inner": {"id": 0, "name": ""}, "xs": {}})")), "");
}

// pb.defaults reads, replaces and clears a type's defaults table; under use_default_metatable
// its "*array" entry becomes the metatable of decoded arrays.
TEST_F(PbBehaviour, DefaultsTableSetAndClear) {
    int n = 0;
    std::string err;
    // The bytes '\18\1\5' are field 2 with one byte of packed data, so xs becomes {5}. The first
    // decode of Deep comes before Deep has an "*array" entry of its own, and its array must have
    // no metatable although Inner's table already has that entry: the setting belongs to one type.
    // Setting and clearing both return the table that was in force before.
    ASSERT_TRUE(lua.run(R"(
        local first = pb.defaults('cases.Inner')
        local arrayMeta = {__index = {tag = 'array'}}
        local mine = {id = 42, ['*array'] = arrayMeta}; mine.__index = mine
        local old = pb.defaults('cases.Inner', mine)
        pb.option('use_default_metatable')
        local t = pb.decode('cases.Inner', '')
        local r = pb.decode('cases.Nested.Deep', '\18\1\5')
        pb.defaults('cases.Nested.Deep', {['*array'] = arrayMeta})
        local r2 = pb.decode('cases.Nested.Deep', '\18\1\5')
        local cleared = pb.defaults('cases.Inner', nil)
        local fresh = pb.defaults('cases.Inner')
        pb.option('auto_default_values')
        return rawequal(old, first), t.id, rawget(t, 'id'), getmetatable(r.xs) == nil, r2.xs.tag, rawequal(cleared, mine), fresh.id)",
                        0, &n, &err))
        << err;
    ASSERT_EQ(n, 7);
    lua_State* L = lua.L();
    EXPECT_TRUE(lua_toboolean(L, 1));
    // The 42 is reached through the metatable; the rawget result checked next is nil because the
    // decoded table itself holds no id.
    EXPECT_EQ(lua_tointeger(L, 2), 42);
    EXPECT_TRUE(lua_isnil(L, 3));
    EXPECT_TRUE(lua_toboolean(L, 4));
    EXPECT_STREQ(lua_tostring(L, 5), "array");
    EXPECT_TRUE(lua_toboolean(L, 6));
    // After clearing, a newly built defaults table is returned, with id back at 0 instead of 42.
    EXPECT_EQ(lua_tointeger(L, 7), 0);
}

// A failed encode into a buffer leaves the buffer as it was.
TEST_F(PbBehaviour, FailedEncodeKeepsBuffer) {
    int n = 0;
    std::string err;
    // The invalid id 'x' sits in the last item, after parts that are valid. The pack call fails on
    // its second value, where 5 is given for the string field name. Neither may leave partial
    // bytes behind the initial 'ab'.
    ASSERT_TRUE(lua.run(R"(
        local b = buffer.new('ab')
        local ok = pcall(pb.encode, 'cases.Nested', {inner = {id = 1}, items = {{id = 2}, {id = 'x'}}}, b)
        local ok2 = pcall(pb.pack, 'cases.Inner', b, 1, 5)
        return ok, ok2, b:result())",
                        0, &n, &err))
        << err;
    EXPECT_FALSE(lua_toboolean(lua.L(), 1));
    EXPECT_FALSE(lua_toboolean(lua.L(), 2));
    EXPECT_STREQ(lua_tostring(lua.L(), 3), "ab");
}

// A hook cannot pull the types from under the decode that runs it.
TEST_F(PbBehaviour, HooksCannotChangeTypes) {
    int n = 0;
    std::string err;
    // In '\10\2\8\1', field 1 holds two bytes that set id to 1, so decoding Nested runs the Inner
    // hook while the outer decode is still under way. Clearing and loading are both tried from
    // there, and both must make the decode fail. The last decode, with the hook removed, shows
    // that the types are still intact.
    ASSERT_TRUE(lua.run(R"(
        pb.option('enable_hooks')
        pb.hook('cases.Inner', function(t) pb.clear() end)
        local ok, e = pcall(pb.decode, 'cases.Nested', '\10\2\8\1')
        pb.hook('cases.Inner', function(t) pb.load(CASES_PB) end)
        local ok2 = pcall(pb.decode, 'cases.Nested', '\10\2\8\1')
        pb.hook('cases.Inner', nil)
        pb.option('disable_hooks')
        return ok, ok2, e, pb.decode('cases.Nested', '\10\2\8\1').inner.id)",
                        0, &n, &err))
        << err;
    EXPECT_FALSE(lua_toboolean(lua.L(), 1));
    EXPECT_FALSE(lua_toboolean(lua.L(), 2));
    EXPECT_NE(std::string(lua_tostring(lua.L(), 3)).find("types cannot change"), std::string::npos);
    EXPECT_EQ(lua_tointeger(lua.L(), 4), 1);
}

// Extensions declared in a loaded file become fields of the type they extend.
TEST_F(PbBehaviour, ExtensionsJoinTheirType) {
    int n = 0;
    std::string err;
    // The set is loaded on top of the current types, without pb.state(nil), because the extended
    // type cases2.Req has to be there. The extra parentheses around pb.field keep only its first
    // result, the name.
    ASSERT_TRUE(lua.run(std::string(PRELUDE) + R"(
        local set = pb.encode('.google.protobuf.FileDescriptorSet', {file = {{
            name = 'ext.proto', package = 'ext', dependency = {'cases2.proto'},
            extension = {{name = 'extra', number = 100, label = 'LABEL_OPTIONAL', type = 'TYPE_SINT32', extendee = '.cases2.Req'}}}}})
        assert(pb.load(set))
        local bytes = pb.encode('cases2.Req', {a = 1, extra = -3})
        return hex(bytes), pb.decode('cases2.Req', bytes).extra, (pb.field('cases2.Req', 100)))",
                        0, &n, &err))
        << err;
    // 08 01 is a = 1. Field 100 as a varint has the tag 100 * 8 = 800, written a0 06, and sint32
    // zigzag turns -3 into 5.
    EXPECT_STREQ(lua_tostring(lua.L(), 1), "0801a00605");
    EXPECT_EQ(lua_tointeger(lua.L(), 2), -3);
    EXPECT_STREQ(lua_tostring(lua.L(), 3), "extra");
}

// A relative slice seek cannot move before the start of the view.
TEST_F(PbBehaviour, SliceSeekStaysInView) {
    int n = 0;
    std::string err;
    ASSERT_TRUE(
        lua.run("local s = slice.new('abcdef'); local a, b, c = s:unpack('c+@c', 2, -10, 1);"
                "s:enter(3, 5); local d, e = s:unpack('+@c', -10, 1); return a, b, c, d, e",
                0, &n, &err))
        << err;
    EXPECT_STREQ(lua_tostring(lua.L(), 1), "ab");
    EXPECT_EQ(lua_tointeger(lua.L(), 2), 1);
    EXPECT_STREQ(lua_tostring(lua.L(), 3), "a");
    EXPECT_EQ(lua_tointeger(lua.L(), 4), 3);
    EXPECT_STREQ(lua_tostring(lua.L(), 5), "c");
}

}  // namespace
}  // namespace pbtest
