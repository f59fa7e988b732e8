// native.Engine.Mathf: the mathematics helpers and constants. Clamp, Min, Max and Abs answer an
// integer when every argument is one, as their integer overloads do; the rest answer numbers.
// SmoothDamp answers the new value and the new velocity.
#include <algorithm>
#include <cmath>

#include "binding/Class.h"
#include "engine/math/Mathf.h"
#include "engine/runtime/Time.h"
#include "lua/ValueRegistration.h"

namespace {

using engine::Mathf;

// Publishes a set of mathematics helpers and constants to Lua as static members of one class
// table, with this empty struct as the C++ type that the table is registered under. Functions
// whose result type follows their arguments, or that answer two values, read and push on the Lua
// stack themselves and return how many results they pushed. Raw wraps those as binding candidates,
// while the rest are bound from typed C++ functions and lambdas. RegisterMathf attaches both kinds
// to the table.
struct MathfFacade {};

// Looks at how each value is stored, so 3 passes while 3.0 and the string "3" do not. With no
// arguments it answers true, which is why the callers check the count themselves.
bool AllIntegers(lua_State* L) {
    for (int i = 1; i <= lua_gettop(L); ++i)
        if (!lua_isinteger(L, i)) return false;
    return true;
}

int Clamp(lua_State* L) {
    // One float among the three sends the call down the float path: Clamp(5, 1, 3) gives 3,
    // Clamp(5, 1, 3.0) gives 3.0.
    if (AllIntegers(L) && lua_gettop(L) == 3) {
        const lua_Integer v = lua_tointeger(L, 1), lo = lua_tointeger(L, 2), hi = lua_tointeger(L, 3);
        // The lower bound is tested first, so with crossed bounds a value below lo becomes lo: v =
        // 5, lo = 10, hi = 1 gives 10.
        lua_pushinteger(L, v < lo ? lo : (v > hi ? hi : v));
        return 1;
    }
    lua_pushnumber(L, Mathf::Clamp(binding::Get<float>(L, 1), binding::Get<float>(L, 2), binding::Get<float>(L, 3)));
    return 1;
}

// Min and Max of two or more values (or of one table of them).
template <bool Max>
int Extreme(lua_State* L) {
    // The table form reads its elements as doubles and so answers a float even for integers:
    // Max({1, 2}) gives 2.0.
    if (lua_gettop(L) == 1 && lua_istable(L, 1)) {
        const auto values = binding::Get<std::vector<double>>(L, 1);
        // For an empty range max_element and min_element return end(), which must not be
        // dereferenced, so an empty table answers 0.0.
        if (values.empty()) {
            lua_pushnumber(L, 0);
            return 1;
        }
        lua_pushnumber(
            L, Max ? *std::max_element(values.begin(), values.end()) : *std::min_element(values.begin(), values.end()));
        return 1;
    }
    if (lua_gettop(L) < 2) throw binding::ConversionError("expects at least 2 arguments");
    // Remembered before the values become doubles, since the loop loses the distinction: Max(1, 3)
    // gives 3, but Max(3, 2.5) gives 3.0.
    const bool ints = AllIntegers(L);
    lua_Number best = binding::Get<double>(L, 1);
    for (int i = 2; i <= lua_gettop(L); ++i) {
        const lua_Number v = binding::Get<double>(L, i);
        // A NaN compares false, so a later NaN is passed over, while a NaN as the first argument
        // stays the result.
        best = Max ? std::max(best, v) : std::min(best, v);
    }
    if (ints) lua_pushinteger(L, static_cast<lua_Integer>(best));
    else lua_pushnumber(L, best);
    return 1;
}

int Abs(lua_State* L) {
    // Integers are negated as integers, without a detour through double, which is exact only up to
    // 2^53.
    if (lua_isinteger(L, 1)) {
        const lua_Integer v = lua_tointeger(L, 1);
        lua_pushinteger(L, v < 0 ? -v : v);
    } else {
        lua_pushnumber(L, std::abs(binding::Get<double>(L, 1)));
    }
    return 1;
}

// Mathf.SmoothDamp(current, target, currentVelocity, smoothTime[, maxSpeed[, deltaTime]]).
int SmoothDamp(lua_State* L) {
    // Passed on as a local that receives the new velocity. Lua numbers are values, so the script
    // must hand the second result back as the third argument of its next call.
    float velocity = binding::Get<float>(L, 3);
    // Nil counts as absent, so a script can give deltaTime alone: SmoothDamp(a, b, v, t, nil,
    // 0.02).
    const float maxSpeed = lua_isnoneornil(L, 5) ? Mathf::Infinity : binding::Get<float>(L, 5);
    const float dt = lua_isnoneornil(L, 6) ? static_cast<float>(engine::Time::deltaTime()) : binding::Get<float>(L, 6);
    const float out = Mathf::SmoothDamp(binding::Get<float>(L, 1), binding::Get<float>(L, 2), velocity,
                                        binding::Get<float>(L, 4), maxSpeed, dt);
    lua_pushnumber(L, out);
    lua_pushnumber(L, velocity);
    return 2;
}

// The match accepts any arguments, so fn must check and convert them itself and return the number
// of results it pushed.
binding::Candidate Raw(int (*fn)(lua_State*)) {
    binding::Candidate c;
    c.arity = 64;
    c.matches = [](lua_State*, int) { return true; };
    c.invoke = fn;
    return c;
}

// Rounding to the nearest whole number, halves to the even one.
float RoundEven(float v) { return std::nearbyint(v); }

}  // namespace

// Log with a base divides two natural logarithms: Log(8, 2) is about 3. The ToInt forms round
// before the cast, which alone would truncate toward zero: FloorToInt(-1.5) gives -2, not -1.
void RegisterMathf(binding::LuaEnv& env) {
    binding::Class<MathfFacade>(env, "Engine.Mathf")
        .Constant("PI", Mathf::PI)
        .Constant("Infinity", Mathf::Infinity)
        .Constant("NegativeInfinity", Mathf::NegativeInfinity)
        .Constant("Deg2Rad", Mathf::Deg2Rad)
        .Constant("Rad2Deg", Mathf::Rad2Deg)
        .Constant("Epsilon", Mathf::Epsilon)
        .RawStaticMethod("Clamp", Raw(Clamp))
        .RawStaticMethod("Min", Raw(Extreme<false>))
        .RawStaticMethod("Max", Raw(Extreme<true>))
        .RawStaticMethod("Abs", Raw(Abs))
        .RawStaticMethod("SmoothDamp", Raw(SmoothDamp))
        .StaticMethod("Clamp01", &Mathf::Clamp01)
        .StaticMethod("Lerp", &Mathf::Lerp)
        .StaticMethod("LerpUnclamped", &Mathf::LerpUnclamped)
        .StaticMethod("InverseLerp", &Mathf::InverseLerp)
        .StaticMethod("LerpAngle", &Mathf::LerpAngle)
        .StaticMethod("MoveTowards", &Mathf::MoveTowards)
        .StaticMethod("MoveTowardsAngle", &Mathf::MoveTowardsAngle)
        .StaticMethod("SmoothStep", &Mathf::SmoothStep)
        .StaticMethod("Repeat", &Mathf::Repeat)
        .StaticMethod("PingPong", &Mathf::PingPong)
        .StaticMethod("DeltaAngle", &Mathf::DeltaAngle)
        .StaticMethod("Approximately", &Mathf::Approximately)
        .StaticMethod("PerlinNoise", &Mathf::PerlinNoise)
        .StaticMethod("Sign", &Mathf::Sign)
        .StaticMethod("IsPowerOfTwo", &Mathf::IsPowerOfTwo)
        .StaticMethod("NextPowerOfTwo", &Mathf::NextPowerOfTwo)
        .StaticMethod("ClosestPowerOfTwo", &Mathf::ClosestPowerOfTwo)
        .StaticMethod("Sqrt", [](float v) { return std::sqrt(v); })
        .StaticMethod("Pow", [](float a, float b) { return std::pow(a, b); })
        .StaticMethod("Exp", [](float v) { return std::exp(v); })
        .StaticMethod(
            "Log", [](float v) { return std::log(v); },
            [](float v, float base) { return std::log(v) / std::log(base); })
        .StaticMethod("Log10", [](float v) { return std::log10(v); })
        .StaticMethod("Sin", [](float v) { return std::sin(v); })
        .StaticMethod("Cos", [](float v) { return std::cos(v); })
        .StaticMethod("Tan", [](float v) { return std::tan(v); })
        .StaticMethod("Asin", [](float v) { return std::asin(v); })
        .StaticMethod("Acos", [](float v) { return std::acos(v); })
        .StaticMethod("Atan", [](float v) { return std::atan(v); })
        .StaticMethod("Atan2", [](float y, float x) { return std::atan2(y, x); })
        .StaticMethod("Floor", [](float v) { return std::floor(v); })
        .StaticMethod("Ceil", [](float v) { return std::ceil(v); })
        .StaticMethod("Round", &RoundEven)
        .StaticMethod("FloorToInt", [](float v) { return static_cast<long long>(std::floor(v)); })
        .StaticMethod("CeilToInt", [](float v) { return static_cast<long long>(std::ceil(v)); })
        .StaticMethod("RoundToInt", [](float v) { return static_cast<long long>(RoundEven(v)); });
}
