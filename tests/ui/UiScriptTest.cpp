// The interface components and world renderers as Lua scripts reach them.
#include <memory>

#include "binding/LuaEnv.h"
#include "engine/render/MeshRenderer.h"
#include "lua/ShellRegistration.h"
#include "tests/support/LuaEval.h"
#include "tests/ui/UiFixture.h"

namespace {

class UiScriptTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        env = std::make_unique<binding::LuaEnv>();
        RegisterShellClasses(*env);
    }
    void TearDown() override {
        env->Dispose();
        env.reset();
        UiFixture::TearDown();
    }
    void Run(const std::string& chunk) {
        std::string error;
        ASSERT_TRUE(env->DoString(chunk, "test", &error)) << error;
    }
    std::string Eval(const std::string& expression) { return testsupport::EvalLua(env.get(), expression); }

    std::unique_ptr<binding::LuaEnv> env;
};

TEST_F(UiScriptTest, ScriptsAnimateTheRenderersOwnMaterial) {
    auto shared = std::make_shared<engine::Material>("Shared");
    auto* go = engine::GameObject::Create("Fx");
    auto* renderer = go->AddComponent<engine::MeshRenderer>();
    renderer->SetSharedMaterial(shared);
    Run(R"(
        local r = native.Engine.GameObject.Find("Fx"):GetComponent("MeshRenderer")
        local m = r.material
        m.mainTextureOffset = {0.5, 0.25}
        m.renderQueue = 3000
        own = m
    )");
    EXPECT_EQ(Eval("own.name"), "Shared (Instance)");
    EXPECT_EQ(Eval("own.mainTextureOffset[1] .. ',' .. own.mainTextureOffset[2]"), "0.5,0.25");
    EXPECT_EQ(renderer->material()->renderQueue, 3000);
    EXPECT_EQ(shared->renderQueue, engine::Material::GEOMETRY_QUEUE);
    EXPECT_EQ(Eval("#native.Engine.GameObject.Find('Fx'):GetComponent('MeshRenderer').materials"), "1");
    // A bad value is a Lua error naming the member, not a crash.
    EXPECT_NE(Eval("pcall(function() own.mainTextureScale = {1} end)"), "true");
}

TEST_F(UiScriptTest, ComponentsAreAddedByName) {
    Run(R"(
        local go = native.Engine.GameObject.Create("Sheet")
        go:AddComponent("MeshFilter")
        go:AddComponent("MeshRenderer")
        sheet = go:AddComponent("AnimationUVTexture")
    )");
    EXPECT_EQ(Eval("sheet ~= nil"), "true");
}

}  // namespace
