/*
 * Wraps, eases and compares floats, rounds integers to powers of two and computes 2D gradient
 * noise. The angle functions rest on DeltaAngle, which itself wraps through Repeat, so a change to
 * Repeat's range reaches them all. Nothing is remembered between calls; SmoothDamp's velocity
 * lives with the caller.
 */
#include "engine/math/Mathf.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace engine {

float Mathf::Repeat(float t, float length) {
    if (length == 0) return 0;
    // floor, unlike truncation, wraps negatives upwards: -30 with length 360 gives 330. The clamp
    // catches rounding just outside the range.
    return Clamp(t - std::floor(t / length) * length, 0, length);
}

float Mathf::PingPong(float t, float length) {
    t = Repeat(t, length * 2);
    // A triangle wave of period 2 * length: for t 7 and length 5, 5 - |7 - 5| = 3.
    return length - std::abs(t - length);
}

// The shortest signed turn, above -180 and up to 180: from 350 to 10, -340 wraps to 20. Exactly
// opposite angles give +180.
float Mathf::DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360);
    if (d > 180) d -= 360;
    return d;
}

// The result isn't wrapped: halfway from 350 to 10 is 360.
float Mathf::LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float Mathf::MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
    const float d = DeltaAngle(current, target);
    if (-maxDelta < d && d < maxDelta) return target;
    // Aims at current + d, not target, to take the short way round: 350 towards 10 by 5 gives 355.
    return MoveTowards(current, current + d, maxDelta);
}

float Mathf::SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = -2 * t * t * t + 3 * t * t;
    return to * t + from * (1 - t);
}

// A critically damped spring, stepped once per call. Pass the same velocity variable back each
// time, as it carries the motion from one step to the next.
float Mathf::SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2 / smoothTime;
    const float x = omega * deltaTime;
    // Approximates exp(-x) and stays between 0 and 1 for x >= 0, so long frames don't make the
    // spring blow up.
    const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float maxChange = maxSpeed * smoothTime;
    // Limiting the distance limits the speed; when it bites, goal is a point nearer than target.
    const float change = Clamp(current - target, -maxChange, maxChange);
    const float goal = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float result = goal + (change + temp) * decay;
    // Never overshoot the original target.
    if ((target - current > 0) == (result > target)) {
        result = target;
        velocity = deltaTime > 0 ? (result - target) / deltaTime : 0;
    }
    return result;
}

bool Mathf::Approximately(float a, float b) {
    // The tolerance grows with the larger value, about 0.001 at 1000; the Epsilon term takes over
    // near zero, where a relative one would vanish.
    return std::abs(b - a) < std::max(0.000001f * std::max(std::abs(a), std::abs(b)), Epsilon * 8);
}

// Stops at 2^30, the largest power an int holds, so larger values get 2^30 too.
int Mathf::NextPowerOfTwo(int v) {
    if (v <= 0) return 0;
    int p = 1;
    while (p < v && p < (1 << 30)) p <<= 1;
    return p;
}

int Mathf::ClosestPowerOfTwo(int v) {
    if (v <= 0) return 0;
    const int next = NextPowerOfTwo(v);
    const int prev = next >> 1;
    // Ties go down: 6 lies 2 from both 4 and 8 and gives 4. For 1, prev is 0 and next is chosen.
    return (next - v) < (v - prev) ? next : (prev > 0 ? prev : next);
}

namespace {

// Ken Perlin's reference permutation, repeated.
constexpr std::array<std::uint8_t, 256> kPermutation = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// The mask wraps sums past the table's end, so callers can add offsets to a permuted value freely.
int Perm(int i) { return kPermutation[static_cast<std::size_t>(i & 255)]; }

// Its first and second derivatives are 0 at 0 and 1, so neighbouring noise cells join without
// visible creases.
float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

// The dot product of (x, y) with one of eight directions, picked by the hash's low three bits.
float Grad(int hash, float x, float y) {
    switch (hash & 7) {
        case 0: return x + y;
        case 1: return -x + y;
        case 2: return x - y;
        case 3: return -x - y;
        case 4: return x;
        case 5: return -x;
        case 6: return y;
        default: return -y;
    }
}

}  // namespace

// Blends the gradients of the four corners of the cell around the point. Each is 0 at its own
// corner, so whole-number coordinates give exactly 0.5.
float Mathf::PerlinNoise(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return 0;
    const float fx = std::floor(x), fy = std::floor(y);
    // Cells repeat every 256 units; masking a negative works too, -1 becoming 255.
    const int xi = static_cast<int>(static_cast<long long>(fx) & 255),
              yi = static_cast<int>(static_cast<long long>(fy) & 255);
    x -= fx;
    y -= fy;
    const float u = Fade(x), v = Fade(y);
    const int aa = Perm(Perm(xi) + yi), ab = Perm(Perm(xi) + yi + 1);
    const int ba = Perm(Perm(xi + 1) + yi), bb = Perm(Perm(xi + 1) + yi + 1);
    const float lower = LerpUnclamped(Grad(aa, x, y), Grad(ba, x - 1, y), u);
    const float upper = LerpUnclamped(Grad(ab, x, y - 1), Grad(bb, x - 1, y - 1), u);
    // The 2D gradient noise lies within about ±1; map it to 0..1.
    return Clamp01((LerpUnclamped(lower, upper, v) + 1) * 0.5f);
}

}  // namespace engine
