// Curves against the cubic Hermite formula, the constructors, weighted keys and wrap modes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/anim/AnimationCurve.h"

namespace {

using engine::AnimationCurve;
using engine::Keyframe;
using engine::WrapMode;

// The Hermite spline of two keys, in double precision.
double Hermite(const Keyframe& a, const Keyframe& b, double t) {
    const double dt = b.time - a.time, s = (t - a.time) / dt;
    const double h00 = 2 * s * s * s - 3 * s * s + 1, h10 = s * s * s - 2 * s * s + s;
    const double h01 = -2 * s * s * s + 3 * s * s, h11 = s * s * s - s * s;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

TEST(CurveTest, ValuesAtATableOfTimesFollowTheHermiteSpline) {
    const std::vector<Keyframe> keys = {{0, 0, 0, 2}, {1, 3, -1, 4}, {2.5f, -1, 0.5f, 0.5f}, {4, 2, 0, 0}};
    const AnimationCurve curve(keys);
    for (double t = 0; t <= 4; t += 0.125) {
        std::size_t i = 0;
        while (i + 2 < keys.size() && t >= keys[i + 1].time) ++i;
        EXPECT_NEAR(curve.Evaluate(float(t)), Hermite(keys[i], keys[i + 1], t), 1e-5) << "at " << t;
    }
    // Keys are hit exactly; outside the keys the ends hold.
    EXPECT_FLOAT_EQ(curve.Evaluate(1), 3);
    EXPECT_FLOAT_EQ(curve.Evaluate(-5), 0);
    EXPECT_FLOAT_EQ(curve.Evaluate(9), 2);
}

TEST(CurveTest, Constructors) {
    const AnimationCurve linear = AnimationCurve::Linear(1, 10, 3, 20);
    const AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
    const AnimationCurve constant = AnimationCurve::Constant(0, 2, 7);
    struct Case {
        float t, linear, ease, constant;
    };
    for (const Case& c : std::vector<Case>{{0, 10, 0, 7},
                                           {1.5f, 12.5f, 1, 7},
                                           {2, 15, 1, 7},
                                           {0.25f, 10, 0.15625f, 7},
                                           {0.5f, 10, 0.5f, 7},
                                           {3, 20, 1, 7}}) {
        EXPECT_FLOAT_EQ(linear.Evaluate(c.t), c.linear) << c.t;
        EXPECT_NEAR(ease.Evaluate(c.t), c.ease, 1e-6) << c.t;  // 3t^2 - 2t^3
        EXPECT_FLOAT_EQ(constant.Evaluate(c.t), c.constant) << c.t;
    }
}

TEST(CurveTest, WeightedKeysAndSteps) {
    // Weights of a third make the same curve as no weights.
    AnimationCurve plain({{0, 0, 0, 1}, {1, 1, 1, 0}});
    AnimationCurve weighted({Keyframe(0, 0, 0, 1, 1.0f / 3, 1.0f / 3), Keyframe(1, 1, 1, 0, 1.0f / 3, 1.0f / 3)});
    for (float t : {0.1f, 0.3f, 0.5f, 0.8f}) EXPECT_NEAR(weighted.Evaluate(t), plain.Evaluate(t), 1e-4) << t;
    // Heavier weights pull the middle towards the tangent lines: a flat start and end with
    // weight 1 on both sides is the Bezier with control points at the ends' heights.
    AnimationCurve heavy({Keyframe(0, 0, 0, 0, 1, 1), Keyframe(1, 1, 0, 0, 1, 1)});
    EXPECT_NEAR(heavy.Evaluate(0.5f), 0.5, 1e-4);
    EXPECT_LT(heavy.Evaluate(0.2f), AnimationCurve::EaseInOut(0, 0, 1, 1).Evaluate(0.2f));
    // An infinite tangent is a step.
    AnimationCurve step({{0, 1, 0, INFINITY}, {1, 5, INFINITY, 0}});
    EXPECT_FLOAT_EQ(step.Evaluate(0.99f), 1);
    EXPECT_FLOAT_EQ(step.Evaluate(1), 5);
}

TEST(CurveTest, WrapModesBeforeAndAfterTheKeys) {
    AnimationCurve c = AnimationCurve::Linear(0, 0, 2, 4);
    struct Case {
        WrapMode mode;
        float t, expected;
    };
    const std::vector<Case> cases = {
        {WrapMode::ClampForever, 3, 4}, {WrapMode::Once, 3, 4},         {WrapMode::Loop, 3, 2},
        {WrapMode::Loop, 4.5f, 1},      {WrapMode::PingPong, 3, 2},     {WrapMode::PingPong, 4.5f, 1},
        {WrapMode::Loop, -0.5f, 3},     {WrapMode::PingPong, -0.5f, 1}, {WrapMode::ClampForever, -1, 0},
    };
    for (const Case& k : cases) {
        c.SetPreWrapMode(k.mode);
        c.SetPostWrapMode(k.mode);
        EXPECT_FLOAT_EQ(c.Evaluate(k.t), k.expected) << engine::WrapModeName(k.mode) << " at " << k.t;
    }
}

TEST(CurveTest, KeyEditing) {
    AnimationCurve c;
    EXPECT_EQ(c.Evaluate(1), 0);
    EXPECT_EQ(c.AddKey(1, 5), 0);
    EXPECT_EQ(c.AddKey(0, 1), 0);
    EXPECT_EQ(c.AddKey(1, 9), -1);  // a key at that time already
    EXPECT_EQ(c.MoveKey(0, Keyframe(2, 3)), 1);
    EXPECT_EQ(c.keys()[0].time, 1);
    c.RemoveKey(0);
    EXPECT_EQ(c.length(), 1);
    EXPECT_FLOAT_EQ(c.Evaluate(-1), 3);
}

}  // namespace
