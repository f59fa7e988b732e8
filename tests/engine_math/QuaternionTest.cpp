// Rotations against hand-computed values: the Euler order (z, then x, then y), eulerAngles in
// 0..360, the constructions and the interpolations.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "tests/engine_math/MathTestHelpers.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
using mathtest::Near;
using mathtest::Same;

const float H = std::sqrt(0.5f);

// Inputs are unit axes and angles are quarter turns, so each expected vector is again an axis,
// possibly negated.
struct RotateCase {
    Vector3 euler;
    Vector3 input, expected;
};

// Positive angles turn clockwise seen from the axis' positive end (a left-handed frame).
TEST(QuaternionTest, EulerTurnsVectorsAboutZThenXThenY) {
    // The single-axis rows fix the sign of each turn and the last two fix the order. With x before
    // z, (1,0,0) would stay put and then end at (0,1,0); with y before x, (0,0,1) would end at
    // (1,0,0).
    const RotateCase cases[] = {
        {{0, 90, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},
        {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
        // z first, then x: (1,0,0) -z90-> (0,1,0) -x90-> (0,0,1).
        {{90, 0, 90}, {1, 0, 0}, {0, 0, 1}},
        // x first, then y: (0,0,1) -x90-> (0,-1,0) -y90-> (0,-1,0).
        {{90, 90, 0}, {0, 0, 1}, {0, -1, 0}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.input, c.expected))
            << c.euler.x << "," << c.euler.y << "," << c.euler.z;
}

// The angles read back may differ from those given by whole turns, such as -10 read as 350.
struct EulerCase {
    Vector3 given, read;
};

TEST(QuaternionTest, EulerAnglesReadBackInZeroTo360) {
    const EulerCase cases[] = {
        {{30, 40, 50}, {30, 40, 50}}, {{-10, 0, 0}, {350, 0, 0}}, {{0, -90, 0}, {0, 270, 0}},
        {{0, 0, 370}, {0, 0, 10}},    {{0, 0, 0}, {0, 0, 0}},     {{10, 200, 300}, {10, 200, 300}},
    };
    // Near compares plain numbers here, so an angle read as 359.99 instead of 0 would fail
    // although the rotation is nearly the same. The tolerance is 0.01 degrees.
    for (const auto& c : cases) EXPECT_TRUE(Near(Quaternion::Euler(c.given).eulerAngles(), c.read, 1e-2f));
    // Straight down keeps the turn about y.
    const Vector3 e = Quaternion::Euler(90, 30, 0).eulerAngles();
    // With x at 90 the y and z turns share one axis, so only their combination is determined. That
    // is why x alone is checked as a number and the rest as a whole rotation.
    EXPECT_NEAR(e.x, 90, 1e-2f);
    EXPECT_TRUE(Same(Quaternion::Euler(e), Quaternion::Euler(90, 30, 0)));
}

TEST(QuaternionTest, ConstructionsAgree) {
    // Components are x, y, z, w, and they hold the sine and cosine of half the angle.
    EXPECT_TRUE(Same(Quaternion::AngleAxis(90, {0, 1, 0}), Quaternion(0, H, 0, H)));
    // A zero axis gives no direction to turn about and yields no rotation.
    EXPECT_TRUE(Same(Quaternion::AngleAxis(90, {0, 0, 0}), Quaternion::identity()));
    EXPECT_TRUE(Same(Quaternion::LookRotation({1, 0, 0}), Quaternion::Euler(0, 90, 0)));
    EXPECT_TRUE(Same(Quaternion::LookRotation({0, 0, 1}), Quaternion::identity()));
    EXPECT_TRUE(Near(Quaternion::LookRotation({0, 1, 0}) * Vector3::forward(), {0, 1, 0}));  // up parallel to forward
    // The second argument says where up should point, here along x, which rolls the view about its
    // forward axis.
    EXPECT_TRUE(Near(Quaternion::LookRotation({0, 0, 1}, {1, 0, 0}) * Vector3::up(), {1, 0, 0}));
    EXPECT_TRUE(Near(Quaternion::FromToRotation({1, 0, 0}, {0, 1, 0}) * Vector3(1, 0, 0), {0, 1, 0}));
    // Opposite vectors have a zero cross product and so no unique axis. The check accepts a half
    // turn about any perpendicular one.
    EXPECT_TRUE(Near(Quaternion::FromToRotation({1, 0, 0}, {-1, 0, 0}) * Vector3(1, 0, 0), {-1, 0, 0}));
    const Quaternion q = Quaternion::Euler(10, 20, 30);
    EXPECT_TRUE(Same(q * Quaternion::Inverse(q), Quaternion::identity()));
    float angle = 0;
    Vector3 axis;
    Quaternion::AngleAxis(60, {0, 0, 1}).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 60, 1e-3f);
    EXPECT_TRUE(Near(axis, {0, 0, 1}));
}

TEST(QuaternionTest, AnglesAndInterpolation) {
    const Quaternion a = Quaternion::identity(), b = Quaternion::Euler(0, 90, 0);
    EXPECT_NEAR(Quaternion::Angle(a, b), 90, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(b, b), 0, 1e-3f);
    EXPECT_TRUE(Same(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)));
    EXPECT_TRUE(Same(Quaternion::Slerp(a, b, 2), b));  // clamped
    // Twice the way along a 90 degree turn goes on to 180.
    EXPECT_TRUE(Same(Quaternion::SlerpUnclamped(a, b, 2), Quaternion::Euler(0, 180, 0)));
    // Halfway, a normalised blend and a spherical one meet by symmetry, so Lerp can share Slerp's
    // expected value.
    EXPECT_TRUE(Same(Quaternion::Lerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)));
    // The step is in degrees: 30 of the 90 are covered, while 120 would pass the target and stops
    // there.
    EXPECT_TRUE(Same(Quaternion::RotateTowards(a, b, 30), Quaternion::Euler(0, 30, 0)));
    EXPECT_TRUE(Same(Quaternion::RotateTowards(a, b, 120), b));
    // The shorter way round: q and -q are the same rotation.
    const Quaternion negB(-b.x, -b.y, -b.z, -b.w);
    // Blending towards negB without flipping its sign would take the long way and end 135 degrees
    // in the opposite direction.
    EXPECT_TRUE(Same(Quaternion::Slerp(a, negB, 0.5f), Quaternion::Euler(0, 45, 0)));
}

TEST(QuaternionTest, MatricesComposeAndInvert) {
    const auto m = engine::Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(0, 90, 0), {2, 2, 2});
    // Scale comes first, then rotation, then translation: (1,0,0) becomes (2,0,0), then (0,0,-2),
    // then (1,2,1).
    EXPECT_TRUE(Near(m.MultiplyPoint3x4({1, 0, 0}), {1, 2, 1}));
    EXPECT_TRUE(Near(m.inverse().MultiplyPoint3x4({1, 2, 1}), {1, 0, 0}));
    EXPECT_TRUE(Near((m * m.inverse()).MultiplyPoint3x4({5, 6, 7}), {5, 6, 7}));
    // A zero scale on x flattens space, so the matrix has no true inverse. Its inverse() is
    // expected to send the point to the origin rather than to give infinities or NaN.
    const auto singular = engine::Matrix4x4::TRS({}, Quaternion::identity(), {0, 1, 1});
    EXPECT_TRUE(Near(singular.inverse().MultiplyPoint3x4({1, 1, 1}), {0, 0, 0}));
}

}  // namespace
