// Vector operations against hand-computed values.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"
#include "engine/math/Mathf.h"
#include "engine/math/VectorMath.h"
#include "engine/render/Color32.h"
#include "tests/engine_math/MathTestHelpers.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using mathtest::Near;

// Calls vector, colour and rectangle operations on short inputs and compares them with known
// results, mostly through tables whose rows pair an input with its answer. Vector comparisons use
// Near, whose test is a distance at most the tolerance, so a NaN component fails it. The damping
// test differs in that it feeds each result and velocity into the next call. Angle units depend on
// the function: the Angle and SignedAngle checks use degrees, the free RotateTowards radians, and
// hue is a fraction of a full turn.
TEST(VectorTest, Vector3OperationsMatchHandComputedValues) {
    const Vector3 a(1, 2, 3), b(4, 5, 6);
    EXPECT_TRUE(Near(a + b * 2, {9, 12, 15}));
    EXPECT_FLOAT_EQ(Vector3::Dot(a, b), 32);
    EXPECT_TRUE(Near(Vector3::Cross(a, b), {-3, 6, -3}));
    // Right cross up gives forward, which fixes the handedness of the axes for code that builds
    // directions from cross products.
    EXPECT_TRUE(Near(Vector3::Cross(Vector3::right(), Vector3::up()), Vector3::forward()));
    EXPECT_FLOAT_EQ(Vector3(3, 4, 0).magnitude(), 5);
    EXPECT_TRUE(Near(Vector3(3, 4, 0).normalized(), {0.6f, 0.8f, 0}));
    EXPECT_TRUE(Near(Vector3(1e-6f, 0, 0).normalized(), Vector3::zero()));  // too short to have a direction
    EXPECT_FLOAT_EQ(Vector3::Distance(a, b), std::sqrt(27.0f));
    // The target has length 2, yet the result is the same as for a unit vector: dot 2 over squared
    // length 4, times (2,0,0), is (1,0,0).
    EXPECT_TRUE(Near(Vector3::Project({1, 1, 0}, {2, 0, 0}), {1, 0, 0}));
    EXPECT_TRUE(Near(Vector3::ProjectOnPlane({1, 1, 0}, {0, 1, 0}), {1, 0, 0}));
    // v - 2 * dot(v, n) * n with a dot of -1 adds 2 to y, turning -1 into 1.
    EXPECT_TRUE(Near(Vector3::Reflect({1, -1, 0}, {0, 1, 0}), {1, 1, 0}));
    EXPECT_TRUE(Near(Vector3::Scale(a, b), {4, 10, 18}));
    EXPECT_TRUE(Near(Vector3::Min(a, {0, 5, 2}), {0, 2, 2}));
    EXPECT_TRUE(Near(Vector3::Max(a, {0, 5, 2}), {1, 5, 3}));
    EXPECT_TRUE(Near(Vector3::ClampMagnitude({0, 10, 0}, 2), {0, 2, 0}));
    // A vector already within the limit keeps its length; it is not stretched to 2.
    EXPECT_TRUE(Near(Vector3::ClampMagnitude({0, 1, 0}, 2), {0, 1, 0}));
}

// One t drives both functions, which agree inside 0 to 1 and part outside it.
struct LerpCase {
    float t;
    Vector3 clamped, unclamped;
};

TEST(VectorTest, LerpClampsAndLerpUnclampedExtrapolates) {
    const LerpCase cases[] = {
        {0.5f, {5, 0, 0}, {5, 0, 0}},
        {-1, {0, 0, 0}, {-10, 0, 0}},
        {2, {10, 0, 0}, {20, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(Near(Vector3::Lerp({0, 0, 0}, {10, 0, 0}, c.t), c.clamped)) << c.t;
        EXPECT_TRUE(Near(Vector3::LerpUnclamped({0, 0, 0}, {10, 0, 0}, c.t), c.unclamped)) << c.t;
    }
}

// maxDelta is a distance in units, not a fraction of the way.
struct MoveCase {
    Vector3 from, to;
    float maxDelta;
    Vector3 expected;
};

TEST(VectorTest, MoveTowardsStopsAtTheTarget) {
    // The third row starts on its target, where dividing by the distance would give NaN and fail
    // the comparison.
    const MoveCase cases[] = {
        {{0, 0, 0}, {10, 0, 0}, 3, {3, 0, 0}},
        {{0, 0, 0}, {10, 0, 0}, 30, {10, 0, 0}},  // no overshoot
        {{0, 0, 0}, {0, 0, 0}, 1, {0, 0, 0}},
        {{0, 0, 0}, {10, 0, 0}, -2, {-2, 0, 0}},  // a negative step moves away
    };
    for (const auto& c : cases) EXPECT_TRUE(Near(Vector3::MoveTowards(c.from, c.to, c.maxDelta), c.expected));
}

struct AngleCase {
    Vector3 from, to;
    float degrees;
};

TEST(VectorTest, AngleIsInDegreesAndZeroForZeroVectors) {
    // Lengths do not matter, as (2,0,0) against (1,0,0) gives 0. A zero vector has no direction
    // and also reads as 0.
    const AngleCase cases[] = {
        {{1, 0, 0}, {0, 1, 0}, 90}, {{1, 0, 0}, {-1, 0, 0}, 180}, {{1, 0, 0}, {1, 1, 0}, 45},
        {{1, 0, 0}, {2, 0, 0}, 0},  {{0, 0, 0}, {1, 0, 0}, 0},
    };
    for (const auto& c : cases) EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.degrees, 1e-3f);
    // The sign comes from the axis: (1,0,0) cross (0,0,1) is (0,-1,0), which points against it. In
    // two dimensions, below, the turn from x to y is positive.
    EXPECT_NEAR(Vector3::SignedAngle({1, 0, 0}, {0, 0, 1}, {0, 1, 0}), -90, 1e-3f);
    EXPECT_NEAR(Vector2::SignedAngle({1, 0}, {0, 1}), 90, 1e-3f);
    EXPECT_NEAR(Vector2::Angle({1, 0}, {0, -1}), 90, 1e-3f);
}

TEST(VectorTest, SlerpTurnsByAngleAndLength) {
    EXPECT_TRUE(Near(engine::SlerpVector({1, 0, 0}, {0, 1, 0}, 0.5f), {std::sqrt(0.5f), std::sqrt(0.5f), 0}));
    // Direction and length are blended separately: halfway between lengths 2 and 4 is 3, at 45
    // degrees.
    EXPECT_TRUE(
        Near(engine::SlerpVector({2, 0, 0}, {0, 4, 0}, 0.5f), Vector3(std::sqrt(0.5f), std::sqrt(0.5f), 0) * 3));
    // The step is an angle in radians, here half of the quarter turn between the vectors.
    EXPECT_TRUE(
        Near(engine::RotateTowards({1, 0, 0}, {0, 1, 0}, 3.14159265f / 4, 0), {std::sqrt(0.5f), std::sqrt(0.5f), 0}));
}

TEST(VectorTest, SmoothDampApproachesWithoutPassingTheTarget) {
    Vector3 v{}, velocity{};
    // 200 steps of 1/60 s are about 3.3 seconds, eleven times the smoothing time, enough to come
    // within 0.01 of the target. The infinite speed leaves the movement unlimited.
    for (int i = 0; i < 200; ++i) {
        v = engine::SmoothDamp(v, Vector3(10, 0, 0), velocity, 0.3f, engine::Mathf::Infinity, 1 / 60.0f);
        ASSERT_LE(v.x, 10.0f);
    }
    EXPECT_NEAR(v.x, 10, 1e-2f);
    // A speed limit bounds the step.
    Vector3 slow{}, slowVelocity{};
    slow = engine::SmoothDamp(slow, Vector3(100, 0, 0), slowVelocity, 0.1f, 1, 1.0f);
    // Speed 1 for one second permits 1 unit; the extra 0.0001 leaves room for rounding.
    EXPECT_LE(slow.x, 1.0001f);
}

TEST(VectorTest, ColoursLerpAndConvertToHsvAndBack) {
    using engine::Color;
    const Color mid = Color::Lerp(Color::red(), Color::blue(), 0.5f);
    EXPECT_FLOAT_EQ(mid.r, 0.5f);
    EXPECT_FLOAT_EQ(mid.b, 0.5f);
    struct HsvCase {
        Color rgb;
        float h, s, v;
    };
    // Hue runs from 0 to 1, so green is a third. For (0.5, 0.25, 0) it is 0.25 / 0.5 / 6 = 1/12.
    // Grey has no hue and reports 0 with saturation 0.
    const HsvCase cases[] = {
        {Color(1, 0, 0), 0, 1, 1},        {Color(0, 1, 0), 1 / 3.0f, 1, 1},
        {Color(0, 0, 1), 2 / 3.0f, 1, 1}, {Color(0.5f, 0.5f, 0.5f), 0, 0, 0.5f},
        {Color(1, 0, 1), 5 / 6.0f, 1, 1}, {Color(0.5f, 0.25f, 0), 1 / 12.0f, 1, 0.5f},
    };
    for (const auto& c : cases) {
        // Negative starting values lie outside each expected range, so an output that is not
        // written gets noticed.
        float h = -1, s = -1, v = -1;
        Color::RGBToHSV(c.rgb, h, s, v);
        EXPECT_NEAR(h, c.h, 1e-5f);
        EXPECT_NEAR(s, c.s, 1e-5f);
        EXPECT_NEAR(v, c.v, 1e-5f);
        // Converts the computed values rather than the table's, so this is a true round trip.
        const Color back = Color::HSVToRGB(h, s, v);
        EXPECT_NEAR(back.r, c.rgb.r, 1e-5f);
        EXPECT_NEAR(back.g, c.rgb.g, 1e-5f);
        EXPECT_NEAR(back.b, c.rgb.b, 1e-5f);
    }
    // Channels are limited to 0..1 and then rounded: 0.5 * 255 = 127.5 becomes 128, -1 becomes 0
    // and 2 becomes 255.
    EXPECT_EQ(engine::Color32::FromColor(Color(1, 0.5f, -1, 2)), engine::Color32(255, 128, 0, 255));
    EXPECT_FLOAT_EQ(engine::Color32(51, 0, 0, 255).ToColor().r, 0.2f);
    // This blend drops the fraction instead of rounding: half of 255 is 127.5 and gives 127.
    EXPECT_EQ(engine::Color32::Lerp({0, 0, 0, 0}, {200, 100, 50, 255}, 0.5f), engine::Color32(100, 50, 25, 127));
}

TEST(VectorTest, RectsContainTheirLowerEdgesAndOverlap) {
    const engine::Rect r(0, 0, 10, 5);
    EXPECT_TRUE(r.Contains({0, 0}));
    // x = 10 is the far edge and is outside although y = 2 is within range, so two rectangles side
    // by side do not both claim a point on their common edge.
    EXPECT_FALSE(r.Contains({10, 2}));
    EXPECT_TRUE(r.Overlaps(engine::Rect(9, 4, 5, 5)));
    EXPECT_FALSE(r.Overlaps(engine::Rect(10, 0, 5, 5)));  // touching edges do not overlap
    // Takes two corners and stores a size: 4 - 1 = 3 wide and 6 - 2 = 4 high.
    EXPECT_EQ(engine::Rect::MinMaxRect(1, 2, 4, 6), engine::Rect(1, 2, 3, 4));
    EXPECT_EQ(r.center(), Vector2(5, 2.5f));
}

}  // namespace
