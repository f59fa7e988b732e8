// Round trips against Debian's libprotobuf as the reference: bytes we encode parse there to the
// same message, and messages it serializes decode and re-encode with us to an equal message.
#include "tests/pb/PbLua.h"
#include "tests/pb/PbReferenceSchema.h"

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>
#include <lua.hpp>

namespace pbtest {
namespace {

using nlohmann::json;
namespace gp = google::protobuf;

// Each test gets its own Lua state and its own libprotobuf schema, both filled from cases.pb, so
// the two sides work from the same type definitions.
class PbOracle : public ::testing::Test {
protected:
    PbLua lua;
    PbReferenceSchema reference;
    // Initialized from lua, so it must stay declared after it: members are set up in declaration
    // order.
    lua_State* L = lua.L();

    // Runs a chunk that takes a type name and a byte string and returns a byte string. A failure
    // gives an empty result, which is also what an empty message encodes to, so callers have to
    // look at *err to tell the two apart.
    std::string callBytes(const std::string& chunk, const std::string& type, const std::string& bytes,
                          std::string* err) {
        lua_pushstring(L, type.c_str());
        lua_pushlstring(L, bytes.data(), bytes.size());
        int n = 0;
        if (!lua.run(chunk, 2, &n, err)) return {};
        std::size_t len = 0;
        const char* s = lua_tolstring(L, -1, &len);
        // Copied before the stack is cleared, because Lua owns the memory behind s and may free it
        // once the value is off the stack. A result that is no string gives an empty copy.
        std::string out(s ? s : "", len);
        lua_settop(L, 0);
        return out;
    }
};

// Every encode input of the known-answer file: our bytes parse with libprotobuf, and what it
// serializes back decodes with us to the recorded table.
TEST_F(PbOracle, OurBytesParseWithReference) {
    const json cases = json::parse(ReadFile(DataPath("cases.json")));
    int checked = 0;
    for (const auto& c : cases["encode"]) {
        const std::string id = c["id"];
        // The options of a case apply to our encode only; they are reset before the decode further
        // down, since the recorded table is compared under default options.
        lua.setOptions(c.value("options", json::array()));
        lua.push(c["type"]);
        lua.push(c["input"]);
        int n = 0;
        std::string err;
        ASSERT_TRUE(lua.run("local T, v = ...; local s = pb.encode(T, v); return s", 2, &n, &err)) << id << ": " << err;
        std::size_t len = 0;
        const char* s = lua_tolstring(L, -1, &len);
        const std::string ours(s, len);
        lua_settop(L, 0);
        auto msg = reference.newMessage(c["type"]);
        ASSERT_NE(msg, nullptr) << id;
        // The Partial variants of parse and serialize accept a message whose proto2 required
        // fields are unset. The plain ones would fail there, although the bytes themselves are
        // well formed.
        ASSERT_TRUE(msg->ParsePartialFromString(ours)) << id << ": libprotobuf rejects " << ToHex(ours);
        std::string theirs;
        ASSERT_TRUE(msg->SerializePartialToString(&theirs)) << id;
        // libprotobuf keeps one member of a oneof (the table had two) and drops an empty packed
        // record, whose only trace in our decode is an empty table
        if (id == "oneof_two_members" || id == "proto2_packed_empty") continue;
        // From here on the bytes are those libprotobuf wrote, so a match shows that our decoder
        // reads the reference encoding and not just our own.
        lua.setOptions(json::array());
        lua.push(c["type"]);
        lua_pushlstring(L, theirs.data(), theirs.size());
        ASSERT_TRUE(lua.run("local T, d = ...; local t = pb.decode(T, d); return t", 2, &n, &err)) << id << ": " << err;
        EXPECT_EQ(lua.compare(-1, c["decoded"]), "") << id << " (reference bytes " << ToHex(theirs) << ")";
        lua_settop(L, 0);
        ++checked;
    }
    // The 2 stands for the ids skipped above. With 40 encode cases, 38 must have been checked; if
    // one of the skipped cases is renamed or removed, or another skip is added, this number has to
    // change too.
    EXPECT_EQ(checked + 2, static_cast<int>(cases["encode"].size()));
}

// One message for the round trip below: its full type name in cases.pb and its content in protobuf
// text format.
struct TextCase {
    const char* type;
    const char* text;
};

// The texts are raw strings, so escapes such as \303\251 reach the protobuf text parser, which
// turns them into bytes. Values at the edge of their type are included, for example
// 18446744073709551615 and -9223372036854775808, which would show a loss of precision or sign on
// the way through Lua numbers. Explicit zeros and empty strings, as in oi: 0 and os: "", test that
// a field that tracks presence is still set afterwards.
const TextCase TEXT_CASES[] = {
    {"cases.Scalars",
     R"(i32: -5 i64: -5000000000 u32: 4000000000 u64: 18446744073709551615 s32: -100 s64: -9223372036854775808
                         f32: 4294967295 f64: 1 sf32: -2147483648 sf64: -1 fl: -0.25 db: 1e100 b: true str: "caf\303\251"
                         by: "\000\377" color: NEGATIVE)"},
    {"cases.Scalars", R"(color: BIG i32: 2147483647)"},
    {"cases.Nested",
     R"(inner { id: 150 name: "testing" } deep { inner { id: 1 } xs: [1, -2, 3] next { next { xs: 7 } } }
                        items { id: 1 } items { } items { name: "z" })"},
    {"cases.Repeated", R"(packed_i32: [1, -1, 300] unpacked_i32: [4, 5] packed_s64: [0, -1, 9223372036854775807]
                          packed_db: [1.5, -0.5] packed_fx: [0, 4294967295] packed_b: [true, false] colors: [RED, NEGATIVE, BIG]
                          strs: ["a", "", "\303\251"] bys: ["\000"] msgs { id: 9 } msgs { } packed_fl: [0.5] packed_u64: [18446744073709551615])"},
    {"cases.Maps",
     R"(s2i { key: "a" value: 1 } s2i { key: "" value: 0 } i2m { key: -3 value { name: "m" } } i2m { key: 4 value { } }
                      i64s { key: -9223372036854775808 value: "min" } b2e { key: true value: RED } b2e { key: false value: NEGATIVE }
                      s2b { key: "k" value: "\001\000" } u2d { key: 4294967295 value: 0.5 })"},
    {"cases.Oneofs", R"(before: 3 text: "x" blob: "")"},
    {"cases.Oneofs", R"(msg { id: 1 } flag: false)"},
    {"cases.Optionals", R"(oi: 0 os: "" oc: COLOR_UNSPECIFIED ob: false om { } plain: 0)"},
    {"cases.FieldNumbers", R"(one: 1 fifteen: 15 sixteen: 16 big: 2047 bigger: 2048 max: 536870911)"},
    {"cases2.Defaults",
     R"(id: 0 i: 0 u: 0 s: 0 f: 0 d: -0.0 b: false str: "" by: "" lvl: LOW lvl_nodef: HIGH big: 0 dinf: -inf
                           nodef_str: "n" nodef_i: -1 color: RED rep: [1, 2] rep_packed: [3, 4] inner { id: 2 } bfalse: true
                           u32max: 0 fx64: 0)"},
    {"cases2.Req", R"(a: 1 b: "two")"},
};

// Messages built and serialized by libprotobuf survive our decode and encode unchanged.
TEST_F(PbOracle, ReferenceBytesRoundTripThroughUs) {
    // Each text goes through five steps: parsed into a message, serialized by libprotobuf, decoded
    // to a Lua table, encoded again by us, and parsed back by libprotobuf.
    for (const TextCase& tc : TEXT_CASES) {
        auto original = reference.newMessage(tc.type);
        ASSERT_NE(original, nullptr) << tc.type;
        ASSERT_TRUE(gp::TextFormat::ParseFromString(tc.text, original.get())) << tc.text;
        std::string bytes;
        ASSERT_TRUE(original->SerializeToString(&bytes));
        lua.setOptions(json::array());
        std::string err;
        const std::string ours =
            callBytes("local T, d = ...; local s = pb.encode(T, pb.decode(T, d)); return s", tc.type, bytes, &err);
        // callBytes reports failure only through err, so this must come before ours is used;
        // otherwise a Lua error would look like an empty message.
        ASSERT_EQ(err, "") << tc.text;
        auto reparsed = reference.newMessage(tc.type);
        ASSERT_TRUE(reparsed->ParseFromString(ours)) << tc.text;
        // Compares field by field, so a different order of fields in our bytes does not matter
        // here. Both messages come from the same reference object and so share one descriptor,
        // which the comparison requires.
        EXPECT_TRUE(gp::util::MessageDifferencer::Equals(*original, *reparsed))
            << tc.type << "\nwant: " << original->ShortDebugString() << "\ngot:  " << reparsed->ShortDebugString();
    }
}

// The whole descriptor set, nested as a message field, through the same round trip, and its
// bytes equal to what libprotobuf writes once put in field-number order.
TEST_F(PbOracle, DescriptorSetInsideMessage) {
    // This generated class only checks that the file parses and provides the bytes for the nested
    // field.
    gp::FileDescriptorSet set;
    ASSERT_TRUE(set.ParseFromString(ReadFile(DataPath("cases.pb"))));
    auto original = reference.newMessage("cases2.WithDescriptor");
    // The outer type is known only at run time, so its field is looked up by name and reached
    // through reflection.
    const gp::FieldDescriptor* field = original->GetDescriptor()->FindFieldByName("set");
    ASSERT_NE(field, nullptr);
    // Passing the set on as bytes avoids a typed copy, which would need the nested message to have
    // the same C++ class as set.
    ASSERT_TRUE(
        original->GetReflection()->MutableMessage(original.get(), field)->ParseFromString(set.SerializeAsString()));
    std::string bytes;
    ASSERT_TRUE(original->SerializeToString(&bytes));
    std::string err;
    const std::string ours = callBytes("local T, d = ...; local s = pb.encode(T, pb.decode(T, d)); return s",
                                       "cases2.WithDescriptor", bytes, &err);
    ASSERT_EQ(err, "");
    auto reparsed = reference.newMessage("cases2.WithDescriptor");
    ASSERT_TRUE(reparsed->ParseFromString(ours));
    EXPECT_TRUE(gp::util::MessageDifferencer::Equals(*original, *reparsed));
    // Stricter than the comparison above: the two serializations must be identical, so field order
    // and the encoding of each length and number count as well.
    EXPECT_EQ(ToHex(ours), ToHex(bytes));
}

}  // namespace
}  // namespace pbtest
