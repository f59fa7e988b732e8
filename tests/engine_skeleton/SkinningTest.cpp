// A mesh bound to two bones with weights: world vertices are the weighted sums of the positions
// each bone gives them, and follow the bones as they move.
#include <gtest/gtest.h>

#include "engine/skeleton/Attachment.h"
#include "tests/engine_skeleton/SkeletonFixture.h"

namespace {

using namespace engine::spine;

// "arm" sits at (10, 0) on the root, turned 90 degrees. Vertices (bone count, then per bone:
// index, x, y, weight): v0 half on each bone; v1 on the arm alone; v2 a quarter on the root.
const char* SKELETON = R"({
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 10, "rotation": 90}],
  "slots": [{"name": "skin", "bone": "root", "attachment": "m"}],
  "skins": [{"name": "default", "attachments": {"skin": {"m": {"type": "mesh",
    "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2],
    "vertices": [2, 0, 10, 0, 0.5, 1, 0, 0, 0.5,
                 1, 1, 5, 0, 1,
                 2, 0, 0, 0, 0.25, 1, 4, 0, 0.75]}}}}],
  "animations": {"bend": {"bones": {"arm": {"rotate": [{"time": 0, "value": -90}]}}}}
})";

TEST(SkinningTest, TwoBoneWeightedMesh) {
    auto data = skeltest::Read(SKELETON);
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    skeleton.UpdateWorldTransform();
    const Slot& slot = *skeleton.FindSlot("skin");
    const auto* mesh = dynamic_cast<const MeshAttachment*>(slot.attachment());
    ASSERT_TRUE(mesh);
    ASSERT_TRUE(mesh->weighted());
    float world[6];
    mesh->ComputeWorldVertices(slot, world);
    // v0: (10, 0) from the root and the arm's origin (10, 0): (10, 0). v1: 5 along the arm's
    // turned x axis: (10, 5). v2: 0.25 (0, 0) + 0.75 (10, 4): (7.5, 3).
    const float expected[6] = {10, 0, 10, 5, 7.5f, 3};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(world[i], expected[i], 1e-4f) << i;

    // Unbent, the arm points along x: v1 at (15, 0), v2 at 0.75 (14, 0) = (10.5, 0).
    data->FindAnimation("bend")->Apply(skeleton, -1, 0, false, nullptr, 1, MixBlend::Setup, MixDirection::In);
    skeleton.UpdateWorldTransform();
    mesh->ComputeWorldVertices(slot, world);
    const float bent[6] = {10, 0, 15, 0, 10.5f, 0};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(world[i], bent[i], 1e-4f) << i;
}

}  // namespace
