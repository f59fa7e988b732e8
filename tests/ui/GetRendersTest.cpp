/*
 * Puts a mesh renderer on a root and a sprite renderer on its inactive child, adds the component
 * to the root and steps one frame. The log must then name both renderers, and each renderer's own
 * material must have moved to queue 8000. The shared material, and a renderer outside the tree
 * that still uses it, must keep the geometry queue.
 */
#include "ui/GetRenders.h"

#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UiFixture.h"

namespace {

using engine::Material;

class GetRendersTest : public UiFixture {};

TEST_F(GetRendersTest, ListsEveryRendererInTheTreeAndLiftsItsOwnMaterial) {
    auto shared = std::make_shared<Material>("Shared");
    auto* root = engine::GameObject::Create("Effect");
    root->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(shared);
    auto* hidden = engine::GameObject::Create("Glow", root);
    auto* sprite = hidden->AddComponent<engine::SpriteRenderer>();
    // Deactivated before the component is added, so the listing can only be complete if the search
    // takes in inactive children.
    hidden->SetActive(false);
    auto* outside = engine::GameObject::Create("Other")->AddComponent<engine::MeshRenderer>();
    outside->SetSharedMaterial(shared);

    testsupport::LogCapture log;
    root->AddComponent<GetRenders>();
    engine::Engine::Step(1.0 / 60);

    EXPECT_TRUE(log.Contains("Effect Effect MeshRenderer\nGlow Glow SpriteRenderer\n"));
    EXPECT_EQ(root->GetComponent<engine::MeshRenderer>()->material()->renderQueue, 8000);
    EXPECT_EQ(sprite->material()->renderQueue, 8000);
    EXPECT_EQ(shared->renderQueue, Material::GEOMETRY_QUEUE);
    EXPECT_EQ(outside->sharedMaterial()->renderQueue, Material::GEOMETRY_QUEUE);

    // Once only: nothing is listed on later frames.
    log.Clear();
    StepFrames(3, 1.0 / 60);
    EXPECT_FALSE(log.Contains("MeshRenderer"));
}

}  // namespace
