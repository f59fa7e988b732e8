// Value types crossing the binding: what converts (the kind's own userdata, compatible kinds,
// tables), what the fast metamethods do (components, operators, ==, tostring), members
// registered with ValueClass changing a value in place, and the property caches of object
// handles following a re-registration.
#include <string>

#include <gtest/gtest.h>

#include "binding/Class.h"
#include "binding/ValueClass.h"
#include "tests/binding/LuaFixture.h"

namespace {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

// Registers the engine's value kinds with a Lua environment and checks what scripts may do with
// them. SetUp publishes each kind under a short global, and the script texts in the tests depend
// on those names. Results come back by two routes: ReadVector3 converts a Lua value into a C++
// Vector3, while Eval compares the tostring text. The last test leaves value kinds aside and
// registers a plain class twice to see which accessors a handle then uses.
class ValueTypesTest : public bindingtest::LuaFixture {
protected:
    // Members that change the value take a ValueRef, so the change reaches the userdata the script
    // holds; readers take a const reference. The registrations come before the Run at the end,
    // which looks the classes up under native.Engine.
    void SetUp() override {
        binding::ValueClass<Vector3>(env, "Engine.Vector3")
            .Constructor([](float x, float y, float z) { return Vector3(x, y, z); })
            .Property("magnitude", [](const Vector3& v) { return v.magnitude(); })
            .Method("Normalize", [](binding::ValueRef<Vector3> v) { v->Normalize(); })
            .StaticMethod("Dot", &Vector3::Dot)
            .StaticProperty("up", [] { return Vector3::up(); });
        binding::ValueClass<Vector2>(env, "Engine.Vector2").Constructor([](float x, float y) { return Vector2(x, y); });
        binding::ValueClass<Color>(env, "Engine.Color").Constructor([](float r, float g, float b, float a) {
            return Color(r, g, b, a);
        });
        binding::ValueClass<engine::Quaternion>(env, "Engine.Quaternion")
            .StaticMethod("Euler", [](float x, float y, float z) { return engine::Quaternion::Euler(x, y, z); });
        // The center property is given a setter as well as a getter, so scripts can assign it.
        // Vector3's magnitude has a getter alone, and assigning it raises the read-only error
        // checked below.
        binding::ValueClass<engine::Bounds>(env, "Engine.Bounds")
            .Constructor([](const Vector3& c, const Vector3& s) { return engine::Bounds(c, s); })
            .Property(
                "center", [](const engine::Bounds& b) { return b.center; },
                [](binding::ValueRef<engine::Bounds> b, const Vector3& c) { b->center = c; })
            .Method("Encapsulate", [](binding::ValueRef<engine::Bounds> b, const Vector3& p) { b->Encapsulate(p); });
        Run("V3, V2, C, Q, B = native.Engine.Vector3, native.Engine.Vector2, native.Engine.Color, "
            "native.Engine.Quaternion, native.Engine.Bounds");
    }

    // Reads a Vector3 out of a Lua expression through Convert, as a C++ parameter would.
    bool ReadVector3(const std::string& expression, Vector3& out) {
        Run("__v = " + expression);
        lua_State* L = env.L();
        // One push is matched by one pop, and the result is kept in a local before the pop, so the
        // stack is level whether or not the value converts.
        lua_getglobal(L, "__v");
        const bool ok = binding::ReadValue(L, -1, binding::ValueKind::Vector3, &out);
        lua_pop(L, 1);
        return ok;
    }
};

// The value field counts only in rows where converts is true; the other rows leave it empty.
struct ReadCase {
    const char* expression;
    bool converts;
    Vector3 value;
};

TEST_F(ValueTypesTest, WhatConvertsToAVector3) {
    const ReadCase cases[] = {
        {"V3(1, 2, 3)", true, {1, 2, 3}},
        {"{4, 5, 6}", true, {4, 5, 6}},
        {"{x = 1, z = 2}", true, {1, 0, 2}},  // named components left out are 0
        {"V2(7, 8)", true, {7, 8, 0}},        // a Vector2 is a Vector3 with z = 0
        {"{1, 2}", false, {}},                // a positional table gives every component
        {"{1, 2, 3, 4}", false, {}},
        {"{x = 'a'}", false, {}},
        {"'1, 2, 3'", false, {}},
        {"C(1, 1, 1, 1)", false, {}},
        {"12", false, {}},
    };
    for (const auto& c : cases) {
        // Starting from -1 shows that a conversion writes all three components. For {x = 1, z = 2}
        // the expected y is 0, so a y left untouched would read -1 and fail.
        Vector3 v(-1, -1, -1);
        EXPECT_EQ(ReadVector3(c.expression, v), c.converts) << c.expression;
        if (c.converts) {
            EXPECT_EQ(v, c.value) << c.expression;
        }
    }
}

TEST_F(ValueTypesTest, OperatorsComponentsAndTexts) {
    struct Case {
        const char* expression;
        const char* text;
    };
    // Lua precedence applies: in the first row (4, 5, 6) * 2 is (8, 10, 12), and adding (1, 2, 3)
    // gives (9, 12, 15). Index [3] counts from 1 and is z, so .y + [3] is 2 + 3. The Bounds row is
    // built from size 2 and prints extents of 1, half the size.
    const Case cases[] = {
        {"V3(1, 2, 3) + V3(4, 5, 6) * 2", "(9.00, 12.00, 15.00)"},
        {"2 * V3(1, 2, 3) - {1, 1, 1}", "(1.00, 3.00, 5.00)"},
        {"-V3(1, 2, 3) / 2", "(-0.50, -1.00, -1.50)"},
        {"V3(1, 2, 3) == V3(1, 2, 3 + 1e-7)", "true"},  // within float noise
        {"V3(1, 2, 3) == V3(1, 2, 3.1)", "false"},
        {"V3(1, 2, 3).y + V3(1, 2, 3)[3]", "5.0"},
        {"#V3(1, 2, 3)", "3"},
        {"C(1, 0.5, 0, 1) * C(0.5, 1, 1, 1)", "RGBA(0.500, 0.500, 0.000, 1.000)"},
        {"Q.Euler(0, 90, 0) * V3(1, 0, 0)", "(0.00, 0.00, -1.00)"},
        {"Q.Euler(0, 90, 0) * Q.Euler(0, 90, 0) == Q.Euler(0, 180, 0)", "true"},
        {"V3(3, 4, 0).magnitude", "5.0"},
        {"V3.Dot({1, 2, 3}, V3(1, 1, 1))", "6.0"},
        {"B(V3(0, 0, 0), V3(2, 2, 2))", "Center: (0.00, 0.00, 0.00), Extents: (1.00, 1.00, 1.00)"},
        {"V3(1, 2, 3).nothing", "nil"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.expression), c.text) << c.expression;
    // Errors are matched by a part of their text, so a chunk name or line in front of it does not
    // matter.
    EXPECT_NE(RunError("return V3(1, 2, 3) + 1").find("Engine.Vector3: cannot apply '+' to Engine.Vector3 and number"),
              std::string::npos);
    EXPECT_NE(RunError("local v = V3(1, 2, 3); v.x = 'a'").find("Engine.Vector3.x: number expected"),
              std::string::npos);
    // Writing an unknown member raises, whereas reading one gives nil, as the last row of the
    // table above shows.
    EXPECT_NE(RunError("local v = V3(1, 2, 3); v.w = 1").find("cannot set member 'w' of Engine.Vector3"),
              std::string::npos);
    EXPECT_NE(RunError("local v = V3(3, 4, 0); v.magnitude = 1").find("Engine.Vector3.magnitude is read-only"),
              std::string::npos);
    // Dot is static and has no self, so 'x' is argument 2.
    EXPECT_NE(RunError("return V3.Dot(V3(1, 2, 3), 'x')").find("Engine.Vector3.Dot: bad argument #2"),
              std::string::npos);
}

TEST_F(ValueTypesTest, ValuesAreCopiesThatTheirOwnMembersChangeInPlace) {
    // Assigning b = a shares one userdata, so normalising a shows through b as well: (3, 4, 0) has
    // length 5 and becomes (0.6, 0.8, 0). c is built from the components and keeps the old
    // numbers.
    Run("a = V3(3, 4, 0); b = a; c = V3(a.x, a.y, a.z); a:Normalize()");
    EXPECT_EQ(Eval("a"), "(0.60, 0.80, 0.00)");
    EXPECT_EQ(Eval("b == a"), "true");  // the same value
    EXPECT_EQ(Eval("c"), "(3.00, 4.00, 0.00)");
    Run("up = V3.up; up.x = 5");
    EXPECT_EQ(Eval("V3.up"), "(0.00, 1.00, 0.00)");  // a constant is made afresh
    // The table {3, 0, 0} serves as the Vector3 argument. The assignment after it goes through the
    // registered setter, so the centre reads (9, 9, 9) whatever it was before.
    Run("box = B(V3(0, 0, 0), V3(2, 2, 2)); box:Encapsulate({3, 0, 0}); box.center = V3(9, 9, 9)");
    EXPECT_EQ(Eval("box.center"), "(9.00, 9.00, 9.00)");
    // Called with a dot, the table takes the place of self. A table is accepted as an ordinary
    // Vector3 argument, but not as the value a member changes in place.
    EXPECT_NE(RunError("V3(1, 2, 3).Normalize({1, 2, 3})").find("bad self"), std::string::npos);
}

// A property read once is cached per type; registering the class again replaces what scripts see.
struct Meter {
    int value = 3;
};

TEST_F(ValueTypesTest, PropertyCachesFollowARegistration) {
    Meter meter;
    binding::Class<Meter>(env, "Test.Meter").Property("reading", [](Meter& m) { return m.value; });
    lua_State* L = env.L();
    binding::Push(L, &meter);
    lua_setglobal(L, "meter");
    // This read has to come before the second registration: it puts the first getter to use, so
    // the later result of 30 shows that the getter was replaced.
    EXPECT_EQ(Eval("meter.reading"), "3");
    binding::Class<Meter>(env, "Test.Meter")
        .Property(
            "reading", [](Meter& m) { return m.value * 10; }, [](Meter& m, int v) { m.value = v; });
    EXPECT_EQ(Eval("meter.reading"), "30");
    // The setter stores 4 as given. The factor of ten belongs to the getter only, so the C++ field
    // is 4 and not 40.
    Run("meter.reading = 4");
    EXPECT_EQ(meter.value, 4);
    Run("meter.reading = 5");  // the setter, now cached
    EXPECT_EQ(meter.value, 5);
    EXPECT_NE(RunError("meter.other = 1").find("cannot set member 'other' of Test.Meter"), std::string::npos);
}

}  // namespace
