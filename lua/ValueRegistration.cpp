// The value types as scripts use them: vectors, quaternions and colours under `native.Engine`
// (`native.Engine.Vector3(1, 2, 3)`), with the members of a game engine's scripting API. The
// components and operators are the binding's own (binding/ValueTypes.h); this file adds the
// named members.
#include <cstdint>
#include <string>

#include "binding/ValueClass.h"
#include "engine/math/Mathf.h"
#include "engine/math/VectorMath.h"
#include "engine/runtime/Time.h"
#include "lua/ShellRegistration.h"
#include "lua/ValueRegistration.h"

namespace {

using binding::ValueClass;
using binding::ValueRef;
using engine::Color;
using engine::Color32;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

// Picks the kind tag from T at compile time, so the tag always matches the type behind the address
// passed with it. ValueToString gets only that address and the tag and could not tell a mismatch
// itself.
template <class T>
std::string Text(const T& v) {
    return binding::ValueToString(binding::ValueKindOf<T>::kind, &v);
}

// The members every vector kind has.
template <class V>
void CommonVectorMembers(ValueClass<V>& c) {
    // Takes the builder by reference and adds to it, so each vector registrar calls this once and
    // then chains its own members. Lambdas taking ValueRef<V> change the script's value in place,
    // while those taking const V& only read. Scale and Normalize exist in both forms: v:Scale(s)
    // overwrites v, whereas V.Scale(a, b) answers a new value and leaves both arguments alone. V
    // must supply every function named here with the same spelling, or the instantiation does not
    // compile.
    c.Property("magnitude", [](const V& v) { return v.magnitude(); })
        .Property("sqrMagnitude", [](const V& v) { return v.sqrMagnitude(); })
        .Property("normalized", [](const V& v) { return v.normalized(); })
        .Method("Normalize", [](ValueRef<V> v) { v->Normalize(); })
        .Method("Scale", [](ValueRef<V> v, const V& s) { *v = V::Scale(*v, s); })
        .Method("Equals", [](const V& a, const V& b) { return a == b; })
        .Method("ToString", [](const V& v) { return Text(v); })
        .StaticMethod("Dot", &V::Dot)
        .StaticMethod("Lerp", &V::Lerp)
        .StaticMethod("LerpUnclamped", &V::LerpUnclamped)
        .StaticMethod("MoveTowards", &V::MoveTowards)
        .StaticMethod("Distance", &V::Distance)
        .StaticMethod("Scale", &V::Scale)
        .StaticMethod("Min", &V::Min)
        .StaticMethod("Max", &V::Max)
        .StaticMethod("Normalize", [](const V& v) { return v.normalized(); })
        .StaticMethod("Magnitude", [](const V& v) { return v.magnitude(); })
        .StaticMethod("SqrMagnitude", [](const V& v) { return v.sqrMagnitude(); })
        .StaticProperty("zero", [] { return V::zero(); })
        .StaticProperty("one", [] { return V::one(); })
        .Constant("kEpsilon", 0.00001f);
}

// SmoothDamp(current, target, currentVelocity, smoothTime[, maxSpeed[, deltaTime]]) answers the
// new value and the new velocity (the velocity is the caller's state); deltaTime defaults to the
// frame's.
template <class V>
int SmoothDampVector(lua_State* L) {
    // Works on the raw Lua stack because the call has optional trailing arguments and two results.
    // Slots 1 to 4 are required and are read without a default.
    const V current = binding::Get<V>(L, 1), target = binding::Get<V>(L, 2);
    // A local copy that SmoothDamp updates. The script's own vector is not written, so the caller
    // must keep the second result and pass it as currentVelocity in the next call, or the motion
    // loses its speed between frames.
    V velocity = binding::Get<V>(L, 3);
    const float smoothTime = binding::Get<float>(L, 4);
    // Nil counts as absent, so a script can skip maxSpeed and still give a step: SmoothDamp(a, b,
    // v, 0.3, nil, 0.02) runs with no speed limit and a step of 0.02.
    const float maxSpeed = lua_isnoneornil(L, 5) ? engine::Mathf::Infinity : binding::Get<float>(L, 5);
    // The frame time is read at the moment of the call, and only when the sixth argument is
    // missing or nil. Code stepping at another rate has to pass its own deltaTime.
    const float dt = lua_isnoneornil(L, 6) ? static_cast<float>(engine::Time::deltaTime()) : binding::Get<float>(L, 6);
    const V out = engine::SmoothDamp(current, target, velocity, smoothTime, maxSpeed, dt);
    // Push order is result order in Lua: the new value first, then the velocity. The returned
    // count must match the number of pushes.
    binding::Push(L, out);
    binding::Push(L, velocity);
    return 2;
}

// Accepts no arguments or two numbers. Perpendicular and the two-component infinities are added
// here because they have no counterpart in the shared vector members.
void RegisterVector2(binding::LuaEnv& env) {
    ValueClass<Vector2> c(env, "Engine.Vector2");
    c.Constructor([] { return Vector2(); }, [](float x, float y) { return Vector2(x, y); });
    CommonVectorMembers(c);
    // Set replaces the whole value through the reference, so the variable the script holds changes
    // and no new vector is answered.
    c.Method("Set", [](ValueRef<Vector2> v, float x, float y) { *v = Vector2(x, y); })
        .StaticMethod("Angle", &Vector2::Angle)
        .StaticMethod("SignedAngle", &Vector2::SignedAngle)
        .StaticMethod("ClampMagnitude", &Vector2::ClampMagnitude)
        .StaticMethod("Reflect", &Vector2::Reflect)
        .StaticMethod("Perpendicular", &Vector2::Perpendicular)
        .RawStaticMethod("SmoothDamp", SmoothDampVector<Vector2>)
        .StaticProperty("up", [] { return Vector2::up(); })
        .StaticProperty("down", [] { return Vector2::down(); })
        .StaticProperty("left", [] { return Vector2::left(); })
        .StaticProperty("right", [] { return Vector2::right(); })
        .StaticProperty("positiveInfinity", [] { return Vector2(engine::Mathf::Infinity, engine::Mathf::Infinity); })
        .StaticProperty("negativeInfinity",
                        [] { return Vector2(engine::Mathf::NegativeInfinity, engine::Mathf::NegativeInfinity); });
}

// Has three constructor forms; the two-number one fills z with 0, so Vector3(1, 2) is (1, 2, 0).
void RegisterVector3(binding::LuaEnv& env) {
    ValueClass<Vector3> c(env, "Engine.Vector3");
    c.Constructor([] { return Vector3(); }, [](float x, float y) { return Vector3(x, y, 0); },
                  [](float x, float y, float z) { return Vector3(x, y, z); });
    CommonVectorMembers(c);
    // The lambdas below capture this by copy, so none of them refers to the local once the
    // function has returned.
    const float inf = engine::Mathf::Infinity;
    // Slerp and SlerpUnclamped share engine::SlerpVector and differ only in the clamp: with t =
    // 1.5, Slerp passes 1 and stops at b, while SlerpUnclamped passes 1.5 on unchanged. A change
    // to the interpolation itself therefore affects both.
    c.Method("Set", [](ValueRef<Vector3> v, float x, float y, float z) { *v = Vector3(x, y, z); })
        .StaticMethod("Cross", &Vector3::Cross)
        .StaticMethod("Angle", &Vector3::Angle)
        .StaticMethod("SignedAngle", &Vector3::SignedAngle)
        .StaticMethod("Project", &Vector3::Project)
        .StaticMethod("ProjectOnPlane", &Vector3::ProjectOnPlane)
        .StaticMethod("Reflect", &Vector3::Reflect)
        .StaticMethod("ClampMagnitude", &Vector3::ClampMagnitude)
        .StaticMethod("Slerp", [](const Vector3& a, const Vector3& b,
                                  float t) { return engine::SlerpVector(a, b, engine::Mathf::Clamp01(t)); })
        .StaticMethod("SlerpUnclamped", &engine::SlerpVector)
        .StaticMethod("RotateTowards", &engine::RotateTowards)
        .RawStaticMethod("SmoothDamp", SmoothDampVector<Vector3>)
        .StaticProperty("up", [] { return Vector3::up(); })
        .StaticProperty("down", [] { return Vector3::down(); })
        .StaticProperty("left", [] { return Vector3::left(); })
        .StaticProperty("right", [] { return Vector3::right(); })
        .StaticProperty("forward", [] { return Vector3::forward(); })
        .StaticProperty("back", [] { return Vector3::back(); })
        .StaticProperty("positiveInfinity", [inf] { return Vector3(inf, inf, inf); })
        .StaticProperty("negativeInfinity", [inf] { return Vector3(-inf, -inf, -inf); });
}

// Components left out of the constructor become 0, w included: Vector4(1, 2, 3) is (1, 2, 3, 0). A
// script that wants w = 1 for a point has to pass all four numbers.
void RegisterVector4(binding::LuaEnv& env) {
    ValueClass<Vector4> c(env, "Engine.Vector4");
    c.Constructor([] { return Vector4(); }, [](float x, float y) { return Vector4(x, y, 0, 0); },
                  [](float x, float y, float z) { return Vector4(x, y, z, 0); },
                  [](float x, float y, float z, float w) { return Vector4(x, y, z, w); });
    CommonVectorMembers(c);
    const float inf = engine::Mathf::Infinity;
    // Set takes all four components, unlike the constructor, which also has shorter forms.
    c.Method("Set", [](ValueRef<Vector4> v, float x, float y, float z, float w) { *v = Vector4(x, y, z, w); })
        .StaticMethod("Project", &Vector4::Project)
        .StaticProperty("positiveInfinity", [inf] { return Vector4(inf, inf, inf, inf); })
        .StaticProperty("negativeInfinity", [inf] { return Vector4(-inf, -inf, -inf, -inf); });
}

// Does not go through CommonVectorMembers, since a quaternion has no Scale, Min or Max here.
// Equals, ToString, Dot, Lerp and the other shared names are listed again, and a change to the
// vector versions does not carry over.
void RegisterQuaternion(binding::LuaEnv& env) {
    ValueClass<Quaternion> c(env, "Engine.Quaternion");
    // Assigning eulerAngles rebuilds the whole quaternion from the three angles; nothing of the
    // old rotation survives. Reading it back computes angles from the quaternion, so they can
    // differ from the ones assigned while describing the same rotation. Euler takes three numbers
    // or one Vector3, and LookRotation works with or without an up vector, each form being its own
    // lambda because an overloaded C++ function has no single address to pass.
    c.Constructor([] { return Quaternion(); },
                  [](float x, float y, float z, float w) { return Quaternion(x, y, z, w); })
        .Property(
            "eulerAngles", [](const Quaternion& q) { return q.eulerAngles(); },
            [](ValueRef<Quaternion> q, const Vector3& e) { *q = Quaternion::Euler(e); })
        .Property("normalized", [](const Quaternion& q) { return q.normalized(); })
        .Method("Set", [](ValueRef<Quaternion> q, float x, float y, float z, float w) { *q = Quaternion(x, y, z, w); })
        .Method("Normalize", [](ValueRef<Quaternion> q) { *q = q->normalized(); })
        .Method(
            "SetLookRotation", [](ValueRef<Quaternion> q, const Vector3& f) { *q = Quaternion::LookRotation(f); },
            [](ValueRef<Quaternion> q, const Vector3& f, const Vector3& up) { *q = Quaternion::LookRotation(f, up); })
        .Method("SetFromToRotation", [](ValueRef<Quaternion> q, const Vector3& a,
                                        const Vector3& b) { *q = Quaternion::FromToRotation(a, b); })
        .Method("Equals", [](const Quaternion& a, const Quaternion& b) { return a == b; })
        .Method("ToString", [](const Quaternion& q) { return Text(q); })
        // q:ToAngleAxis() answers the angle in degrees and the axis.
        .RawMethod("ToAngleAxis",
                   [](lua_State* L) {
                       // Filled by reference in ToAngleAxis below. C++ needs these out parameters,
                       // whereas Lua receives them as two results, as in local angle, axis =
                       // q:ToAngleAxis().
                       float angle = 0;
                       Vector3 axis;
                       // Slot 1 is the quaternion itself, because the colon call passes the
                       // receiver first.
                       binding::Get<Quaternion>(L, 1).ToAngleAxis(angle, axis);
                       binding::Push(L, angle);
                       binding::Push(L, axis);
                       return 2;
                   })
        .StaticProperty("identity", [] { return Quaternion::identity(); })
        .StaticMethod(
            "Euler", [](float x, float y, float z) { return Quaternion::Euler(x, y, z); },
            [](const Vector3& e) { return Quaternion::Euler(e); })
        .StaticMethod("AngleAxis", &Quaternion::AngleAxis)
        .StaticMethod(
            "LookRotation", [](const Vector3& f) { return Quaternion::LookRotation(f); },
            [](const Vector3& f, const Vector3& up) { return Quaternion::LookRotation(f, up); })
        .StaticMethod("FromToRotation", &Quaternion::FromToRotation)
        .StaticMethod("Inverse", &Quaternion::Inverse)
        .StaticMethod("Dot", &Quaternion::Dot)
        .StaticMethod("Angle", &Quaternion::Angle)
        .StaticMethod("Slerp", &Quaternion::Slerp)
        .StaticMethod("SlerpUnclamped", &Quaternion::SlerpUnclamped)
        .StaticMethod("Lerp", &Quaternion::Lerp)
        .StaticMethod("LerpUnclamped", &Quaternion::LerpUnclamped)
        .StaticMethod("RotateTowards", &Quaternion::RotateTowards)
        .StaticMethod("Normalize", &Quaternion::Normalize)
        .Constant("kEpsilon", Quaternion::kEpsilon);
}

// Registers both colour types: Color with float components and Color32 with byte components. Each
// has its own builder, and members added to one do not appear on the other.
void RegisterColor(binding::LuaEnv& env) {
    ValueClass<Color> c(env, "Engine.Color");
    // With no arguments the colour is fully transparent black, while three numbers give an opaque
    // one: Color(1, 0, 0) has alpha 1. The boolean in the four-argument HSVToRGB does not
    // influence the result. Both spellings, gray and grey, read the same colour.
    c.Constructor([] { return Color(0, 0, 0, 0); }, [](float r, float g, float b) { return Color(r, g, b, 1); },
                  [](float r, float g, float b, float a) { return Color(r, g, b, a); })
        .Property("grayscale", [](const Color& k) { return k.grayscale(); })
        .Property("maxColorComponent", [](const Color& k) { return k.maxColorComponent(); })
        .Method("Equals", [](const Color& a, const Color& b) { return a == b; })
        .Method("ToString", [](const Color& k) { return Text(k); })
        .StaticMethod("Lerp", &Color::Lerp)
        .StaticMethod("LerpUnclamped", &Color::LerpUnclamped)
        .StaticMethod(
            "HSVToRGB", [](float h, float s, float v) { return Color::HSVToRGB(h, s, v); },
            [](float h, float s, float v, bool) { return Color::HSVToRGB(h, s, v); })
        // Color.RGBToHSV(c) answers h, s and v.
        .RawStaticMethod("RGBToHSV",
                         [](lua_State* L) {
                             // RGBToHSV writes its answers into these three locals, which are then
                             // pushed in the order h, s, v.
                             float h = 0, s = 0, v = 0;
                             Color::RGBToHSV(binding::Get<Color>(L, 1), h, s, v);
                             binding::Push(L, h);
                             binding::Push(L, s);
                             binding::Push(L, v);
                             return 3;
                         })
        .StaticProperty("red", [] { return Color::red(); })
        .StaticProperty("green", [] { return Color::green(); })
        .StaticProperty("blue", [] { return Color::blue(); })
        .StaticProperty("white", [] { return Color::white(); })
        .StaticProperty("black", [] { return Color::black(); })
        .StaticProperty("yellow", [] { return Color::yellow(); })
        .StaticProperty("cyan", [] { return Color::cyan(); })
        .StaticProperty("magenta", [] { return Color::magenta(); })
        .StaticProperty("gray", [] { return Color::gray(); })
        .StaticProperty("grey", [] { return Color::gray(); })
        .StaticProperty("clear", [] { return Color::clear(); });

    // Color32 takes either nothing or all four components; unlike Color, it has no three-number
    // form that supplies an opaque alpha.
    ValueClass<Color32> c32(env, "Engine.Color32");
    c32.Constructor([] { return Color32(0, 0, 0, 0); },
                    [](int r, int g, int b, int a) {
                        // Limits to 0..255 before narrowing, so 300 becomes 255 and -5 becomes 0.
                        // A bare cast would wrap instead and turn 300 into 44.
                        auto byte = [](int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
                        return Color32(byte(r), byte(g), byte(b), byte(a));
                    })
        .Method("Equals", [](const Color32& a, const Color32& b) { return a == b; })
        .Method("ToString", [](const Color32& k) { return Text(k); })
        .StaticMethod("Lerp", &Color32::Lerp)
        .StaticMethod("LerpUnclamped", &Color32::LerpUnclamped);
}

}  // namespace

// Adds every value class to one environment, so a new environment needs its own call. The first
// five registrars are local to this source; the last two are declared in the header and cover the
// geometry types and the mathematics helpers.
void RegisterValueClasses(binding::LuaEnv& env) {
    RegisterVector2(env);
    RegisterVector3(env);
    RegisterVector4(env);
    RegisterQuaternion(env);
    RegisterColor(env);
    RegisterGeometryClasses(env);
    RegisterMathf(env);
}
