// Scripts add particle systems and lines, and make textures, sprites and text assets.
#include <gtest/gtest.h>

#include <string>

#include "binding/LuaEnv.h"
#include "engine/effects/EffectTypes.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/UiTypes.h"
#include "lua/ShellRegistration.h"
#include "tests/support/LuaEval.h"

namespace {

class EffectsScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::RegisterUiTypes();
        engine::RegisterEffectTypes();
        RegisterShellClasses(env);
    }
    void TearDown() override { engine::Engine::Reset(); }
    void Run(const std::string& chunk) {
        std::string error;
        EXPECT_TRUE(env.DoString(chunk, "test", &error)) << error;
    }
    std::string Eval(const std::string& e) { return testsupport::EvalLua(&env, e); }
    binding::LuaEnv env;
};

TEST_F(EffectsScriptTest, ScriptPlaysAParticleBurst) {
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
    for (int i = 0; i < 4; ++i) engine::Engine::Step(0.125);
    EXPECT_EQ(Eval("ps.particleCount"), "0");
    Run("ps:Emit(5)");
    EXPECT_EQ(Eval("ps.particleCount"), "5");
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
    EXPECT_EQ(Eval("copy.width .. 'x' .. copy.height"), "4x2");
    EXPECT_EQ(Eval("copy:GetPixel(1, 1).r"), "1.0");
    EXPECT_EQ(Eval("sprite.rect.width"), "2.0");
    EXPECT_EQ(Eval("same"), "true");
    EXPECT_EQ(Eval("line.positionCount"), "3");
    EXPECT_EQ(Eval("line:GetPosition(1).y"), "1.0");
    EXPECT_EQ(Eval("notes.text .. ' ' .. notes.name"), "hello Notes");
    EXPECT_EQ(Eval("copy:LoadImage('not a png')"), "false");
}

}  // namespace
