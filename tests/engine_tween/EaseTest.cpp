// Each ease at a table of points, against the formula written independently of the library (the
// usual closed forms, in double precision).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "engine/tween/Ease.h"

namespace {

using engine::Ease;
constexpr double PI = std::numbers::pi;
constexpr double S = 1.70158;

double OutBounce(double t) {
    const double n = 7.5625, d = 2.75;
    if (t < 1 / d) return n * t * t;
    auto around = [&](double centre, double floor) { return n * (t - centre / d) * (t - centre / d) + floor; };
    if (t < 2 / d) return around(1.5, 0.75);
    if (t < 2.5 / d) return around(2.25, 0.9375);
    return around(2.625, 0.984375);
}

// Elastic with amplitude a >= 1 and period p: the phase shift places the first swing.
double ElasticIn(double t, double a, double p) {
    if (t == 0 || t == 1) return t;
    const double s = p / (2 * PI) * std::asin(1 / a);
    return -a * std::pow(2, 10 * (t - 1)) * std::sin((t - 1 - s) * 2 * PI / p);
}
double ElasticOut(double t, double a, double p) {
    if (t == 0 || t == 1) return t;
    const double s = p / (2 * PI) * std::asin(1 / a);
    return a * std::pow(2, -10 * t) * std::sin((t - s) * 2 * PI / p) + 1;
}

struct Case {
    Ease ease;
    std::function<double(double)> formula;
};

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {Ease::Linear, [](double t) { return t; }},
        {Ease::InSine, [](double t) { return 1 - std::cos(t * PI / 2); }},
        {Ease::OutSine, [](double t) { return std::sin(t * PI / 2); }},
        {Ease::InOutSine, [](double t) { return -(std::cos(PI * t) - 1) / 2; }},
        {Ease::InQuad, [](double t) { return t * t; }},
        {Ease::OutQuad, [](double t) { return 1 - (1 - t) * (1 - t); }},
        {Ease::InOutQuad, [](double t) { return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2; }},
        {Ease::InCubic, [](double t) { return t * t * t; }},
        {Ease::OutCubic, [](double t) { return 1 - std::pow(1 - t, 3); }},
        {Ease::InOutCubic, [](double t) { return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2; }},
        {Ease::InQuart, [](double t) { return std::pow(t, 4); }},
        {Ease::OutQuart, [](double t) { return 1 - std::pow(1 - t, 4); }},
        {Ease::InOutQuart, [](double t) { return t < 0.5 ? 8 * std::pow(t, 4) : 1 - std::pow(-2 * t + 2, 4) / 2; }},
        {Ease::InQuint, [](double t) { return std::pow(t, 5); }},
        {Ease::OutQuint, [](double t) { return 1 - std::pow(1 - t, 5); }},
        {Ease::InOutQuint, [](double t) { return t < 0.5 ? 16 * std::pow(t, 5) : 1 - std::pow(-2 * t + 2, 5) / 2; }},
        {Ease::InExpo, [](double t) { return t == 0 ? 0 : std::pow(2, 10 * t - 10); }},
        {Ease::OutExpo, [](double t) { return t == 1 ? 1 : 1 - std::pow(2, -10 * t); }},
        {Ease::InOutExpo,
         [](double t) {
             if (t == 0 || t == 1) return t;
             return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, -20 * t + 10)) / 2;
         }},
        {Ease::InCirc, [](double t) { return 1 - std::sqrt(1 - t * t); }},
        {Ease::OutCirc, [](double t) { return std::sqrt(1 - (t - 1) * (t - 1)); }},
        {Ease::InOutCirc,
         [](double t) {
             return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(-2 * t + 2, 2)) + 1) / 2;
         }},
        {Ease::InElastic, [](double t) { return ElasticIn(t, S, 0.3); }},
        {Ease::OutElastic, [](double t) { return ElasticOut(t, S, 0.3); }},
        {Ease::InOutElastic,
         [](double t) {
             // The in and out halves on a period of 0.45, each squeezed into half the time.
             if (t == 0 || t == 1) return t;
             const double p = 0.45, s = p / (2 * PI) * std::asin(1 / S), u = 2 * t - 1;
             if (u < 0) return -0.5 * S * std::pow(2, 10 * u) * std::sin((u - s) * 2 * PI / p);
             return 0.5 * S * std::pow(2, -10 * u) * std::sin((u - s) * 2 * PI / p) + 1;
         }},
        {Ease::InBack, [](double t) { return (S + 1) * t * t * t - S * t * t; }},
        {Ease::OutBack, [](double t) { return 1 + (S + 1) * std::pow(t - 1, 3) + S * std::pow(t - 1, 2); }},
        {Ease::InOutBack,
         [](double t) {
             const double c = S * 1.525;
             return t < 0.5 ? (std::pow(2 * t, 2) * ((c + 1) * 2 * t - c)) / 2
                            : (std::pow(2 * t - 2, 2) * ((c + 1) * (t * 2 - 2) + c) + 2) / 2;
         }},
        {Ease::InBounce, [](double t) { return 1 - OutBounce(1 - t); }},
        {Ease::OutBounce, [](double t) { return OutBounce(t); }},
        {Ease::InOutBounce,
         [](double t) { return t < 0.5 ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2; }},
    };
    return cases;
}

TEST(EaseTest, EveryEaseMatchesItsFormulaAtATableOfPoints) {
    const std::vector<double> points = {0, 0.1, 0.25, 0.4, 0.5, 0.6, 0.75, 0.9, 1};
    ASSERT_EQ(Cases().size(), 31u);  // every ease of the enumeration but Unset
    for (const Case& c : Cases())
        for (double t : points)
            EXPECT_NEAR(engine::EaseValue(c.ease, float(t)), c.formula(t), 2e-5)
                << engine::EaseName(c.ease) << " at " << t;
}

TEST(EaseTest, OvershootAndPeriodChangeTheirEases) {
    // Back with overshoot 0 is a cubic; an elastic amplitude below 1 counts as 1 (shift p/4).
    EXPECT_NEAR(engine::EaseValue(Ease::InBack, 0.5f, 0), 0.125, 1e-6);
    const double p = 0.5, t = 0.3;
    const double expected = std::pow(2, -10 * t) * std::sin((t - p / 4) * 2 * PI / p) + 1;
    EXPECT_NEAR(engine::EaseValue(Ease::OutElastic, float(t), 0.5f, float(p)), expected, 1e-5);
}

// Flashes run back and forth between the start and the end, once per flash: an even count ends
// at the start, an odd one at the end; each flash is eased in its own shape, and a period damps
// them (above 0 towards the end of the count, below 0 towards the start).
struct FlashCase {
    Ease ease;
    float flashes, period, t;
    double expected;
};

TEST(EaseTest, FlashesAtATableOfPoints) {
    const std::vector<FlashCase> cases = {
        {Ease::Flash, 2, 0, 0, 0},
        {Ease::Flash, 2, 0, 0.25f, 0.5},
        {Ease::Flash, 2, 0, 0.5f, 1},
        {Ease::Flash, 2, 0, 0.75f, 0.5},
        {Ease::Flash, 2, 0, 1, 0},
        {Ease::Flash, 3, 0, 1, 1},
        {Ease::Flash, 3, 0, 0.5f, 0.5},
        {Ease::InFlash, 2, 0, 0.25f, 0.25},
        {Ease::InFlash, 2, 0, 0.75f, 0.25},
        {Ease::OutFlash, 2, 0, 0.25f, 0.75},
        {Ease::OutFlash, 2, 0, 0.75f, 0.75},
        {Ease::InOutFlash, 2, 0, 0.125f, 0.125},
        {Ease::InOutFlash, 2, 0, 0.25f, 0.5},
        {Ease::InOutFlash, 2, 0, 0.375f, 0.875},
        // Damped: the first flash of two reaches half way with period 0.5, none with 1.
        {Ease::Flash, 2, 0.5f, 0.5f, 0.5},
        {Ease::Flash, 2, 1, 0.5f, 0},
        // Damped towards the start: the first of four flashes reaches a quarter of its way.
        {Ease::Flash, 4, -1, 0.125f, 0.25},
    };
    for (const FlashCase& c : cases)
        EXPECT_NEAR(engine::EaseValue(c.ease, c.t, c.flashes, c.period), c.expected, 1e-5)
            << engine::EaseName(c.ease) << " x" << c.flashes << " period " << c.period << " at " << c.t;
    // A count of 0 flashes counts as one, not a division by zero.
    EXPECT_NEAR(engine::EaseValue(Ease::Flash, 0.5f, 0, 0), 0.5, 1e-6);
}

TEST(EaseTest, NamesRoundTrip) {
    for (const Case& c : Cases()) EXPECT_EQ(engine::ParseEase(engine::EaseName(c.ease)), c.ease);
    EXPECT_EQ(static_cast<int>(Ease::OutQuad), 6);
    EXPECT_EQ(static_cast<int>(Ease::InOutBounce), 31);
    EXPECT_EQ(static_cast<int>(Ease::InOutFlash), 35);
    for (Ease e : {Ease::Flash, Ease::InFlash, Ease::OutFlash, Ease::InOutFlash})
        EXPECT_EQ(engine::ParseEase(engine::EaseName(e)), e);
    EXPECT_FALSE(engine::ParseEase("Wobbly"));
}

}  // namespace
