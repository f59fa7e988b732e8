// Replays the known answers of tests/data/pb/cases.json (recorded from the reference library)
// through the real Lua with our pb modules. Each call is made from a Lua chunk as a field access
// (pb.NAME(...)) or a method call, so argument errors name functions the way scripts see them.
#include "tests/pb/PbLua.h"
#include "tests/pb/PbReferenceSchema.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <fstream>
#include <map>
#include <regex>

namespace pbtest {
namespace {

using nlohmann::json;

// The result is const, and operator[] on a const json cannot add a missing key, so every section
// or field read this way has to exist in the file. Optional ones go through contains() or value().
const json& Cases() { return DataJson("cases.json"); }

std::string Label(const json& c) { return c.value("id", std::string("?")); }

// Where our module deliberately differs from the recorded reference (see lua-modules.md):
// pb.unpack returns repeated values in order and a non-repeated field seen twice keeps its last
// value; buffer.pack("c", "") writes nothing instead of failing.
const std::map<std::string, json>& SoundResults() {
    // Keyed by the case id that Label returns and consulted only by runSection. An entry replaces
    // the recorded "returns" and drops a recorded "error", so a renamed case id silently goes back
    // to the reference's own answer.
    static const std::map<std::string, json> results = {
        {"unpack_repeated",
         json::parse(
             R"([[1, 2, 5], [2, 3], 0, 0.0, 0, false, "COLOR_UNSPECIFIED", "", "", {"id": 0, "name": ""}, 0.0, 0])")},
        {"unpack_last_wins", json::parse(R"([3, "abc"])")},
        {"pack_18", json::parse(R"([""])")},
    };
    return results;
}

class PbVectors : public ::testing::Test {
protected:
    PbLua lua;
    PbReferenceSchema reference;
    // Initialized from lua, so it has to stay declared after it: members are built in declaration
    // order.
    lua_State* L = lua.L();

    // Calls `chunk` with pushed args; compares the returned values with `returns` (positional)
    // or the raised error with `error`.
    void expectRun(const std::string& label, const std::string& chunk, int nargs, const json& c, int self = 0) {
        int n = 0;
        std::string err;
        // Height of the stack below the arguments. The results are read from base + 1 on, so with
        // one argument on an otherwise empty stack base is 0 and the first result sits at index 1.
        const int base = lua_gettop(L) - nargs;
        const bool ok = lua.run(chunk, nargs, &n, &err);
        if (c.contains("error")) {
            EXPECT_FALSE(ok) << label << ": expected error " << c["error"];
            if (!ok) {
                EXPECT_EQ(err, c["error"].get<std::string>()) << label;
            }
        } else {
            ASSERT_TRUE(ok) << label << ": " << err;
            const json& want = c["returns"];
            EXPECT_EQ(n, static_cast<int>(want.size())) << label << ": number of results";
            // A wrong count has already been reported without stopping, so the loop ends at the
            // shorter of the two lists and reads past neither.
            for (int i = 0; i < n && i < static_cast<int>(want.size()); ++i)
                EXPECT_EQ(lua.compare(base + 1 + i, want[static_cast<std::size_t>(i)], self), "")
                    << label << " result " << i + 1;
        }
        lua_settop(L, base);
    }

    // Returns an empty string on failure and leaves the message in err. Callers have to look at
    // err, since a message with no fields set also encodes to an empty string. The stack is
    // emptied afterwards, so nothing else may be kept on it across the call.
    std::string encode(const json& c, std::string* err) {
        lua.push(c["type"]);
        lua.push(c["input"]);
        int n = 0;
        // Going through a local trims the call to one result and keeps it from being a tail call.
        if (!lua.run("local T, v = ...; local s = pb.encode(T, v); return s", 2, &n, err)) return {};
        std::size_t len = 0;
        const char* s = lua_tolstring(L, -1, &len);
        // Copied by length, because encoded bytes may contain zeros, and before the stack is
        // cleared, because Lua guarantees the pointer only while the string is still on the stack.
        std::string out(s, len);
        lua_settop(L, 0);
        return out;
    }

    // Gives an empty string when the decoded value matches, otherwise a description of the
    // difference or of the decode error, so callers compare the result with "". After a successful
    // decode it clears the whole stack.
    std::string decodeCompare(const std::string& type, const std::string& bytes, const json& want) {
        lua_pushstring(L, type.c_str());
        lua_pushlstring(L, bytes.data(), bytes.size());
        int n = 0;
        std::string err;
        if (!lua.run("local T, d = ...; local t = pb.decode(T, d); return t", 2, &n, &err))
            return "decode failed: " + err;
        std::string diff = lua.compare(-1, want);
        lua_settop(L, 0);
        return diff;
    }
};

TEST_F(PbVectors, SchemaLoadsAsRecorded) {
    const json& schema = Cases()["schema"];
    const std::string bytes = ReadFile(DataPath("cases.pb"));
    // The known answers hold for one exact schema file, so a cases.pb of another size stops the
    // test before its load result is judged.
    ASSERT_EQ(bytes.size(), schema["size"].get<std::size_t>());
    lua_pushlstring(L, bytes.data(), bytes.size());
    // The braces build an object with the single key "returns", the shape expectRun reads from a
    // recorded case.
    expectRun("load", "local d = ...; return pb.load(d)", 1, json{{"returns", schema["load_returns"]}});
}

TEST_F(PbVectors, Encode) {
    for (const auto& c : Cases()["encode"]) {
        const std::string label = Label(c);
        lua.setOptions(c.value("options", json::array()));
        std::string err;
        const std::string got = encode(c, &err);
        ASSERT_EQ(err, "") << label;
        const std::string want = FromHex(c["hex"]);
        // Cases with a fixed order must match byte for byte. For the others both sides are put
        // into canonical order first, so only a difference in content counts.
        if (c["fixed_order"].get<bool>()) {
            EXPECT_EQ(ToHex(got), c["hex"].get<std::string>()) << label;
        } else {
            const auto* d = reference.message(c["type"]);
            ASSERT_NE(d, nullptr) << label;
            EXPECT_EQ(ToHex(reference.canonical(d, got)), ToHex(reference.canonical(d, want))) << label;
            // fields come out in field-number order; only map entries follow the table walk
            if (c["type"] != "cases.Maps") {
                // Bytes equal to their own canonical form were already sorted. An encoder that
                // wrote field 2 before field 1 would pass the comparison above and fail here.
                EXPECT_EQ(ToHex(got), ToHex(reference.canonical(d, got))) << label << " order";
            }
        }
        // The case's options were meant for encoding. Both decodes below run with an empty option
        // list, whatever the case asked for.
        lua.setOptions(json::array());
        // The recorded bytes test the decoder independently of our encoder; decoding our own bytes
        // then closes the round trip.
        EXPECT_EQ(decodeCompare(c["type"], want, c["decoded"]), "") << label << " (recorded bytes)";
        EXPECT_EQ(decodeCompare(c["type"], got, c["decoded"]), "") << label << " (our bytes)";
    }
}

TEST_F(PbVectors, EncodeErrors) {
    for (const auto& c : Cases()["encode_errors"]) {
        // A case without options sets an empty list, so it never inherits those of the case before
        // it.
        lua.setOptions(c.value("options", json::array()));
        lua.push(c["type"]);
        lua.push(c["input"]);
        // The case is its own expectation: its "error" key makes expectRun demand a failure with
        // exactly that message.
        expectRun(Label(c), "local T, v = ...; local s = pb.encode(T, v); return s", 2, c);
    }
}

TEST_F(PbVectors, Decode) {
    for (const auto& c : Cases()["decode"]) {
        const std::string label = Label(c);
        lua.setOptions(c.value("options", json::array()));
        lua.push(c["type"]);
        const std::string bytes = FromHex(c["hex"]);
        lua_pushlstring(L, bytes.data(), bytes.size());
        // A C function can tell an absent argument from a nil or empty one, so this case needs a
        // chunk that really passes one argument. The bytes are still pushed, and the chunk ignores
        // them.
        const char* chunk = label == "no_data_argument" ? "local T = ...; local t = pb.decode(T); return t"
                                                        : "local T, d = ...; local t = pb.decode(T, d); return t";
        int n = 0;
        std::string err;
        const bool ok = lua.run(chunk, 2, &n, &err);
        if (c.contains("error")) {
            EXPECT_FALSE(ok) << label;
            EXPECT_EQ(err, c["error"].get<std::string>()) << label;
            lua_settop(L, 0);
            continue;
        }
        ASSERT_TRUE(ok) << label << ": " << err;
        EXPECT_EQ(lua.compare(-1, c["result"]), "") << label;
        if (c.contains("metatable_index")) {
            int m = 0;
            // The chunk gets a copy of the reference, so the decoded table itself remains on the
            // stack for the lookups below. The chunk leaves out the '__index' key, which may point
            // back at its own table, something JSON cannot express.
            lua_pushvalue(L, -1);
            ASSERT_TRUE(
                lua.run("local t = ...; local i = getmetatable(t).__index; local c = {};"
                        "for k, v in pairs(i) do if k ~= '__index' then c[k] = v end end; return c",
                        1, &m, &err))
                << label << ": " << err;
            EXPECT_EQ(lua.compare(-1, c["metatable_index"]), "") << label << " metatable";
            lua_pop(L, 1);
        }
        if (c.contains("lookups")) {
            for (auto it = c["lookups"].begin(); it != c["lookups"].end(); ++it) {
                // lua_getfield honours metamethods, so a field missing from the decoded table is
                // still looked up through its metatable's __index. A raw read would only see what
                // the table itself stores.
                lua_getfield(L, -1, it.key().c_str());
                EXPECT_EQ(lua.compare(-1, it.value()), "") << label << " lookup " << it.key();
                lua_pop(L, 1);
            }
        }
        lua_settop(L, 0);
    }
}

TEST_F(PbVectors, DescriptorSetRoundTrip) {
    for (const auto& c : Cases()["descriptor"]) {
        lua.setOptions(json::array());
        const std::string file = ReadFile(DataPath("cases.pb"));
        EXPECT_EQ(decodeCompare(".google.protobuf.FileDescriptorSet", file, c["decoded"]), "");
        lua_pushlstring(L, file.data(), file.size());
        int n = 0;
        std::string err;
        // Decodes the schema file as a message of its own descriptor type and encodes the result
        // again within one chunk, so the table never passes through C++.
        ASSERT_TRUE(
            lua.run("local d = ...; local T = '.google.protobuf.FileDescriptorSet';"
                    "local s = pb.encode(T, pb.decode(T, d)); return s",
                    1, &n, &err))
            << err;
        std::size_t len = 0;
        const char* s = lua_tolstring(L, -1, &len);
        const auto* d = reference.message("google.protobuf.FileDescriptorSet");
        // Compares two truth values: the recorded flag and whether our re-encoding, once
        // canonical, equals the file. A recorded false therefore demands a difference.
        EXPECT_EQ(c["canonical_reencode_equals_file"].get<bool>(), reference.canonical(d, std::string(s, len)) == file);
        lua_settop(L, 0);
    }
}

// Runs cases that name a function and list its arguments. Its expectRun hides the inherited one
// instead of overriding it: here the chunk returns a single table.pack table, and the results are
// read out of that.
class PbVectorCalls : public PbVectors {
public:
    void runSection(const char* section) {
        for (const auto& c : Cases()[section]) {
            const std::string label = Label(c);
            lua.setOptions(c.value("options", json::array()));
            const std::string call = c["call"];
            // Splits at the first dot: "buffer.pack" gives the global "buffer" and the field name
            // "pack", which the chunk then calls as M.pack(...).
            const std::size_t dot = call.find('.');
            const std::string module = call.substr(0, dot), name = call.substr(dot + 1);
            lua_getglobal(L, module.c_str());
            lua.pushArgs(c["args"]);
            // A copy, because the recorded case is const and may need patching.
            json expected = c;
            if (auto it = SoundResults().find(label); it != SoundResults().end()) {
                // expectRun looks for "error" first, so it has to go before the new "returns" can
                // count. For pack_18 this turns an expected failure into one empty string. Erasing
                // a key that is absent does nothing.
                expected.erase("error");
                expected["returns"] = it->second;
            }
            // Unpacking up to a.n keeps nil arguments, including trailing ones, which the length
            // operator could miss.
            expectRun(label, "local M, a = ...; return table.pack(M." + name + "(table.unpack(a, 1, a.n)))", 2,
                      expected);
        }
    }

    void expectRun(const std::string& label, const std::string& chunk, int nargs, const json& c) {
        int n = 0;
        std::string err;
        const int base = lua_gettop(L) - nargs;
        const bool ok = lua.run(chunk, nargs, &n, &err);
        if (c.contains("error")) {
            EXPECT_FALSE(ok) << label << ": expected error " << c["error"];
            if (!ok) {
                EXPECT_EQ(err, c["error"].get<std::string>()) << label;
            }
        } else if (!ok) {
            ADD_FAILURE() << label << ": " << err;
        } else {
            // the chunk returns table.pack(...)
            const int packed = lua_gettop(L);
            // The count comes from the "n" field, so results that are nil, even at the end, are
            // counted too.
            lua_getfield(L, packed, "n");
            const auto count = static_cast<int>(lua_tointeger(L, -1));
            lua_pop(L, 1);
            const json& want = c["returns"];
            EXPECT_EQ(count, static_cast<int>(want.size())) << label << ": number of results";
            for (int i = 0; i < count && i < static_cast<int>(want.size()); ++i) {
                // Lua positions start at 1 and JSON ones at 0, so result i is compared with
                // element i of the list.
                lua_rawgeti(L, packed, i + 1);
                EXPECT_EQ(lua.compare(-1, want[static_cast<std::size_t>(i)]), "") << label << " result " << i + 1;
                lua_pop(L, 1);
            }
        }
        lua_settop(L, base);
    }
};

// Each section is a test of its own and so runs in a newly built fixture with its own PbLua.
TEST_F(PbVectorCalls, Calls) { runSection("calls"); }
TEST_F(PbVectorCalls, TypeInfoCalls) { runSection("typeinfo_calls"); }
TEST_F(PbVectorCalls, Typefmt) { runSection("typefmt"); }
TEST_F(PbVectorCalls, Conv) { runSection("conv"); }
TEST_F(PbVectorCalls, BufferPack) { runSection("buffer_pack"); }
TEST_F(PbVectorCalls, SliceUnpack) { runSection("slice_unpack"); }

TEST_F(PbVectors, TypeInfo) {
    for (const auto& c : Cases()["typeinfo"]) {
        const std::string label = Label(c);
        lua.setOptions(c.value("options", json::array()));
        const std::string call = c["call"];
        std::string chunk;
        if (call == "pb.types()") {
            // The rows are sorted by name in Lua, so the comparison does not depend on the order
            // in which the iterator yields them.
            chunk =
                "local r = {}; for n, b, k in pb.types() do r[#r + 1] = {n, b, k} end;"
                "table.sort(r, function(x, y) return x[1] < y[1] end); return r";
        } else if (call.rfind("pb.fields(", 0) == 0) {
            // Each row packs the seven iterator values, any of which may be nil, and the rows are
            // sorted by the second one, the field number.
            chunk = "local r = {}; for n, num, t, d, l, o, oi in " + call +
                    " do r[#r + 1] = table.pack(n, num, t, d, l, o, oi) end;"
                    "table.sort(r, function(x, y) return x[2] < y[2] end); return r";
        } else {
            // Copies the table without '__index' so that it can be compared with JSON, and returns
            // as a second result whether that entry is the table itself. The raw accessors keep
            // metamethods out of the answer.
            chunk = "local d = " + call +
                    "; local c = {}; for k, v in pairs(d) do if k ~= '__index' then c[k] = v end end;"
                    "return c, rawequal(rawget(d, '__index'), d)";
        }
        int n = 0;
        std::string err;
        ASSERT_TRUE(lua.run(chunk, 0, &n, &err)) << label << ": " << err;
        if (call.rfind("pb.fields(", 0) == 0) {
            // rows are table.pack'ed: compare field by field with nil padding
            const json& rows = c["returns"];
            EXPECT_EQ(static_cast<std::size_t>(lua_rawlen(L, 1)), rows.size()) << label;
            for (std::size_t r = 0; r < rows.size(); ++r) {
                lua_rawgeti(L, 1, static_cast<lua_Integer>(r + 1));
                for (std::size_t k = 0; k < 7; ++k) {
                    lua_rawgeti(L, -1, static_cast<lua_Integer>(k + 1));
                    EXPECT_EQ(lua.compare(-1, rows[r][k]), "") << label << " row " << r + 1 << " column " << k + 1;
                    lua_pop(L, 1);
                }
                lua_pop(L, 1);
            }
        } else {
            // The stack was empty before the run, so the value is at index 1 and the
            // self-reference flag, where the chunk returns one, at index 2.
            EXPECT_EQ(lua.compare(1, c["returns"]), "") << label;
            if (c.contains("has_self_index")) {
                EXPECT_EQ(lua_toboolean(L, 2) != 0, c["has_self_index"].get<bool>()) << label;
            }
        }
        lua_settop(L, 0);
    }
}

// Creates one object per scenario and runs all steps on it in order, so a step sees whatever the
// earlier ones did to the object.
TEST_F(PbVectors, Scenarios) {
    for (const auto& c : Cases()["scenarios"]) {
        const std::string label = Label(c);
        lua.setOptions(c.value("options", json::array()));
        const std::string create = c["create"]["call"];
        lua.pushArgs(c["create"]["args"]);
        const std::string ctor = create == "buffer(...)" ? "buffer" : create;
        int n = 0;
        std::string err;
        ASSERT_TRUE(lua.run("local a = ...; local o = " + ctor + "(table.unpack(a, 1, a.n)); return o", 1, &n, &err))
            << label << ": " << err;
        // The object stays at this index for the whole scenario. Each step gets a copy of the
        // reference, and cutting the stack back to self afterwards drops the step's results but
        // keeps the object.
        const int self = lua_gettop(L);
        for (const auto& step : c["steps"]) {
            const std::string call = step["call"];
            std::string chunk;
            // A method step is written without parentheses and gets its recorded arguments
            // appended; the other forms are complete expressions. For tostring the address differs
            // from run to run, so it is replaced by ADDR, and the extra parentheses drop the
            // replacement count that gsub returns as a second value.
            if (call.rfind("obj:", 0) == 0)
                chunk = "local obj, a = ...; return table.pack(" + call + "(table.unpack(a, 1, a.n)))";
            else if (call == "#obj") chunk = "local obj = ...; return table.pack(#obj)";
            else if (call.rfind("tostring(obj)", 0) == 0)
                chunk = "local obj = ...; return table.pack((tostring(obj):gsub('0x%x+', 'ADDR')))";
            else chunk = "local obj = ...; return table.pack(" + call + ")";
            lua_pushvalue(L, self);
            lua.pushArgs(step["args"]);
            const std::string stepLabel = label + " / " + call;
            const bool ok = lua.run(chunk, 2, &n, &err);
            if (step.contains("error")) {
                EXPECT_FALSE(ok) << stepLabel;
                EXPECT_EQ(err, step["error"].get<std::string>()) << stepLabel;
                continue;
            }
            ASSERT_TRUE(ok) << stepLabel << ": " << err;
            const int packed = lua_gettop(L);
            lua_getfield(L, packed, "n");
            const auto count = static_cast<int>(lua_tointeger(L, -1));
            lua_pop(L, 1);
            const json& want = step["returns"];
            EXPECT_EQ(count, static_cast<int>(want.size())) << stepLabel;
            for (int i = 0; i < count && i < static_cast<int>(want.size()); ++i) {
                lua_rawgeti(L, packed, i + 1);
                EXPECT_EQ(lua.compare(-1, want[static_cast<std::size_t>(i)], self), "")
                    << stepLabel << " result " << i + 1;
                lua_pop(L, 1);
            }
            lua_settop(L, self);
        }
        lua_settop(L, 0);
    }
}

}  // namespace
}  // namespace pbtest
