// The scalar helpers against hand-computed values.
#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "engine/math/Mathf.h"

namespace {

using engine::Mathf;

// Checks scalar helpers in two ways: a table of single calls with known answers, and loops that
// watch how a function behaves over many steps. The table's calls run while the array is being
// initialised, so the loop after it only compares numbers and prints the row's label on a
// mismatch. The damping and noise tests carry state from one iteration to the next, and their
// ASSERT checks stop at the first bad step.
struct Case {
    const char* what;
    float got, expected;
};

TEST(MathfTest, HelpersMatchHandComputedValues) {
    // SmoothStep at a quarter is t * t * (3 - 2t) = 0.0625 * 2.5 = 0.15625. PingPong with length 2
    // repeats every 4, so 3 is on the way down at 1. LerpAngle takes the short way, 350 + 20 *
    // 0.5, and leaves the result at 360 rather than wrapping it to 0.
    const Case cases[] = {
        {"Clamp below", Mathf::Clamp(-1, 0, 5), 0},
        {"Clamp above", Mathf::Clamp(7, 0, 5), 5},
        {"Clamp01", Mathf::Clamp01(1.5f), 1},
        {"Lerp", Mathf::Lerp(2, 4, 0.25f), 2.5f},
        {"Lerp clamps", Mathf::Lerp(2, 4, 3), 4},
        {"LerpUnclamped", Mathf::LerpUnclamped(2, 4, 2), 6},
        {"InverseLerp", Mathf::InverseLerp(10, 20, 15), 0.5f},
        {"InverseLerp of an empty range", Mathf::InverseLerp(3, 3, 5), 0},
        {"SmoothStep middle", Mathf::SmoothStep(0, 1, 0.5f), 0.5f},
        {"SmoothStep quarter", Mathf::SmoothStep(0, 1, 0.25f), 0.15625f},
        {"MoveTowards", Mathf::MoveTowards(0, 10, 3), 3},
        {"MoveTowards arrives", Mathf::MoveTowards(9, 10, 3), 10},
        {"Repeat", Mathf::Repeat(7, 3), 1},
        {"Repeat negative", Mathf::Repeat(-1, 3), 2},
        {"PingPong rising", Mathf::PingPong(1, 2), 1},
        {"PingPong falling", Mathf::PingPong(3, 2), 1},
        {"PingPong back at 0", Mathf::PingPong(4, 2), 0},
        {"DeltaAngle across 0", Mathf::DeltaAngle(350, 10), 20},
        {"DeltaAngle backwards", Mathf::DeltaAngle(10, 350), -20},
        {"DeltaAngle whole turns", Mathf::DeltaAngle(0, 720 + 90), 90},
        {"LerpAngle", Mathf::LerpAngle(350, 10, 0.5f), 360},
        {"MoveTowardsAngle", Mathf::MoveTowardsAngle(350, 10, 5), 355},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.got, c.expected, 1e-5f) << c.what;
    EXPECT_FLOAT_EQ(Mathf::Deg2Rad * 180, Mathf::PI);
    EXPECT_EQ(Mathf::NextPowerOfTwo(100), 128);
    // The nearer power wins: 100 is 28 below 128 but 36 above 64, whereas 90 is 26 above 64 and 38
    // below 128.
    EXPECT_EQ(Mathf::ClosestPowerOfTwo(100), 128);
    EXPECT_EQ(Mathf::ClosestPowerOfTwo(90), 64);
    EXPECT_TRUE(Mathf::IsPowerOfTwo(64));
    // Zero needs its own check, because the usual bit test n & (n - 1) also yields 0 for it.
    EXPECT_FALSE(Mathf::IsPowerOfTwo(0));
}

TEST(MathfTest, ApproximatelyScalesWithTheMagnitudes) {
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
    // A gap of 0.5 passes at a million, where it is relatively tiny, though 0.001 fails at 1.
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
    // Near zero there is no magnitude to scale by, so the remaining tolerance has to be smaller
    // than 1e-6.
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-6f));
}

TEST(MathfTest, SmoothDampConvergesWithoutOvershoot) {
    float v = 0, velocity = 0;
    // 300 steps of 1/60 s make 5 seconds, ten times the smoothing time. The velocity is passed by
    // reference and carries over from step to step.
    for (int i = 0; i < 300; ++i) {
        v = Mathf::SmoothDamp(v, 10, velocity, 0.5f, 1 / 60.0f);
        ASSERT_LE(v, 10.0f);
    }
    EXPECT_NEAR(v, 10, 1e-2f);
    // The loop leaves its last velocity behind, so it is cleared before an unrelated movement
    // starts.
    velocity = 0;
    // A speed of 2 for one second allows at most 2 of the 100 units.
    EXPECT_LE(Mathf::SmoothDamp(0, 100, velocity, 0.1f, 2, 1), 2.0f);  // the speed limit
}

TEST(MathfTest, PerlinNoiseIsSmoothDeterministicAndInZeroToOne) {
    // Counts different values, since a constant function would pass the range, jump and repeat
    // checks.
    std::set<float> distinct;
    float previous = Mathf::PerlinNoise(0.05f, 0.37f);
    for (int i = 1; i < 2000; ++i) {
        // Each step moves about 0.0104 along a slanted line, and the walk reaches x = 20.04,
        // crossing many lattice cells and their borders.
        const float x = 0.05f + i * 0.01f, y = 0.37f + i * 0.003f;
        const float n = Mathf::PerlinNoise(x, y);
        ASSERT_GE(n, 0.0f);
        ASSERT_LE(n, 1.0f);
        ASSERT_LT(std::abs(n - previous), 0.1f) << "a jump at " << x;
        ASSERT_EQ(n, Mathf::PerlinNoise(x, y));
        distinct.insert(n);
        previous = n;
    }
    EXPECT_GT(distinct.size(), 1000u);
    EXPECT_FLOAT_EQ(Mathf::PerlinNoise(3, 7), 0.5f);  // lattice points
    // Both sides are the same call, so this checks a negative and a very large coordinate for a
    // repeatable result. A NaN would fail, as it never equals itself.
    EXPECT_FLOAT_EQ(Mathf::PerlinNoise(-2.5f, 1e6f), Mathf::PerlinNoise(-2.5f, 1e6f));
    EXPECT_EQ(Mathf::PerlinNoise(NAN, 1), 0.0f);
}

}  // namespace
