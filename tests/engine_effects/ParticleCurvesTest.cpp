// Curve-valued particle properties (curves and two curves, gradients and their random forms),
// read from template fields and written back, and the shape's arc and radius thickness.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Value.h"
#include "engine/effects/EffectTypes.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/runtime/Engine.h"
#include "tests/support/LogCapture.h"

namespace {

using namespace engine;

// Reads particle systems from JSON fields and evaluates their curves and gradients directly,
// without stepping a frame. Evaluate takes a time and a random number, and the tests pass both
// themselves, which makes even the random modes give one known result. For the round trips a
// system is serialized into a map, a second one is read from it, and the two are compared by the
// values they yield. The shape test emits particles and measures where they start.
class ParticleCurvesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        RegisterEffectTypes();
    }
    void TearDown() override { Engine::Reset(); }
    static ParticleSystem* FromFields(const std::string& json) {
        Value fields;
        std::string error;
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(Value::ParseJson(json, fields, &error)) << error;
        auto* ps = GameObject::Create("Fx")->AddComponent<ParticleSystem>();
        // The system must not emit by itself, so that the particles present are only those a test
        // asks for with Emit.
        ps->playOnAwake = false;
        ps->Deserialize(fields);
        return ps;
    }
};

void ExpectColor(Color a, Color b, const std::string& what) {
    EXPECT_NEAR(a.r, b.r, 1e-5f) << what;
    EXPECT_NEAR(a.g, b.g, 1e-5f) << what;
    EXPECT_NEAR(a.b, b.b, 1e-5f) << what;
    EXPECT_NEAR(a.a, b.a, 1e-5f) << what;
}

TEST_F(ParticleCurvesTest, TemplateCurvesEvaluateInTheirModes) {
    // A plain number is read as a constant and a pair of numbers as two constants; the objects
    // hold one curve or a min and a max.
    ParticleSystem* ps = FromFields(R"({
        "startSize": {"curve": {"keys": [[0, 1], [1, 3]], "tangents": "linear"}, "multiplier": 2},
        "startSpeed": {"min": {"keys": [[0, 0], [1, 0]]}, "max": {"keys": [[0, 4], [1, 8]], "tangents": "linear"}},
        "startLifetime": [1, 3],
        "rateOverTime": 7,
        "sizeOverLifetime": {"curve": {"keys": [[0, 1], [1, 0]], "tangents": "linear"}}})");
    struct Case {
        const MinMaxCurve* curve;
        ParticleSystemCurveMode mode;
        float time, random, expected;
    };
    // The multiplier scales the curve's result: startSize at 0.5 is 2 on the curve and 4 after it.
    // For two curves the random number picks the place between them: startSpeed at 0.5 lies
    // between 0 and 6, and 0.25 of the way is 1.5.
    const std::vector<Case> cases = {
        {&ps->startSize, ParticleSystemCurveMode::Curve, 0, 0.3f, 2},
        {&ps->startSize, ParticleSystemCurveMode::Curve, 0.5f, 0.9f, 4},
        {&ps->startSize, ParticleSystemCurveMode::Curve, 1, 0, 6},
        {&ps->startSpeed, ParticleSystemCurveMode::TwoCurves, 0, 0.5f, 2},
        {&ps->startSpeed, ParticleSystemCurveMode::TwoCurves, 0.5f, 0.25f, 1.5f},
        {&ps->startSpeed, ParticleSystemCurveMode::TwoCurves, 1, 1, 8},
        {&ps->startLifetime, ParticleSystemCurveMode::TwoConstants, 0.7f, 0.5f, 2},
        {&ps->rateOverTime, ParticleSystemCurveMode::Constant, 0.2f, 0.1f, 7},
        {&ps->sizeOverLifetime, ParticleSystemCurveMode::Curve, 0.25f, 0, 0.75f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.curve->mode, c.mode);
        EXPECT_NEAR(c.curve->Evaluate(c.time, c.random), c.expected, 1e-5f) << int(c.mode) << " at " << c.time;
    }
    // The template has no separate switch for this; giving the curve turns the module on.
    EXPECT_TRUE(ps->sizeOverLifetimeEnabled);
    // A particle born at the start of the system's time takes the curve's value there.
    ps->Emit(1);
    // The curve gives 1 at time 0, doubled by the multiplier.
    EXPECT_NEAR(ps->particles()[0].startSize, 2, 1e-5f);
}

TEST_F(ParticleCurvesTest, TemplateColourOverLifetimeInEachGradientMode) {
    struct Case {
        const char* json;
        ParticleSystemGradientMode mode;
        float time, random;
        Color expected;
    };
    // The time and the random number differ in most cases, so a mode that used the wrong one would
    // show. Colour and alpha keys run separately: at 0.25 red is a quarter of its way to 0, while
    // alpha is halfway to its key at 0.5. RandomColor looks up the gradient at the random number,
    // 0.2, and ignores the time of 0.9.
    const std::vector<Case> cases = {
        {R"([{"time": 0, "color": [1, 0, 0, 1]}, {"time": 1, "color": [0, 0, 1, 0]}])",
         ParticleSystemGradientMode::Gradient,
         0.5f,
         0,
         {0.5f, 0, 0.5f, 0.5f}},
        {R"({"colorKeys": [{"time": 0, "color": [1, 1, 1]}, {"time": 1, "color": [0, 1, 0]}],
             "alphaKeys": [{"time": 0, "alpha": 1}, {"time": 0.5, "alpha": 0}]})",
         ParticleSystemGradientMode::Gradient,
         0.25f,
         0,
         {0.75f, 1, 0.75f, 0.5f}},
        {R"({"color": [0.2, 0.4, 0.6, 0.8]})", ParticleSystemGradientMode::Color, 0.9f, 0.3f, {0.2f, 0.4f, 0.6f, 0.8f}},
        {R"({"min": [0, 0, 0, 1], "max": [1, 1, 1, 1]})",
         ParticleSystemGradientMode::TwoColors,
         0.9f,
         0.25f,
         {0.25f, 0.25f, 0.25f, 1}},
        {R"({"min": [{"time": 0, "color": [0, 0, 0, 1]}], "max": [{"time": 0, "color": [1, 0, 0, 1]},
                                                                  {"time": 1, "color": [1, 1, 0, 1]}]})",
         ParticleSystemGradientMode::TwoGradients,
         1,
         0.5f,
         {0.5f, 0.5f, 0, 1}},
        {R"({"random": [{"time": 0, "color": [0, 0, 0, 0]}, {"time": 1, "color": [1, 1, 1, 1]}]})",
         ParticleSystemGradientMode::RandomColor,
         0.9f,
         0.2f,
         {0.2f, 0.2f, 0.2f, 0.2f}},
    };
    for (const Case& c : cases) {
        ParticleSystem* ps = FromFields(std::string(R"({"colorOverLifetime": )") + c.json + "}");
        EXPECT_TRUE(ps->colorOverLifetimeEnabled);
        EXPECT_EQ(ps->colorOverLifetime.mode, c.mode) << c.json;
        ExpectColor(ps->colorOverLifetime.Evaluate(c.time, c.random), c.expected, c.json);
        // Written back and read again, the same colour.
        Value fields = Value::MakeMap();
        ps->Serialize(fields);
        auto* again = GameObject::Create("Again")->AddComponent<ParticleSystem>();
        again->Deserialize(fields);
        // The mode is compared as well, since two modes can give the same colour at a single
        // point.
        EXPECT_EQ(again->colorOverLifetime.mode, c.mode) << fields.Get("colorOverLifetime").ToJson(false);
        ExpectColor(again->colorOverLifetime.Evaluate(c.time, c.random), c.expected, "again");
    }
}

TEST_F(ParticleCurvesTest, CurvesSurviveTheTemplateRoundTripAndBadOnesAreLogged) {
    // The speed curves name no tangents, unlike the size curve, so the round trip covers both ways
    // of writing one.
    ParticleSystem* ps = FromFields(R"({
        "startSize": {"curve": {"keys": [[0, 1], [1, 3]], "tangents": "linear"}, "multiplier": 2},
        "startSpeed": {"min": {"keys": [[0, 0]]}, "max": {"keys": [[0, 4], [1, 8]]}, "multiplier": 0.5}})");
    Value fields = Value::MakeMap();
    ps->Serialize(fields);
    auto* again = GameObject::Create("Again")->AddComponent<ParticleSystem>();
    again->Deserialize(fields);
    // 0.3 lies between the keys, where a lost tangent would change the value; at 0 and 1 the keys
    // alone decide it.
    for (float t : {0.0f, 0.3f, 1.0f}) {
        EXPECT_NEAR(again->startSize.Evaluate(t), ps->startSize.Evaluate(t), 1e-5f);
        EXPECT_NEAR(again->startSpeed.Evaluate(t, 0.7f), ps->startSpeed.Evaluate(t, 0.7f), 1e-5f);
    }
    // Starts after the good systems are read, so the count of errors below belongs to the bad
    // fields alone.
    testsupport::LogCapture log;
    // Three different mistakes: keys that are no list, a word in place of a number, and a curve
    // paired with a plain number. Each logs one error and leaves its property at the constant it
    // had before, 1 for the size and 5 for speed and lifetime.
    ParticleSystem* bad = FromFields(R"({"startSize": {"curve": {"keys": 3}}, "startSpeed": "fast",
                                         "startLifetime": {"min": {"keys": [[0, 1]]}, "max": 2}})");
    EXPECT_EQ(bad->startSize.mode, ParticleSystemCurveMode::Constant);
    EXPECT_FLOAT_EQ(bad->startSize.constant(), 1);
    EXPECT_FLOAT_EQ(bad->startSpeed.constant(), 5);
    EXPECT_FLOAT_EQ(bad->startLifetime.constant(), 5);
    EXPECT_EQ(log.ErrorCount(), 3u);
    EXPECT_TRUE(log.HasError("'startSize'"));
}

TEST_F(ParticleCurvesTest, ShapeArcAndRadiusThicknessBoundWhereParticlesStart) {
    struct Case {
        ParticleSystemShapeType shape;
        float arc, thickness;
        float minRadius;  // of the start positions, in the emitting plane
        float maxAngle;   // degrees from +x, in the emitting plane
    };
    // The thickness is the share of the radius, counted inwards from the rim, in which particles
    // start. 0 leaves only the rim at 5, 1 fills the disc, and 0.2 gives a band from 5 * (1 - 0.2)
    // = 4 to 5.
    const std::vector<Case> cases = {
        {ParticleSystemShapeType::Circle, 90, 1, 0, 90},      {ParticleSystemShapeType::Circle, 360, 0, 5, 360},
        {ParticleSystemShapeType::Circle, 180, 0.2f, 4, 180}, {ParticleSystemShapeType::Cone, 45, 0, 5, 45},
        {ParticleSystemShapeType::Sphere, 360, 0, 5, 360},
    };
    for (const Case& c : cases) {
        ParticleSystem* ps = FromFields(R"({"shape": {"type": "Point"}})");
        ps->shapeType = c.shape;
        ps->shapeRadius = 5;
        ps->shapeArc = c.arc;
        ps->shapeRadiusThickness = c.thickness;
        // Many particles, so that some come close to the end of the arc. If the angles are spread
        // evenly, the chance that all 300 stay below nine tenths of it is 0.9 to the power 300,
        // practically nothing.
        ps->Emit(300);
        float widest = 0, nearest = 1e9f;
        for (const ParticleSystem::Particle& p : ps->particles()) {
            const bool cone = c.shape == ParticleSystemShapeType::Cone;
            // The cone's base lies in x and z, the circle in x and y, so the second axis depends
            // on the shape.
            const float x = p.position.x, y = cone ? p.position.z : p.position.y;
            const float r = c.shape == ParticleSystemShapeType::Sphere ? p.position.magnitude() : std::hypot(x, y);
            float angle = std::atan2(y, x) * 180 / std::numbers::pi_v<float>;
            // atan2 gives -180 to 180, and the lower half is moved up to 180 to 360. An angle just
            // below 0 stays as it is: a rounding error at +x would otherwise read as almost 360
            // and break the limit of a 90 degree arc.
            if (angle < -1e-3f) angle += 360;
            nearest = std::min(nearest, r);
            // A sphere's particles leave the plane, so an angle within it says nothing about the
            // arc; only their distance is checked.
            if (c.shape != ParticleSystemShapeType::Sphere) widest = std::max(widest, angle);
            EXPECT_LE(r, 5 + 1e-4f);
        }
        EXPECT_GE(nearest, c.minRadius - 1e-3f) << int(c.shape) << " arc " << c.arc;
        if (c.shape != ParticleSystemShapeType::Sphere) {
            EXPECT_LE(widest, c.maxAngle + 1e-2f) << int(c.shape) << " arc " << c.arc;
            EXPECT_GT(widest, c.maxAngle * 0.9f) << "the whole arc is used";
        }
    }
    // The template fields, clamped.
    ParticleSystem* ps = FromFields(R"({"shape": {"type": "Circle", "arc": 720, "radiusThickness": -1}})");
    EXPECT_FLOAT_EQ(ps->shapeArc, 360);
    EXPECT_FLOAT_EQ(ps->shapeRadiusThickness, 0);
}

}  // namespace
