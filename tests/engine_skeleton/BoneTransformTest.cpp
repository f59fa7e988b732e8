// World transforms of a two-bone chain against poses worked out by hand: rotation, scale, shear,
// every inherit mode, and the skeleton's flips.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine_skeleton/SkeletonFixture.h"

namespace {

using namespace engine::spine;

struct Pose {
    const char* name;
    const char* root;   // the root bone's members
    const char* child;  // the child's (parent "root")
    bool flipX;
    float a, b, c, d, x, y;  // the child's world transform
};

// With root [ra rb; rc rd] at (rx, ry) and the child's local matrix L and position (x, y):
// position = R (x, y) + (rx, ry); matrix = (the part of R the inherit mode takes) L.
const Pose POSES[] = {
    // Rotation 90 turns the child's offset (5, 0) to (0, 5) from the root at (10, 0).
    {"rotation", R"("x": 10, "rotation": 90)", R"("x": 5)", false, 0, -1, 1, 0, 10, 5},
    // Rotations add: 30 + 60; the offset 2 along the root's 30 degrees.
    {"rotation chain", R"("rotation": 30)", R"("x": 2, "rotation": 60)", false, 0, -1, 1, 0, 1.7320508f, 1},
    // Non-uniform parent scale stretches the turned child: diag(2, 3) [0 -1; 1 0].
    {"scale", R"("scaleX": 2, "scaleY": 3)", R"("x": 1, "y": 1, "rotation": 90)", false, 0, -2, 3, 0, 2, 3},
    // Shear turns the y axis alone: 90 + 45 degrees.
    {"shear", "", R"("shearY": 45)", false, 1, -0.70710678f, 0, 0.70710678f, 0, 0},
    {"shear x", "", R"("shearX": 30)", false, 0.8660254f, 0, 0.5f, 1, 0, 0},
    // Only the position comes from the parent.
    {"onlyTranslation", R"("rotation": 90, "scaleX": 2, "scaleY": 2)", R"("x": 1, "inherit": "onlyTranslation")", false,
     1, 0, 0, 1, 0, 2},
    // The parent's axis lengths (2, 3) without its turn.
    {"noRotationOrReflection", R"("rotation": 90, "scaleX": 2, "scaleY": 3)",
     R"("x": 1, "inherit": "noRotationOrReflection")", false, 2, 0, 0, 3, 0, 2},
    // The parent's turn without its scale.
    {"noScale", R"("rotation": 90, "scaleX": 2, "scaleY": 3)", R"("x": 1, "inherit": "noScale")", false, 0, -1, 1, 0, 0,
     2},
    // A mirrored parent: noScale keeps the mirror, noScaleOrReflection turns it into 180 degrees.
    {"noScale mirrored", R"("scaleX": -2)", R"("inherit": "noScale")", false, -1, 0, 0, 1, 0, 0},
    {"noScaleOrReflection mirrored", R"("scaleX": -2)", R"("inherit": "noScaleOrReflection")", false, -1, 0, 0, -1, 0,
     0},
    // Flips mirror the finished pose, whatever the inherit mode.
    {"flipX", "", R"("x": 5, "y": 1)", true, -1, 0, 0, 1, -5, 1},
    {"flipX onlyTranslation", R"("rotation": 90)", R"("x": 5, "inherit": "onlyTranslation")", true, -1, 0, 0, 1, 0, 5},
};

class BoneTransformTest : public ::testing::TestWithParam<Pose> {};

TEST_P(BoneTransformTest, ChildWorldTransform) {
    const Pose& p = GetParam();
    const std::string root = *p.root ? std::string(", ") + p.root : "";
    const std::string child = *p.child ? std::string(", ") + p.child : "";
    auto data = skeltest::Read(R"({"bones": [{"name": "root")" + root + R"(}, {"name": "child", "parent": "root")" +
                               child + "}]}");
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    skeleton.SetFlipX(p.flipX);
    skeleton.UpdateWorldTransform();
    const Bone& b = *skeleton.FindBone("child");
    constexpr float E = 1e-5f;
    EXPECT_NEAR(b.a, p.a, E);
    EXPECT_NEAR(b.b, p.b, E);
    EXPECT_NEAR(b.c, p.c, E);
    EXPECT_NEAR(b.d, p.d, E);
    EXPECT_NEAR(b.worldX, p.x, E);
    EXPECT_NEAR(b.worldY, p.y, E);
}

INSTANTIATE_TEST_SUITE_P(Poses, BoneTransformTest, ::testing::ValuesIn(POSES), [](const auto& param) {
    std::string n = param.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST(BoneTest, SkeletonPositionAndLocalWorldConversions) {
    auto data = skeltest::Read(R"({"bones": [{"name": "root", "rotation": 90, "scaleX": 2}]})");
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    skeleton.x = 3, skeleton.y = 4;
    skeleton.UpdateWorldTransform();
    const Bone& b = *skeleton.rootBone();
    float wx, wy, lx, ly;
    b.LocalToWorld(1, 0, wx, wy);
    EXPECT_NEAR(wx, 3, 1e-5f);
    EXPECT_NEAR(wy, 6, 1e-5f);
    b.WorldToLocal(wx, wy, lx, ly);
    EXPECT_NEAR(lx, 1, 1e-5f);
    EXPECT_NEAR(ly, 0, 1e-5f);
    EXPECT_NEAR(b.WorldRotationX(), 90, 1e-4f);
    EXPECT_NEAR(b.WorldScaleX(), 2, 1e-5f);
}

}  // namespace
