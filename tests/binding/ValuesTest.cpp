// Value conversion both ways: each C++ value is pushed, rendered by Lua, and read back equal;
// then what Lua values become in C++ (lenient where the shell relies on it, errors otherwise).
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "binding/Class.h"
#include "binding/TypeRef.h"
#include "binding/Values.h"
#include "engine/core/Component.h"
#include "tests/binding/LuaFixture.h"

namespace {

// The gap between the values shows that the number 5 crosses to Lua, not the position in the list.
enum class Mode { Off = 0, On = 5 };
struct Gadget {};
// The engine name differs from the Test.Spinner name registered below, so the type test can tell
// which one a lookup returns.
class Spinner : public engine::Component {
    ENGINE_TYPE_NAMED(Spinner, engine::Component, "Toys.Spinner")
};

// Members are public because the case lambdas call FromLua through a ValuesTest reference, which
// protected access would not allow from a derived test class.
class ValuesTest : public bindingtest::LuaFixture {
public:
    void SetUp() override {
        // Renders a value as one fixed text. Keys are sorted because pairs has no set order, and
        // nested tables recurse. %q puts quotes around strings, so the string 5 and the number 5
        // look different; keys are printed without quotes.
        Run(R"(
            function show(v)
              if type(v) == "string" then return string.format("%q", v) end
              if type(v) ~= "table" then return tostring(v) end
              local keys = {}
              for k in pairs(v) do keys[#keys + 1] = k end
              table.sort(keys, function(a, b) return tostring(a) < tostring(b) end)
              local parts = {}
              for _, k in ipairs(keys) do parts[#parts + 1] = tostring(k) .. "=" .. show(v[k]) end
              return "{" .. table.concat(parts, ",") .. "}"
            end)");
    }

    // Pushes `value`, checks Lua's rendering of it, reads it back and checks it is unchanged.
    template <class T>
    void RoundTrip(const T& value, const std::string& rendering) {
        lua_State* L = env.L();
        // The value goes through a global so that the Lua function show can reach it by name.
        binding::Push(L, value);
        lua_setglobal(L, "v");
        EXPECT_EQ(Eval("show(v)"), rendering) << typeid(T).name();
        lua_getglobal(L, "v");
        EXPECT_TRUE(binding::Convert<T>::Is(L, -1)) << rendering;
        T back = binding::Get<T>(L, -1);
        lua_pop(L, 1);
        // Compares with ==, so a type used here needs an equality operator.
        EXPECT_TRUE(back == value) << rendering;
    }

    // Reads the value of a Lua expression as T.
    template <class T>
    T FromLua(const std::string& expression) {
        Run("v = " + expression);
        lua_State* L = env.L();
        lua_getglobal(L, "v");
        // Get throws on a mistyped value, so the pop sits in a destructor that runs on both paths.
        // On success the result is built before the pop happens.
        struct Pop {
            lua_State* L;
            ~Pop() { lua_pop(L, 1); }
        } pop{L};
        return binding::Get<T>(L, -1);
    }
};

TEST_F(ValuesTest, ValuesRoundTrip) {
    RoundTrip(true, "true");
    RoundTrip(false, "false");
    RoundTrip(42, "42");
    // 2 to the power 40 needs more than 32 bits, so a path through a plain int would lose it.
    RoundTrip(std::int64_t{1} << 40, "1099511627776");
    RoundTrip(std::uint8_t{255}, "255");
    RoundTrip(-1.5, "-1.5");
    RoundTrip(0.25f, "0.25");
    RoundTrip(Mode::On, "5");
    RoundTrip(std::string("two words"), "\"two words\"");
    // The length is given because building from the literal alone would stop at the zero byte.
    RoundTrip(std::string("nul\0byte", 8), "\"nul\\0byte\"");
    // A vector of bytes becomes a Lua string, not a list of numbers; byte 65 shows as the letter
    // A.
    RoundTrip(std::vector<std::uint8_t>{0, 1, 65}, "\"\\0\\1A\"");
    RoundTrip(std::optional<int>(), "nil");
    RoundTrip(std::optional<int>(3), "3");
    RoundTrip(std::vector<int>{1, 2, 3}, "{1=1,2=2,3=3}");
    RoundTrip(std::vector<std::string>{}, "{}");
    RoundTrip(std::array<double, 2>{0.5, 2.5}, "{1=0.5,2=2.5}");
    // An empty inner list keeps its place as {}, so the lists after it do not shift.
    RoundTrip(std::vector<std::vector<int>>{{1}, {}, {2, 3}}, "{1={1=1},2={},3={1=2,2=3}}");
    RoundTrip(std::map<std::string, int>{{"a", 1}, {"b", 2}}, "{a=1,b=2}");
    RoundTrip(std::unordered_map<int, std::vector<std::string>>{{7, {"x"}}}, "{7={1=\"x\"}}");
    RoundTrip(std::optional<std::vector<int>>(std::vector<int>{4}), "{1=4}");
    RoundTrip(std::map<std::string, bool>{{"on", true}}, "{on=true}");
}

TEST_F(ValuesTest, LuaValuesReadAsCppValues) {
    EXPECT_EQ(FromLua<int>("3.0"), 3) << "a Lua float with no fraction reaches an integer as the integer";
    EXPECT_EQ(FromLua<int>("3.7"), 3) << "a fraction truncates towards zero";
    EXPECT_EQ(FromLua<int>("-3.7"), -3);
    EXPECT_EQ(FromLua<double>("2"), 2.0);
    EXPECT_TRUE(FromLua<bool>("0")) << "Lua truth: 0 is true";
    EXPECT_FALSE(FromLua<bool>("nil"));
    EXPECT_EQ(FromLua<std::optional<std::string>>("nil"), std::nullopt);
    // b has a value that is not an integer and 1 is not a string key, so only a remains. A vector
    // is stricter, and a wrong element there is an error. The extra parentheses stop the macro
    // from splitting at the commas in the template arguments.
    EXPECT_EQ((FromLua<std::map<std::string, int>>("{a = 1, b = 'x', [1] = 2}")),
              (std::map<std::string, int>{{"a", 1}}))
        << "pairs of the wrong types are skipped";
    EXPECT_EQ(FromLua<std::vector<int>>("{}"), std::vector<int>{});
    EXPECT_EQ(FromLua<Mode>("5"), Mode::On);
    // The edges of a type's range still convert; a fraction truncates towards zero.
    EXPECT_EQ(FromLua<int>("2147483647"), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int before the minus sign is
    // applied.
    EXPECT_EQ(FromLua<int>("-2147483648"), -2147483647 - 1);
    EXPECT_EQ(FromLua<int>("-2.5"), -2);
    // The fraction is dropped before the range matters: 255.9 becomes 255, which still fits a
    // byte.
    EXPECT_EQ(FromLua<std::uint8_t>("255.9"), 255);
}

TEST_F(ValuesTest, MistypedLuaValuesAreConversionErrors) {
    // The target type is a template argument and cannot be stored as data, so each case carries a
    // lambda that fixes it. message only has to appear somewhere in the error text. The range
    // cases include values just outside a type, such as 256 for a byte and -1 for an unsigned
    // number, and 0/0, which is not a number at all.
    struct Case {
        const char* expression;
        std::function<void(ValuesTest&, const std::string&)> read;
        const char* message;
    } cases[] = {
        {"5", [](ValuesTest& t, const std::string& e) { t.FromLua<std::string>(e); }, "string expected, got number"},
        {"'x'", [](ValuesTest& t, const std::string& e) { t.FromLua<int>(e); }, "integer expected, got string"},
        {"{}", [](ValuesTest& t, const std::string& e) { t.FromLua<double>(e); }, "number expected, got table"},
        {"'x'", [](ValuesTest& t, const std::string& e) { t.FromLua<std::vector<int>>(e); },
         "table expected, got string"},
        {"{1, 'x'}", [](ValuesTest& t, const std::string& e) { t.FromLua<std::vector<int>>(e); },
         "integer expected, got string"},
        {"{1}", [](ValuesTest& t, const std::string& e) { t.FromLua<std::array<int, 2>>(e); },
         "a list of 2 values expected"},
        {"true", [](ValuesTest& t, const std::string& e) { t.FromLua<binding::TypeRef>(e); },
         "type expected, got boolean"},
        {"12", [](ValuesTest& t, const std::string& e) { t.FromLua<std::vector<std::uint8_t>>(e); },
         "byte string expected"},
        {"{}", [](ValuesTest& t, const std::string& e) { t.FromLua<std::shared_ptr<Gadget>>(e); },
         "expected, got table"},
        {"{}", [](ValuesTest& t, const std::string& e) { t.FromLua<std::function<void()>>(e); },
         "function expected, got table"},
        // Numbers the C++ type cannot hold used to wrap silently.
        {"2^53", [](ValuesTest& t, const std::string& e) { t.FromLua<int>(e); }, "out of range"},
        {"2147483648", [](ValuesTest& t, const std::string& e) { t.FromLua<int>(e); }, "out of range"},
        {"-1", [](ValuesTest& t, const std::string& e) { t.FromLua<std::uint32_t>(e); }, "out of range"},
        {"256", [](ValuesTest& t, const std::string& e) { t.FromLua<std::uint8_t>(e); }, "out of range"},
        {"0/0", [](ValuesTest& t, const std::string& e) { t.FromLua<int>(e); }, "out of range"},
        {"1e300", [](ValuesTest& t, const std::string& e) { t.FromLua<std::int64_t>(e); }, "out of range"},
    };
    for (const auto& c : cases) {
        try {
            c.read(*this, c.expression);
            // This records a failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.expression;
        } catch (const binding::ConversionError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.expression << ": " << e.what();
        }
        // An empty stack shows that the guard in FromLua popped its value while the exception
        // passed, and that a list failing on its second element left nothing behind.
        EXPECT_EQ(lua_gettop(env.L()), 0) << "a failed conversion leaves the stack balanced";
    }
}

TEST_F(ValuesTest, TypeObjectsComeFromClassTablesTypeofObjectsAndNames) {
    // The constructor is registered because one case below creates an instance with
    // native.Test.Gadget().
    binding::Class<Gadget>(env, "Test.Gadget").Constructor<>();
    binding::Push(env.L(), binding::TypeRef::Of<Gadget>());
    lua_setglobal(env.L(), "gadgetType");
    // The same type is named by its class table, a typeof result, an instance, its name as a
    // string and a value pushed from C++. All must give the same C++ type and full name.
    struct Case {
        const char* expression;
    } cases[] = {{"native.Test.Gadget"},
                 {"native.typeof(native.Test.Gadget)"},
                 {"native.Test.Gadget()"},
                 {"'Test.Gadget'"},
                 {"gadgetType"}};
    for (const auto& c : cases) {
        auto t = FromLua<binding::TypeRef>(c.expression);
        EXPECT_TRUE(t.type == typeid(Gadget)) << c.expression;
        EXPECT_EQ(t.fullName, "Test.Gadget") << c.expression;
    }
    // Name is only the part after the last dot, while tostring gives the full name.
    EXPECT_EQ(Eval("native.typeof(native.Test.Gadget).Name"), "Gadget");
    EXPECT_EQ(Eval("native.typeof(native.Test.Gadget) == gadgetType"), "true");
    EXPECT_EQ(Eval("tostring(gadgetType)"), "Test.Gadget");

    binding::Class<Spinner>(env, "Test.Spinner");
    auto spinner = FromLua<binding::TypeRef>("native.Test.Spinner");
    EXPECT_EQ(spinner.EngineLookupName(), "Toys.Spinner") << "engine types carry the type registry's name";
    // The registered name and the engine name lead to the same type, though the engine lookup name
    // is Toys.Spinner for both.
    EXPECT_TRUE(FromLua<binding::TypeRef>("'Toys.Spinner'") == spinner);

    // A string that matches no known type is kept as a name and raises nothing, unlike nil, which
    // typeof rejects.
    auto unknown = FromLua<binding::TypeRef>("'ParticleSystem'");
    EXPECT_EQ(unknown.EngineLookupName(), "ParticleSystem") << "an unknown name may still name an engine type";
    std::string err = RunError("native.typeof(nil)");
    EXPECT_NE(err.find("native.typeof: bad argument #1 (type expected, got nil)"), std::string::npos) << err;
}

}  // namespace
