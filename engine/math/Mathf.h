#pragma once
// engine::Mathf: the scalar helpers of a game engine's scripting API (single precision, angles
// in degrees). PerlinNoise is smooth gradient noise in 0..1 (0.5 on whole-number coordinates),
// the same for the same input on every run.
#include <cmath>
#include <limits>

namespace engine {

class Mathf {
public:
    static constexpr float PI = 3.14159274f;
    static constexpr float Deg2Rad = PI / 180;
    static constexpr float Rad2Deg = 180 / PI;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();
    // The smallest positive float.
    static constexpr float Epsilon = 1.401298e-45f;

    static constexpr float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static constexpr float Clamp01(float v) { return Clamp(v, 0, 1); }
    static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // Where v lies between a and b, 0..1; 0 when a == b.
    static constexpr float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0; }
    static float LerpAngle(float a, float b, float t);
    static float MoveTowards(float current, float target, float maxDelta);
    static float MoveTowardsAngle(float current, float target, float maxDelta);
    static float SmoothStep(float from, float to, float t);
    // Critically damped spring towards `target`; `currentVelocity` is the caller's state.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                            float deltaTime);
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float deltaTime) {
        return SmoothDamp(current, target, currentVelocity, smoothTime, Infinity, deltaTime);
    }
    // t wrapped into 0..length (never negative).
    static float Repeat(float t, float length);
    // t going up and down between 0 and length.
    static float PingPong(float t, float length);
    // The shortest difference between two angles, in -180..180.
    static float DeltaAngle(float current, float target);
    // Equal within the precision the magnitudes allow.
    static bool Approximately(float a, float b);
    static float PerlinNoise(float x, float y);
    static float Sign(float v) { return v >= 0 ? 1.0f : -1.0f; }
    static bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }
    static int NextPowerOfTwo(int v);
    static int ClosestPowerOfTwo(int v);
};

}  // namespace engine
