// Effects drawn by the world pass through an orthographic camera: a 64 x 64 screen where one
// world unit is one pixel and world (0, 0) is pixel (32, 32).
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/effects/EffectTypes.h"
#include "engine/effects/LineRenderer.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Framebuffer.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/WorldRenderPass.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Screen.h"
#include "tests/engine_ui/ExpectedImage.h"

namespace {

using namespace engine;

// Builds small scenes in code, then either steps the engine by fixed slices of time and checks the
// particles, or draws once and checks pixels. SetUp resets the engine before it registers the
// effect types and creates the camera that Paint draws through. The camera is an object of the
// engine, so a test that resets the engine midway has to do without Paint afterwards. Painting
// advances no time, so what is drawn is the state left by the last stepped frame.
class EffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        RegisterEffectTypes();
        Screen::SetResolution(64, 64, true);
        camera = GameObject::Create("Camera")->AddComponent<Camera>();
        camera->orthographic = true;
        // Half the height of the view: 32 units up and 32 down cover the 64 rows.
        camera->orthographicSize = 32;
        camera->nearClipPlane = 0.3f;
    }
    void TearDown() override { Engine::Reset(); }
    // An eighth of a second is exact in binary, so the summed time meets 0.5 s and 0.75 s without
    // rounding and bursts fall in the expected frames.
    static void Frames(int n, double dt = 0.125) {
        for (int i = 0; i < n; ++i) Engine::Step(dt);
    }
    // A system at z 10 that plays when it starts, with the same numbers every run.
    static ParticleSystem* System(const char* name = "Fx") {
        auto* go = GameObject::Create(name);
        go->transform()->SetLocalPosition({0, 0, 10});
        auto* ps = go->AddComponent<ParticleSystem>();
        // Without a fixed seed, neither the comparison of two systems nor the expected image could
        // hold from run to run.
        ps->useAutoRandomSeed = false;
        ps->randomSeed = 1234;
        return ps;
    }
    Framebuffer& Paint() {
        Framebuffer& screen = Framebuffer::ScreenBuffer();
        // The screen buffer is shared, so without this the pixels of an earlier Paint would remain
        // under the new ones.
        screen.Clear(Color32(0, 0, 0));
        WorldRenderPass::Draw(*camera, screen);
        return screen;
    }
    Camera* camera = nullptr;
};

TEST_F(EffectsTest, EmissionRateBurstsAndLifetimeOverSteppedFrames) {
    ParticleSystem* ps = System();
    ps->rateOverTime = MinMaxCurve(8.0f);  // one particle per frame of 1/8 s
    ps->startLifetime = MinMaxCurve(1.0f);
    ps->bursts = {{0.5f, 5, 2, 0.25f}};  // five at 0.5 s and five at 0.75 s
    ps->duration = 2;
    // A looping system would start over after its 2 s, and the count would not run down to 0.
    ps->looping = false;
    std::vector<int> counts;
    for (int i = 0; i < 24; ++i) {
        Frames(1);
        counts.push_back(ps->particleCount());
    }
    // Frames 1..8 add one each; the bursts add five at 0.5 s and 0.75 s; a particle goes one
    // second after it came; emission ends at 2 s and the last ones go a second later.
    const std::vector<int> expected = {1, 2, 3, 9, 10, 16, 17, 18, 18, 18, 18, 13, 13, 8, 8, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    // Frame 4 goes from 3 to 9: one particle by rate and five by the burst. Frame 12 goes from 18
    // to 13, as the six born in frame 4 go and one new one comes.
    EXPECT_EQ(counts, expected);
    EXPECT_TRUE(ps->isStopped());
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(EffectsTest, ControlsAndMaxParticles) {
    ParticleSystem* ps = System();
    ps->playOnAwake = false;
    // With no rate the count changes only through Emit and Clear.
    ps->rateOverTime = MinMaxCurve(0.0f);
    ps->maxParticles = 12;
    Frames(1);
    EXPECT_FALSE(ps->isPlaying());
    // Emit works although the system is not playing, and it stops at maxParticles: 12 of the 20
    // are made.
    ps->Emit(20);
    EXPECT_EQ(ps->particleCount(), 12);
    ps->Play();
    ps->Pause();
    const float age = ps->particles()[0].age;
    Frames(2);
    // Compared exactly, since a paused system must not add even a small amount to the age.
    EXPECT_EQ(ps->particles()[0].age, age);
    ps->Play();  // resumes
    Frames(1);
    EXPECT_FLOAT_EQ(ps->particles()[0].age, age + 0.125f);
    ps->Stop();  // stops emitting; the particles alive live on
    EXPECT_EQ(ps->particleCount(), 12);
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isStopped());
}

TEST_F(EffectsTest, FixedSeedRepeatsFrameForFrame) {
    ParticleSystem* a = System("A");
    ParticleSystem* b = System("B");
    for (ParticleSystem* ps : {a, b}) {
        ps->shapeType = ParticleSystemShapeType::Circle;
        // A random speed and a place in the circle make each particle draw random numbers. If both
        // systems drew from one common sequence, their particles would differ.
        ps->startSpeed = MinMaxCurve(1.0f, 6.0f);
        ps->gravityModifier = 0.5f;
    }
    Frames(10);
    ASSERT_EQ(a->particleCount(), b->particleCount());
    for (int i = 0; i < a->particleCount(); ++i) {
        // Exact equality is right here, as both systems do the same arithmetic on the same
        // numbers.
        EXPECT_EQ(a->particles()[i].position, b->particles()[i].position);
        EXPECT_EQ(a->particles()[i].velocity, b->particles()[i].velocity);
    }
}

TEST_F(EffectsTest, ShapesPlaceParticlesWhereTheySay) {
    struct Case {
        ParticleSystemShapeType shape;
        float maxX, maxY;  // bounds of the positions at birth
    };
    // The box reaches half its scale to each side, so 2 by 3 gives 1 and 1.5. The cone's base lies
    // flat in x and z, which leaves y at 0.
    for (const Case& c : std::vector<Case>{{ParticleSystemShapeType::Point, 0, 0},
                                           {ParticleSystemShapeType::Edge, 5, 0},
                                           {ParticleSystemShapeType::Circle, 5, 5},
                                           {ParticleSystemShapeType::Box, 1, 1.5f},
                                           {ParticleSystemShapeType::Cone, 5, 0}}) {
        Engine::Reset();
        RegisterEffectTypes();
        ParticleSystem* ps = System();
        ps->playOnAwake = false;
        ps->shapeType = c.shape;
        ps->shapeRadius = 5;
        ps->shapeScale = {2, 3, 1};
        // No frame is stepped after this, so the positions read below are those at birth.
        ps->Emit(200);
        for (const ParticleSystem::Particle& p : ps->particles()) {
            EXPECT_LE(std::abs(p.position.x), c.maxX + 1e-4f) << int(c.shape);
            EXPECT_LE(std::abs(p.position.y), c.maxY + 1e-4f) << int(c.shape);
            // A circle sends its particles outwards, also downwards; the other shapes here send
            // theirs up.
            if (c.shape != ParticleSystemShapeType::Circle) {
                EXPECT_GT(p.velocity.y, 0) << int(c.shape);
            }
        }
    }
}

TEST_F(EffectsTest, BurstWithAFixedSeedPaintsItsExpectedImage) {
    ParticleSystem* ps = System();
    ps->rateOverTime = MinMaxCurve(0.0f);
    ps->bursts = {{0, 24, 1, 0.01f}};
    ps->shapeType = ParticleSystemShapeType::Circle;
    ps->shapeRadius = 8;
    ps->startSpeed = MinMaxCurve(10.0f, 20.0f);
    ps->startSize = MinMaxCurve(2.0f, 5.0f);
    ps->startLifetime = MinMaxCurve(2.0f);
    ps->startColor = Color(1, 0.8f, 0.2f, 1);
    ps->colorOverLifetimeEnabled = true;
    // At 0.5 s of a 2 s life a quarter of the gradient has passed, which gives (1, 0.8, 0.8, 0.75)
    // as the factor on the start colour. The rotation has reached 45 degrees by then.
    ps->colorOverLifetime = Gradient(Color(1, 1, 1, 1), Color(1, 0.2f, 0.2f, 0));
    ps->rotationOverLifetimeEnabled = true;
    ps->rotationOverLifetime = MinMaxCurve(90.0f);
    Frames(5);  // emitted in the first frame, 0.5 s old
    EXPECT_EQ(ps->particleCount(), 24);
    Paint();
    EXPECT_TRUE(uitest::MatchesExpectedImage("particle_burst"));
}

TEST_F(EffectsTest, LineRendererPaintsItsWidthAndColours) {
    auto* go = GameObject::Create("Line");
    go->transform()->SetLocalPosition({0, 0, 10});
    auto* line = go->AddComponent<LineRenderer>();
    // The points are relative to the object, whose z of 10 puts the line in front of the camera.
    line->useWorldSpace = false;
    line->SetPositions({{-20, 0, 0}, {20, 0, 0}});
    line->startWidth = 4;
    line->endWidth = 4;
    line->startColor = Color(1, 0, 0, 1);
    line->endColor = Color(0, 0, 1, 1);
    Framebuffer& fb = Paint();
    // Rows 30..33 (world y -2..2) hold the line; x 12..51 (world -20..20).
    for (int y : {30, 33}) {
        // Pixel 13 is the second of the line's 40, so a little blue is already mixed in; the
        // bounds of 240 and 15 leave room for that.
        EXPECT_GT(fb.GetPixel(13, y).r, 240) << y;
        EXPECT_LT(fb.GetPixel(13, y).b, 15) << y;
        EXPECT_GT(fb.GetPixel(50, y).b, 240) << y;
        EXPECT_LT(fb.GetPixel(50, y).r, 15) << y;
        // The centre of pixel 32 is 20.5 of 40 units along, so red is about 0.49 of 255, close to
        // 124.
        EXPECT_NEAR(fb.GetPixel(32, y).r, 125, 4) << y;  // halfway along: half of each
    }
    // The first rows outside the line; together with rows 30 and 33 they fix its width at exactly
    // four pixels.
    for (int y : {29, 34}) EXPECT_EQ(fb.GetPixel(32, y), Color32(0, 0, 0)) << y;
    EXPECT_EQ(fb.GetPixel(11, 31), Color32(0, 0, 0));
    EXPECT_EQ(fb.GetPixel(52, 31), Color32(0, 0, 0));
    // A loop of four points draws the square's four sides and leaves its middle empty.
    line->SetPositions({{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}});
    // Joins the last point to the first, which makes the left side checked below at x 21.
    line->loop = true;
    line->startWidth = line->endWidth = 2;
    line->endColor = line->startColor;
    Paint();
    EXPECT_GT(fb.GetPixel(32, 22).r, 240);  // bottom side
    EXPECT_GT(fb.GetPixel(21, 32).r, 240);  // the closing left side
    EXPECT_EQ(fb.GetPixel(32, 32), Color32(0, 0, 0));
}

TEST_F(EffectsTest, ShadersChooseHowPixelsGoOnWhatIsThere) {
    // A grey opaque quad below, a half-transparent red one over it through each shader.
    auto quad = [](const char* name, Vector3 at, Color color, std::shared_ptr<Shader> shader, int queue) {
        auto* go = GameObject::Create(name);
        go->transform()->SetLocalPosition(at);
        go->transform()->SetLocalScale({8, 8, 1});
        go->AddComponent<MeshFilter>()->sharedMesh = Mesh::Quad();
        auto m = std::make_shared<Material>(name);
        m->color = color;
        m->renderQueue = queue;
        m->shader = std::move(shader);
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
        return go;
    };
    // The lower queue number has the grey quad drawn first, so that the red one finds it in the
    // buffer and can blend with it.
    quad("Under", {0, 0, 10}, Color(0.4f, 0.4f, 0.4f, 1), nullptr, 2000);
    struct Case {
        const char* shader;
        Color32 expected;
    };
    // Blending takes half of red 255 and half of grey 102, about 179, and leaves 51 of the green.
    // The opaque shader ignores alpha. The additive one keeps all the grey and adds half the red:
    // 102 + 127.5, about 230.
    for (const Case& c : std::vector<Case>{{"Sprites/Default", Color32(179, 51, 51)},
                                           {"Unlit/Transparent", Color32(179, 51, 51)},
                                           {"Unlit/Texture", Color32(255, 0, 0)},
                                           {"Particles/Additive", Color32(230, 102, 102)}}) {
        auto shader = Shader::Find(c.shader);
        ASSERT_TRUE(shader) << c.shader;
        GameObject* over = quad("Over", {0, 0, 5}, Color(1, 0, 0, 0.5f), shader, 3000);
        const Color32 got = Paint().GetPixel(32, 32);
        EXPECT_NEAR(got.r, c.expected.r, 1) << c.shader;
        EXPECT_NEAR(got.g, c.expected.g, 1) << c.shader;
        // Removed at once, so that the next shader is drawn over the grey quad alone.
        Object::DestroyImmediate(over);
    }
    EXPECT_FALSE(Shader::Find("Custom/Unknown"));
}

}  // namespace
