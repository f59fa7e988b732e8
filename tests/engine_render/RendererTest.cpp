/*
 * Checks what renderers hand over for drawing: mesh, texture, tint, queue and materials.
 * Components are either added in code or built from JSON templates, whose asset paths are resolved
 * through the sprites that the fixture registers in UIAssets. One test covers the split between
 * shared materials and a renderer's own instances, one covers template fields and copies, and one
 * covers names that cannot be resolved.
 */
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UIAssets.h"
#include "tests/support/LogCapture.h"

namespace {

using namespace engine;

// Gives each test a reset engine and two sprites cut from one 200 x 100 texture. The asset table
// is cleared on both sides, so a sprite from one test cannot resolve a path in another.
class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        RegisterRenderTypes();
        UIAssets::Clear();
        UIAssets::RegisterSprite("Assets/Textures/sheet.png", Sprite::FromTexture(sheet));
        UIAssets::RegisterSprite("Assets/Textures/half.png", Sprite::Create(sheet, Rect(100, 0, 100, 100), {0, 0}, 50));
    }
    void TearDown() override {
        UIAssets::Clear();
        Engine::Reset();
    }

    // Initialised when the fixture is constructed, which is before SetUp uses it to make the
    // sprites.
    std::shared_ptr<Texture2D> sheet = std::make_shared<Texture2D>(200, 100);
};

TEST_F(RendererTest, OwnInstancesAreMadeOnceAndLeaveTheSharedMaterialAlone) {
    auto shared = std::make_shared<Material>("Shared");
    shared->SetMainTexture(sheet);
    auto* a = GameObject::Create("A")->AddComponent<MeshRenderer>();
    auto* b = GameObject::Create("B")->AddComponent<MeshRenderer>();
    a->SetSharedMaterials({shared, nullptr});
    b->SetSharedMaterial(shared);

    // The first call to material() makes the instance and puts it in the renderer's slot, which is
    // why sharedMaterial() returns the same pointer afterwards. Reading material() just to look at
    // a value would therefore already detach the renderer from the shared one.
    Material* own = a->material();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, shared.get());
    EXPECT_EQ(own->GetName(), "Shared (Instance)");
    EXPECT_EQ(own->mainTexture(), sheet);
    EXPECT_EQ(a->materials()[1], nullptr);  // an empty slot stays empty
    own->mainTextureOffset = Vector2(0.5f, 0.25f);
    own->renderQueue = 3000;

    EXPECT_EQ(a->material(), own);  // not copied again
    EXPECT_EQ(a->sharedMaterial(), own);
    EXPECT_EQ(a->RenderQueue(), 3000);
    EXPECT_EQ(shared->mainTextureOffset, Vector2(0, 0));
    // Renderer b still uses the shared material, so the changes made through a must not show here.
    EXPECT_EQ(b->sharedMaterial(), shared.get());
    EXPECT_EQ(b->RenderQueue(), Material::GEOMETRY_QUEUE);
}

TEST_F(RendererTest, TemplateFieldsBuildRenderersAndSurviveACopy) {
    auto prefab = ObjectTemplate::FromJson("fx.prefab", R"({"name": "Fx", "components": [
        {"type": "MeshFilter", "mesh": "Quad"},
        {"type": "MeshRenderer", "materials": [{"name": "Sheet", "mainTexture": "Assets/Textures/sheet.png",
            "mainTextureScale": [0.25, 0.5], "mainTextureOffset": [0.75, 0.5], "color": [1, 0, 0, 0.5],
            "renderQueue": 3100}]}],
      "children": [{"name": "Sprite", "components": [
        {"type": "SpriteRenderer", "sprite": "Assets/Textures/half.png", "color": [0, 1, 0, 1]}]}]})");
    ASSERT_NE(prefab, nullptr);
    GameObject* live = Object::Instantiate(*prefab);
    // Copies the live object and not the template, so the loop below checks both ways of making an
    // object against the same values.
    GameObject* copy = Object::Instantiate(*live);
    for (GameObject* go : {live, copy}) {
        SCOPED_TRACE(go->GetName());
        auto* mesh = go->GetComponent<MeshRenderer>();
        ASSERT_NE(mesh, nullptr);
        ASSERT_NE(mesh->RenderMesh(), nullptr);
        EXPECT_EQ(mesh->RenderMesh()->vertices.size(), 4u);
        Material* m = mesh->sharedMaterial();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetName(), "Sheet");
        // The path is registered as a sprite, and the material ends up with that sprite's texture,
        // the very same object and not a copy.
        EXPECT_EQ(m->mainTexture(), sheet);
        EXPECT_EQ(m->mainTextureScale, Vector2(0.25f, 0.5f));
        EXPECT_EQ(m->mainTextureOffset, Vector2(0.75f, 0.5f));
        EXPECT_EQ(m->color, Color(1, 0, 0, 0.5f));
        EXPECT_EQ(m->renderQueue, 3100);

        auto* sprite = go->FindChild("Sprite")->GetComponent<SpriteRenderer>();
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->RenderTexture(), sheet);
        EXPECT_EQ(sprite->RenderTint(), Color(0, 1, 0, 1));
        ASSERT_NE(sprite->RenderMesh(), nullptr);
        // The right half of the sheet, 50 pixels a unit, pivot at its lower-left corner.
        const Mesh* quad = sprite->RenderMesh();
        EXPECT_EQ(quad->vertices[0], Vector3(0, 0, 0));
        // The half is 100 x 100 pixels, and 100 / 50 makes 2 units each way. It starts at pixel
        // 100 of 200, so u runs from 0.5 to 1.
        EXPECT_EQ(quad->vertices[2], Vector3(2, 2, 0));
        EXPECT_EQ(quad->uv[0], Vector2(0.5f, 0));
        EXPECT_EQ(quad->uv[2], Vector2(1, 1));
        EXPECT_EQ(sprite->sharedMaterial()->GetName(), "Sprites-Default");
    }
    // The copy has an equal material of its own, so a change to one object's material does not
    // reach the other.
    EXPECT_NE(copy->GetComponent<MeshRenderer>()->sharedMaterial(),
              live->GetComponent<MeshRenderer>()->sharedMaterial());
}

TEST_F(RendererTest, UnknownNamesAreLoggedAndLeaveNothingToDraw) {
    testsupport::LogCapture log;
    auto prefab = ObjectTemplate::FromJson("bad.prefab", R"({"name": "Bad", "components": [
        {"type": "MeshFilter", "mesh": "Teapot"},
        {"type": "MeshRenderer", "materials": [{"mainTexture": "Assets/missing.png", "renderQueue": "high"}, 7]},
        {"type": "SpriteRenderer", "sprite": "Assets/missing.png"}]})");
    ASSERT_NE(prefab, nullptr);
    GameObject* go = Object::Instantiate(*prefab);
    EXPECT_TRUE(log.Contains("unknown mesh \"Teapot\""));
    EXPECT_TRUE(log.Contains("texture not found: Assets/missing.png"));
    EXPECT_TRUE(log.Contains("sprite not found: Assets/missing.png"));
    auto* mesh = go->GetComponent<MeshRenderer>();
    EXPECT_EQ(mesh->RenderMesh(), nullptr);
    // The second entry, 7, is no material description but still takes up a slot, so the positions
    // in the list are kept.
    ASSERT_EQ(mesh->sharedMaterials().size(), 2u);
    EXPECT_EQ(mesh->RenderTexture(), nullptr);
    // The queue was given as text, so the default stays in force.
    EXPECT_EQ(mesh->RenderQueue(), Material::GEOMETRY_QUEUE);
    // The name is kept although no texture was found for it, so it can still be read back.
    EXPECT_EQ(mesh->sharedMaterial()->mainTextureName(), "Assets/missing.png");
    EXPECT_EQ(go->GetComponent<SpriteRenderer>()->RenderMesh(), nullptr);
}

}  // namespace
