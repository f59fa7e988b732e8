#pragma once
// engine::TweenValue: the up to four floats a tweener moves (a number, a 2-, 3- or 4-component
// vector, a colour, a quaternion), with conversions from and to the engine's value types.
#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"
#include "engine/math/Quaternion.h"

namespace engine {

struct TweenValue {
    float v[4] = {0, 0, 0, 0};

    constexpr TweenValue() = default;
    constexpr TweenValue(float a, float b = 0, float c = 0, float d = 0) : v{a, b, c, d} {}
    constexpr TweenValue(Vector2 p) : v{p.x, p.y, 0, 0} {}
    constexpr TweenValue(Vector3 p) : v{p.x, p.y, p.z, 0} {}
    constexpr TweenValue(Vector4 p) : v{p.x, p.y, p.z, p.w} {}
    constexpr TweenValue(Color c) : v{c.r, c.g, c.b, c.a} {}
    constexpr TweenValue(Quaternion q) : v{q.x, q.y, q.z, q.w} {}

    constexpr float AsFloat() const { return v[0]; }
    constexpr Vector2 AsVector2() const { return {v[0], v[1]}; }
    constexpr Vector3 AsVector3() const { return {v[0], v[1], v[2]}; }
    constexpr Vector4 AsVector4() const { return {v[0], v[1], v[2], v[3]}; }
    constexpr Color AsColor() const { return {v[0], v[1], v[2], v[3]}; }
    constexpr Quaternion AsQuaternion() const { return {v[0], v[1], v[2], v[3]}; }
    constexpr bool operator==(const TweenValue&) const = default;
};

// How many of the floats a tweener uses, and how it interpolates them.
enum class TweenValueKind { Float = 1, Vector2 = 2, Vector3 = 3, Vector4 = 4, Color = 5, Quaternion = 6, Text = 7 };

constexpr int ComponentCount(TweenValueKind kind) {
    switch (kind) {
        case TweenValueKind::Float: return 1;
        case TweenValueKind::Vector2: return 2;
        case TweenValueKind::Vector3: return 3;
        case TweenValueKind::Text: return 0;
        default: return 4;
    }
}

}  // namespace engine
