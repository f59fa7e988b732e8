#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/Value.h"

using namespace engine;

TEST(ValueTest, JsonRoundTripKeepsKindsAndOrder) {
    const char* text = R"({"b":true,"i":-7,"f":1.5,"s":"h\u00e9","a":[1,"x",null],"m":{"z":1,"a":2}})";
    Value v;
    ASSERT_TRUE(Value::ParseJson(text, v));
    EXPECT_TRUE(v.Get("b").AsBool());
    EXPECT_EQ(v.Get("i").kind(), Value::Kind::Int);
    EXPECT_EQ(v.GetInt("i", 0), -7);
    EXPECT_DOUBLE_EQ(v.GetFloat("f", 0), 1.5);
    EXPECT_EQ(v.GetString("s"), "h\xc3\xa9");
    EXPECT_TRUE(v.Get("a").At(2).IsNull());
    EXPECT_EQ(v.Get("m").KeyAt(0), "z");
    Value again;
    ASSERT_TRUE(Value::ParseJson(v.ToJson(), again));
    EXPECT_EQ(v, again);
    // Text comes out as UTF-8, members in their order.
    EXPECT_EQ(v.ToJson(), R"({"b":true,"i":-7,"f":1.5,"s":"h)"
                          "\xc3\xa9"
                          R"(","a":[1,"x",null],"m":{"z":1,"a":2}})");
}

TEST(ValueTest, TypedReadsFallBackOnWrongKinds) {
    Value v = Value::MakeMap();
    v.Set("pos", Value(Vector3(1, 2, 3)));
    v.Set("short", Value::MakeArray());
    v.Set("name", "n");
    EXPECT_EQ(v.Get("pos").AsVector3(), Vector3(1, 2, 3));
    EXPECT_EQ(v.Get("pos").AsVector2(), Vector2(1, 2));
    // An empty array has too few numbers for a vector, so the whole default is returned.
    EXPECT_EQ(v.Get("short").AsVector2({9, 9}), Vector2(9, 9));
    EXPECT_EQ(v.Get("name").AsInt(5), 5);
    EXPECT_EQ(v.Get("missing").AsString("dflt"), "dflt");
    EXPECT_TRUE(v.Get("missing").IsNull());
    EXPECT_EQ(v.Get("name").At(3).kind(), Value::Kind::Null);
    v.Set("name", 3);
    // Setting an existing key replaces its value, so there are still three members.
    EXPECT_EQ(v.Size(), 3u);
    EXPECT_TRUE(v.Erase("name"));
    EXPECT_FALSE(v.Has("name"));
}

TEST(ValueTest, BadJsonIsAnErrorWithNullResult) {
    for (const char* text : {"", "{", "[1,]", "{\"a\" 1}", "nul"}) {
        SCOPED_TRACE(text);
        // Starting from 3 shows that a failed parse overwrites the old value with null.
        Value v = Value(3);
        std::string error;
        EXPECT_FALSE(Value::ParseJson(text, v, &error));
        EXPECT_TRUE(v.IsNull());
        EXPECT_FALSE(error.empty());
    }
}

// Numbers from documents may be any size: a float read as an integer saturates instead of
// wrapping (the plain conversion is undefined past the range; found by the template fuzzer).
TEST(ValueTest, FloatsReadAsIntegersSaturate) {
    const struct {
        double value;
        std::int64_t expected;
    } cases[] = {
        {2.22222e74, std::numeric_limits<std::int64_t>::max()},
        {9.3e18, std::numeric_limits<std::int64_t>::max()},
        {-1e300, std::numeric_limits<std::int64_t>::min()},
        {3.9, 3},
        {-3.9, -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Value(c.value).AsInt(), c.expected);
    }
    EXPECT_EQ(Value(std::nan("")).AsInt(7), 7);
}

// The reader keeps what the JSON library's tree gave: a repeated key keeps its first place with
// the last value, numbers past the signed range wrap as before, trailing text is refused.
TEST(ValueTest, RepeatedKeysLargeNumbersAndTrailingText) {
    Value v;
    ASSERT_TRUE(Value::ParseJson(R"({"a":1,"b":2,"a":3,"u":18446744073709551615})", v));
    EXPECT_EQ(v.KeyAt(0), "a");
    EXPECT_EQ(v.GetInt("a", 0), 3);
    EXPECT_EQ(v.Size(), 3u);
    EXPECT_EQ(v.GetInt("u", 0), -1);
    EXPECT_FALSE(Value::ParseJson("{} x", v));
}

// The object limit counts the maps a tree reader builds objects of: the root and the entries of
// an object's "children", not component maps, and not a "children" list inside a component.
TEST(ValueTest, TheTreeObjectLimitStopsTheReading) {
    const std::string tree =
        R"({"name":"R","components":[{"type":"T","children":[{},{}]}],"children":[{"name":"a"},{"name":"b"}]})";
    Value v;
    std::string error;
    EXPECT_TRUE(Value::ParseJson(tree, v, &error, 3)) << error;
    EXPECT_FALSE(Value::ParseJson(tree, v, &error, 2));
    EXPECT_EQ(error, "more than 2 objects in one tree");
    EXPECT_TRUE(v.IsNull());
    EXPECT_TRUE(Value::ParseJson(R"([{"name":"x"}])", v, &error, 0)) << "a map in a plain list is no object";
}
