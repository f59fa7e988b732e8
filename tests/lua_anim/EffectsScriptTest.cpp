// Scripts add particle systems and lines, and make textures, sprites and text assets.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "binding/LuaEnv.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/effects/EffectTypes.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Framebuffer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/WorldRenderPass.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Screen.h"
#include "engine/ui/UiTypes.h"
#include "lua/ShellRegistration.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LuaEval.h"

namespace {

// Lets scripts build effects, meshes and images, then checks them from two sides: through Lua
// expressions, and through the C++ objects or the pixels they paint. The two sides meet in the
// engine, where a test finds the script's object by name or draws the scene with a camera of its
// own. Scripts keep in globals what later chunks use. Frames are stepped by hand, and a test that
// needs no passing of time steps none.
class EffectsScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::RegisterUiTypes();
        engine::RegisterEffectTypes();
        RegisterShellClasses(env);
    }
    // The environment is a member and outlives this call, so script-held objects are still
    // referenced while the engine resets.
    void TearDown() override { engine::Engine::Reset(); }
    void Run(const std::string& chunk) {
        std::string error;
        EXPECT_TRUE(env.DoString(chunk, "test", &error)) << error;
    }
    std::string Eval(const std::string& e) { return testsupport::EvalLua(&env, e); }
    binding::LuaEnv env;
};

TEST_F(EffectsScriptTest, ScriptPlaysAParticleBurst) {
    // With the emission rate at 0 the burst is the sole source of particles, which makes the count
    // exact.
    Run(R"(
        ps = native.Engine.GameObject.Create("Sparks"):AddComponent("ParticleSystem")
        ps.useAutoRandomSeed = false
        ps.randomSeed = 3
        ps.emissionRate = 0
        ps.startLifetime = 0.5
        ps.loop = false
        ps:AddBurst(0, 12)
    )");
    engine::Engine::Step(0.125);
    EXPECT_EQ(Eval("ps.particleCount"), "12");
    EXPECT_EQ(Eval("ps.isPlaying"), "true");
    // Five frames make 0.625 s, longer than the 0.5 s lifetime of particles born at time 0, so all
    // twelve are gone.
    for (int i = 0; i < 4; ++i) engine::Engine::Step(0.125);
    EXPECT_EQ(Eval("ps.particleCount"), "0");
    // Emitting by hand works after the burst has died out, and the count is right without another
    // frame.
    Run("ps:Emit(5)");
    EXPECT_EQ(Eval("ps.particleCount"), "5");
}

TEST_F(EffectsScriptTest, ScriptSetsCurvesGradientsAndTheShapeThroughTheModules) {
    // Modules are held in a local in some lines and fetched afresh in others; both ways have to
    // write through to the same system. Plain numbers and gradients are assigned where a curve or
    // colour value is kept, so the assignments also test those conversions.
    Run(R"(
        local E = native.Engine
        ps = E.GameObject.Create("Sparks"):AddComponent("ParticleSystem")
        ps.playOnAwake = false
        local main = ps.main
        main.startSize = E.MinMaxCurve(2, E.AnimationCurve.Linear(0, 1, 1, 3))
        main.startSpeed = E.MinMaxCurve(1, 4)
        main.startLifetime = 3
        main.startRotation = math.pi / 2
        main.startColor = E.MinMaxGradient(E.Color(1, 0, 0, 1), E.Color(0, 0, 1, 1))
        ps.emission.rateOverTime = E.MinMaxCurve(10, E.AnimationCurve.Linear(0, 0, 1, 1), E.AnimationCurve.Linear(0, 1, 1, 1))
        local shape = ps.shape
        shape.shapeType = E.ParticleSystemShapeType.Circle
        shape.arc = 90
        shape.radiusThickness = 0
        local g = E.Gradient()
        g:SetKeys({E.GradientColorKey(E.Color(1, 1, 1, 1), 0), E.GradientColorKey(E.Color(0, 1, 0, 1), 1)},
                  {E.GradientAlphaKey(1, 0), E.GradientAlphaKey(0, 1)})
        local col = ps.colorOverLifetime
        col.enabled = true
        col.color = g
        ps.sizeOverLifetime.enabled = true
        ps.sizeOverLifetime.size = E.MinMaxCurve(1, E.AnimationCurve.Linear(0, 1, 1, 0))
        ps.rotationOverLifetime.z = math.pi
        ps.rotationOverLifetime.enabled = true
    )");
    // Reading the native fields checks the script's writes without relying on the Lua getters,
    // which are tested further down.
    auto* ps = engine::GameObject::Find("Sparks")->GetComponent<engine::ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    using Mode = engine::ParticleSystemCurveMode;
    EXPECT_EQ(ps->startSize.mode, Mode::Curve);
    // The curve runs from 1 to 3 and gives 2 at the middle; times the multiplier 2 that is 4.
    EXPECT_FLOAT_EQ(ps->startSize.Evaluate(0.5f), 4);
    EXPECT_EQ(ps->startSpeed.mode, Mode::TwoConstants);
    EXPECT_FLOAT_EQ(ps->startLifetime.constant(), 3);
    EXPECT_NEAR(ps->startRotation.constant(), 90, 1e-4);  // radians from scripts, degrees inside
    // Same conversion as above: pi radians per second are kept as 180 degrees.
    EXPECT_NEAR(ps->rotationOverLifetime.constant(), 180, 1e-4);
    EXPECT_EQ(ps->rateOverTime.mode, Mode::TwoCurves);
    // The first argument is the time, the second the blend between the two curves. At time 0 they
    // give 0 and 1, half way between is 0.5, and the multiplier 10 makes it 5.
    EXPECT_FLOAT_EQ(ps->rateOverTime.Evaluate(0, 0.5f), 5);
    EXPECT_FLOAT_EQ(ps->shapeArc, 90);
    EXPECT_EQ(ps->colorOverLifetime.mode, engine::ParticleSystemGradientMode::Gradient);
    // Colour and alpha keys blend separately: white to green takes red from 1 to 0, and alpha goes
    // from 1 to 0 too, so both are 0.5 at the middle.
    const engine::Color half = ps->colorOverLifetime.Evaluate(0.5f);
    EXPECT_FLOAT_EQ(half.r, 0.5f);
    EXPECT_FLOAT_EQ(half.a, 0.5f);
    // Read back through the modules and the values' own members.
    EXPECT_EQ(Eval("ps.main.startSize.mode == native.Engine.ParticleSystemCurveMode.Curve"), "true");
    // At the end the curve is 3, and the multiplier 2 makes it 6.
    EXPECT_EQ(Eval("ps.main.startSize:Evaluate(1)"), "6.0");
    EXPECT_EQ(Eval("ps.main.startSpeed.constantMin .. ',' .. ps.main.startSpeed.constantMax"), "1.0,4.0");
    EXPECT_EQ(Eval("ps.main.startLifetimeMultiplier"), "3.0");
    // Two colours without a gradient give the mode that reads as 2.
    EXPECT_EQ(Eval("ps.main.startColor.mode"), "2");
    EXPECT_EQ(Eval("ps.colorOverLifetime.color.gradient:Evaluate(1).a"), "0.0");
    EXPECT_EQ(Eval("#ps.colorOverLifetime.color.gradient.alphaKeys"), "2");
    EXPECT_EQ(Eval("ps.shape.radiusThickness"), "0.0");
    EXPECT_EQ(Eval("ps.sizeOverLifetime.enabled"), "true");
    // Emitted particles follow the shape: on the rim, within the quarter circle.
    Run("ps:Emit(50)");
    // No frame has passed since the emission, so the particles still stand where the shape put
    // them. Zero thickness leaves the rim alone, at radius 1, and an arc of 90 degrees keeps x and
    // y from going negative; the tolerance is for rounding at the two ends.
    for (const auto& p : ps->particles()) {
        EXPECT_NEAR(std::hypot(p.position.x, p.position.y), 1, 1e-4);
        EXPECT_GE(p.position.x, -1e-4);
        EXPECT_GE(p.position.y, -1e-4);
    }
    // A module of a destroyed system reads defaults and writes nothing.
    Run("local m = ps.main; native.Engine.Object.DestroyImmediate(ps.gameObject); m.duration = 9; d = m.duration");
    // The 9 written after the destruction does not come back. The C++ pointer `ps` is not to be
    // used from here on either.
    EXPECT_EQ(Eval("d"), "0.0");
}

// A script builds a quad skinned to two bones (bound where they stand), then moves the upper bone:
// the top row follows it, the middle half way. Painted on a 40 x 40 screen, one unit one pixel.
TEST_F(EffectsScriptTest, ScriptBuildsAndDrawsATwoBoneSkinnedQuad) {
    // The fixture leaves these types out; this is the one test here that draws.
    engine::RegisterRenderTypes();
    engine::Screen::SetResolution(40, 40, true);
    auto* camera = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
    camera->orthographic = true;
    // The orthographic size is half the height: 20 units up and 20 down fill 40 pixels, so world x
    // = 0 lies between columns 19 and 20.
    camera->orthographicSize = 20;
    camera->nearClipPlane = 0.3f;
    // Three rows of two vertices are tied to the lower bone, to both by halves, and to the upper
    // bone. A bind pose takes a point from the body's space to the bone's, so it has to be
    // computed before a bone moves. Bone and triangle indices count from 0, although the Lua
    // tables that hold them count from 1.
    Run(R"(
        local E = native.Engine
        body = E.GameObject.Create("Body")
        body.transform.localPosition = E.Vector3(0, 0, 10)
        lower = E.GameObject.Create("Lower").transform
        lower:SetParent(body.transform, false)
        lower.localPosition = E.Vector3(0, -10, 0)
        upper = E.GameObject.Create("Upper").transform
        upper:SetParent(body.transform, false)
        upper.localPosition = E.Vector3(0, 10, 0)
        local mesh = E.Mesh("Strip")
        mesh.vertices = {E.Vector3(-5, -10, 0), E.Vector3(5, -10, 0), E.Vector3(-5, 0, 0), E.Vector3(5, 0, 0),
                         E.Vector3(-5, 10, 0), E.Vector3(5, 10, 0)}
        mesh.uv = {E.Vector2(0, 0), E.Vector2(1, 0), E.Vector2(0, 0.5), E.Vector2(1, 0.5), E.Vector2(0, 1), E.Vector2(1, 1)}
        mesh.colors = {E.Color(1, 0, 0, 1), E.Color(1, 0, 0, 1), E.Color(1, 0, 0, 1), E.Color(1, 0, 0, 1),
                       E.Color(1, 0, 0, 1), E.Color(1, 0, 0, 1)}
        mesh.triangles = {0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4}
        local function weight(a, wa, b, wb)
            local w = E.BoneWeight()
            w.boneIndex0, w.weight0, w.boneIndex1, w.weight1 = a, wa, b or 0, wb or 0
            return w
        end
        local low, mid, high = weight(0, 1), weight(0, 0.5, 1, 0.5), weight(1, 1)
        mesh.boneWeights = {low, low, mid, mid, high, high}
        mesh.bindposes = {lower.worldToLocalMatrix:Multiply(body.transform.localToWorldMatrix),
                          upper.worldToLocalMatrix:Multiply(body.transform.localToWorldMatrix)}
        skin = body:AddComponent("SkinnedMeshRenderer")
        skin.sharedMesh = mesh
        skin.bones = {lower, upper}
        skin.rootBone = body.transform
        meshKept = mesh
    )");
    EXPECT_EQ(Eval("skin.vertexCount"), "6");
    EXPECT_EQ(Eval("skin.sharedMesh.name"), "Strip");
    EXPECT_EQ(Eval("#meshKept.boneWeights .. ',' .. #meshKept.bindposes"), "6,2");
    // Matrix members count from 0, so m13 is the second row's last column, the shift in y.
    EXPECT_EQ(Eval("meshKept.bindposes[2].m13"), "-10.0");  // the upper bone 10 above the body
    engine::Framebuffer target(40, 40);
    // Gives the first and last painted column of a row, or -1 and -1 for an empty one. Testing red
    // is enough, as the quad is red on black.
    auto span = [&target](int y) {
        int first = -1, last = -1;
        for (int x = 0; x < target.width(); ++x)
            if (target.GetPixel(x, y).r > 0) {
                if (first < 0) first = x;
                last = x;
            }
        return std::make_pair(first, last);
    };
    // Clearing first keeps the columns of an earlier picture out of the next span.
    auto paint = [&] {
        target.Clear(engine::Color32(0, 0, 0));
        engine::WorldRenderPass::Draw(*camera, target);
    };
    paint();
    // Rows count from the bottom: row 29 covers y from 9 to 10, just under the quad's top edge.
    // Its x from -5 to 5 falls on columns 15 to 24.
    EXPECT_EQ(span(29), std::make_pair(15, 24));
    Run("upper.localPosition = native.Engine.Vector3(6, 10, 0)");
    paint();
    EXPECT_EQ(span(10), std::make_pair(15, 24));  // the bottom stays
    // Row 29 has its centre at y = 9.5, where the shift is 3 + 3 * 0.95 = 5.85. The left edge is
    // then at 20.85, and the first pixel centre inside it is 21.5, in column 21.
    EXPECT_EQ(span(29), std::make_pair(21, 30));  // the top row moved 6 to the right
    EXPECT_EQ(span(20), std::make_pair(18, 27));  // the middle half as far
    // Triangles past the vertices are refused and logged; the mesh keeps its own.
    testsupport::LogCapture log;
    // The chunk itself succeeds: the setter logs the refusal instead of raising a Lua error, and
    // the 12 indices of the four old triangles stay.
    Run("meshKept.triangles = {0, 1, 99}");
    EXPECT_TRUE(log.HasError("out-of-bounds vertices"));
    EXPECT_EQ(Eval("#meshKept.triangles"), "12");
    // The JSON form and back.
    EXPECT_EQ(Eval("native.Engine.Mesh.FromJson(meshKept:ToJson()).vertexCount"), "6");
    std::string error;
    // Unlike the setter, reading JSON raises a Lua error: with no vertices given, indices 0 to 2
    // have nothing to point at.
    EXPECT_FALSE(env.DoString("native.Engine.Mesh.FromJson('{\"triangles\": [0, 1, 2]}')", "t", &error));
    EXPECT_NE(error.find("outside the vertices"), std::string::npos) << error;
}

TEST_F(EffectsScriptTest, ScriptMakesTexturesSpritesLinesAndTextAssets) {
    Run(R"(
        local E = native.Engine
        tex = E.Texture2D(4, 2)
        tex:SetPixel(1, 1, E.Color(1, 0, 0, 1))
        tex:Apply()
        local png = tex:EncodeToPNG()
        copy = E.Texture2D(1, 1)
        loaded = copy:LoadImage(png)
        sprite = E.Sprite.Create(copy, E.Rect(0, 0, 2, 2), E.Vector2(0, 0))
        local image = E.GameObject.Create("Icon"):AddComponent("Image")
        image.sprite = sprite
        same = image.sprite == sprite
        line = E.GameObject.Create("Line"):AddComponent("LineRenderer")
        line:SetPositions({E.Vector3(0, 0, 0), E.Vector3(1, 1, 0), E.Vector3(2, 0, 0)})
        notes = E.TextAsset.New("hello", "Notes")
    )");
    EXPECT_EQ(Eval("loaded"), "true");
    // Loading replaces the size as well as the pixels; the copy was made as 1 x 1.
    EXPECT_EQ(Eval("copy.width .. 'x' .. copy.height"), "4x2");
    EXPECT_EQ(Eval("copy:GetPixel(1, 1).r"), "1.0");
    EXPECT_EQ(Eval("sprite.rect.width"), "2.0");
    // The sprite read back from the image compares equal to the one assigned, so scripts can test
    // for identity.
    EXPECT_EQ(Eval("same"), "true");
    EXPECT_EQ(Eval("line.positionCount"), "3");
    // Positions are asked for by an index from 0, so 1 is the middle point.
    EXPECT_EQ(Eval("line:GetPosition(1).y"), "1.0");
    EXPECT_EQ(Eval("notes.text .. ' ' .. notes.name"), "hello Notes");
    // Bytes that are no image give false, not a Lua error.
    EXPECT_EQ(Eval("copy:LoadImage('not a png')"), "false");
}

}  // namespace
