// A quad skinned to two bones: vertices follow their bones by weight, and the world pass paints
// the bent shape. A 40 x 40 screen, one world unit one pixel, world (0, 0) at pixel (20, 20).
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Framebuffer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/WorldRenderPass.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Screen.h"

namespace {

using namespace engine;

class SkinnedMeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        RegisterRenderTypes();
        Screen::SetResolution(40, 40, true);
        auto* camera = GameObject::Create("Camera")->AddComponent<Camera>();
        camera->orthographic = true;
        camera->orthographicSize = 20;
        camera->nearClipPlane = 0.3f;
        camera_ = camera;
        root_ = GameObject::Create("Body");
        root_->transform()->SetLocalPosition({0, 0, 10});
        lower_ = GameObject::Create("Lower", root_)->transform();
        lower_->SetLocalPosition({0, -10, 0});
        upper_ = GameObject::Create("Upper", root_)->transform();
        upper_->SetLocalPosition({0, 10, 0});
        skin_ = root_->AddComponent<SkinnedMeshRenderer>();
        auto mesh = std::make_shared<Mesh>("Strip");
        // Three rows of two: the bottom on the lower bone, the top on the upper, the middle on both.
        mesh->vertices = {{-5, -10, 0}, {5, -10, 0}, {-5, 0, 0}, {5, 0, 0}, {-5, 10, 0}, {5, 10, 0}};
        mesh->uv = {{0, 0}, {1, 0}, {0, 0.5f}, {1, 0.5f}, {0, 1}, {1, 1}};
        mesh->triangles = {0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4};
        BoneWeight low, mid, high;
        low.weight0 = 1;
        mid.boneIndex1 = 1;
        mid.weight0 = mid.weight1 = 0.5f;
        high.boneIndex0 = 1;
        high.weight0 = 1;
        mesh->boneWeights = {low, low, mid, mid, high, high};
        // Bound where the bones are now: bindpose = bone's world-to-local times the mesh's placement.
        for (Transform* bone : {lower_, upper_})
            mesh->bindposes.push_back(bone->worldToLocalMatrix() * root_->transform()->localToWorldMatrix());
        skin_->sharedMesh = mesh;
        skin_->bones = {Ref<Transform>(lower_), Ref<Transform>(upper_)};
    }
    void TearDown() override { Engine::Reset(); }
    Framebuffer& Paint() {
        target_.Clear(Color32(0, 0, 0));
        WorldRenderPass::Draw(*camera_, target_);
        return target_;
    }
    // The painted columns of a row, as [first, last] (-1 when empty).
    std::pair<int, int> Span(int y) const {
        int first = -1, last = -1;
        for (int x = 0; x < target_.width(); ++x)
            if (target_.GetPixel(x, y).r > 0) {
                if (first < 0) first = x;
                last = x;
            }
        return {first, last};
    }

    Camera* camera_ = nullptr;
    GameObject* root_ = nullptr;
    Transform* lower_ = nullptr;
    Transform* upper_ = nullptr;
    SkinnedMeshRenderer* skin_ = nullptr;
    Framebuffer target_{40, 40};
};

TEST_F(SkinnedMeshTest, VerticesFollowTheirBonesByWeight) {
    auto near = [](Vector3 a, Vector3 b) { return std::abs(a.x - b.x) < 1e-4f && std::abs(a.y - b.y) < 1e-4f; };
    std::vector<Vector3> rest = skin_->SkinnedVertices();
    for (std::size_t i = 0; i < rest.size(); ++i) EXPECT_TRUE(near(rest[i], skin_->sharedMesh->vertices[i])) << i;
    upper_->SetLocalPosition({6, 10, 0});  // the top slides right; the middle half as far
    std::vector<Vector3> bent = skin_->SkinnedVertices();
    EXPECT_TRUE(near(bent[0], {-5, -10, 0}));
    EXPECT_TRUE(near(bent[2], {-2, 0, 0}));
    EXPECT_TRUE(near(bent[5], {11, 10, 0}));
    upper_->SetLocalEulerAngles({0, 0, 90});  // turning the upper bone turns the top row about it
    bent = skin_->SkinnedVertices();
    EXPECT_TRUE(near(bent[4], {6, 5, 0})) << bent[4].x << "," << bent[4].y;
    EXPECT_TRUE(near(bent[5], {6, 15, 0})) << bent[5].x << "," << bent[5].y;
}

TEST_F(SkinnedMeshTest, ThePassPaintsTheBentQuad) {
    Paint();
    EXPECT_EQ(Span(35), std::make_pair(-1, -1));  // world y 15 is above it: rows 10..29 hold it
    EXPECT_EQ(Span(29), std::make_pair(15, 24));
    upper_->SetLocalPosition({6, 10, 0});
    Paint();
    EXPECT_EQ(Span(10), std::make_pair(15, 24));  // the bottom stays
    EXPECT_EQ(Span(29), std::make_pair(21, 30));  // the top row moved 6 to the right
    // A destroyed bone leaves its vertices where the renderer holds them.
    Object::DestroyImmediate(upper_->gameObject());
    Paint();
    EXPECT_EQ(Span(29), std::make_pair(15, 24));
}

}  // namespace
