/*
 * Checks how a camera turns screen pixels into world points and rays and back, how its fields pass
 * through a value map, and how the main camera is chosen. The fixture puts one camera object under
 * a rig object, and the tests change that camera and the two transforms. Expected positions are
 * worked out by hand from the 1280 by 720 resolution set in SetUp, so a change there changes the
 * numbers below.
 */
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Screen.h"

namespace {

using engine::Camera;
using engine::GameObject;
using engine::Rect;
using engine::Vector3;

// Neighbouring floats around 1280 lie about 1.2e-4 apart, so for a pixel coordinate that large
// this tolerance accepts an exact match alone.
void ExpectNear(Vector3 got, Vector3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
}

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::RegisterRenderTypes();
        engine::Screen::SetResolution(1280, 720, true);
        root = GameObject::Create("CameraRig");
        cameraObject = GameObject::Create("UICamera", root);
        camera = cameraObject->AddComponent<Camera>();
    }
    void TearDown() override { GameObject::DestroyImmediate(root); }

    GameObject* root = nullptr;
    GameObject* cameraObject = nullptr;
    Camera* camera = nullptr;
};

TEST_F(CameraTest, ScreenToWorldPoint) {
    struct Case {
        const char* name;
        bool orthographic;
        float size;  // orthographic size or field of view
        Rect rect;
        Vector3 rigPosition, cameraPosition, screen, world;
    };
    const float wide = 5.0f * 1280 / 720;  // half the width an orthographic size of 5 sees
    // Pixel (320, 540) is a quarter across and three quarters up, so it lies half of wide to the
    // left of the camera and 2.5 above it: y is -2 + 2.5 = 0.5. The z of screen is the distance
    // ahead, so 5 from a camera at -10 gives -5. With 90 degrees at depth 10, half the height is
    // 10 * tan(45) = 10.
    const Case cases[] = {
        {"lower-left corner", true, 5, {0, 0, 1, 1}, {}, {10, -2, -10}, {0, 0, 0}, {10 - wide, -7, -10}},
        {"centre", true, 5, {0, 0, 1, 1}, {}, {10, -2, -10}, {640, 360, 0}, {10, -2, -10}},
        {"upper-right, depth 10", true, 5, {0, 0, 1, 1}, {}, {10, -2, -10}, {1280, 720, 10}, {10 + wide, 3, 0}},
        {"quarter point", true, 5, {0, 0, 1, 1}, {}, {10, -2, -10}, {320, 540, 5}, {10 - wide / 2, 0.5f, -5}},
        {"size 2", true, 2, {0, 0, 1, 1}, {}, {}, {1280, 0, 0}, {2.0f * 1280 / 720, -2, 0}},
        {"right half viewport, centre", true, 5, {0.5f, 0, 0.5f, 1}, {}, {10, -2, -10}, {960, 360, 0}, {10, -2, -10}},
        {"right half viewport, its lower-left",
         true,
         5,
         {0.5f, 0, 0.5f, 1},
         {},
         {10, -2, -10},
         {640, 0, 0},
         {10 - 5.0f * 640 / 720, -7, -10}},
        {"under a moved parent", true, 5, {0, 0, 1, 1}, {100, 0, 0}, {0, 0, -10}, {640, 360, 0}, {100, 0, -10}},
        {"perspective 90 degrees", false, 90, {0, 0, 1, 1}, {}, {}, {1280, 720, 10}, {10.0f * 1280 / 720, 10, 10}},
        {"perspective at depth 0", false, 60, {0, 0, 1, 1}, {}, {1, 2, 3}, {0, 0, 0}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One camera serves the whole table, so a pass must set projection, size, rect and both
        // positions itself, or it would inherit them from the case before.
        camera->orthographic = c.orthographic;
        (c.orthographic ? camera->orthographicSize : camera->fieldOfView) = c.size;
        camera->rect = c.rect;
        root->transform()->SetLocalPosition(c.rigPosition);
        cameraObject->transform()->SetLocalPosition(c.cameraPosition);
        Vector3 world = camera->ScreenToWorldPoint(c.screen);
        ExpectNear(world, c.world);
        // At depth 0 a perspective camera maps every screen point to its eye: no way back.
        if (c.orthographic || c.screen.z != 0) ExpectNear(camera->WorldToScreenPoint(world), c.screen);
    }
}

TEST_F(CameraTest, RayMeetsOnlyPlanesInFront) {
    camera->orthographic = true;
    cameraObject->transform()->SetLocalPosition({0, 0, -10});
    Vector3 hit;
    engine::Ray ray = camera->ScreenPointToRay({1280, 360, 0});
    // From z -10 the camera looks along positive z, so the plane at 0 is 10 ahead and the one at
    // -20 is 10 behind.
    ASSERT_TRUE(ray.IntersectPlaneZ(0, hit));
    ExpectNear(hit, {5.0f * 1280 / 720, 0, 0});
    EXPECT_FALSE(ray.IntersectPlaneZ(-20, hit));

    camera->orthographic = false;
    camera->fieldOfView = 90;
    // The top centre pixel looks up by half of the 90 degrees, so the ray climbs 10 over the 10
    // units to the plane.
    ray = camera->ScreenPointToRay({640, 720, 0});
    ASSERT_TRUE(ray.IntersectPlaneZ(0, hit));
    ExpectNear(hit, {0, 10, 0});
    EXPECT_FALSE(ray.IntersectPlaneZ(-11, hit));
}

TEST_F(CameraTest, FieldsTravelAsValues) {
    camera->orthographic = true;
    camera->orthographicSize = 3.5f;
    camera->rect = Rect(0.25f, 0, 0.5f, 1);
    camera->depth = 2;
    engine::Value fields = engine::Value::MakeMap();
    camera->Serialize(fields);
    Camera copy;
    copy.Deserialize(fields);
    EXPECT_TRUE(copy.orthographic);
    EXPECT_FLOAT_EQ(copy.orthographicSize, 3.5f);
    EXPECT_EQ(copy.rect, Rect(0.25f, 0, 0.5f, 1));
    EXPECT_FLOAT_EQ(copy.depth, 2);
    // A short rect is ignored, other fields still read.
    engine::Value bad = engine::Value::MakeMap();
    engine::Value shortRect = engine::Value::MakeArray();
    shortRect.Push(1);
    bad.Set("rect", shortRect);
    bad.Set("fieldOfView", 30);
    // This reads into a camera that already holds values, so the skipped rect must keep its
    // earlier value and not fall back to a default.
    copy.Deserialize(bad);
    EXPECT_EQ(copy.rect, Rect(0.25f, 0, 0.5f, 1));
    EXPECT_FLOAT_EQ(copy.fieldOfView, 30);
}

TEST_F(CameraTest, MainIsTheDeepestEnabledCamera) {
    EXPECT_EQ(Camera::main(), camera);
    GameObject* other = GameObject::Create("Other", root);
    Camera* second = other->AddComponent<Camera>();
    second->depth = 5;
    EXPECT_EQ(Camera::main(), second);
    // A disabled component and an inactive object both drop out of the choice, and with no
    // candidate left the answer is null.
    second->SetEnabled(false);
    EXPECT_EQ(Camera::main(), camera);
    cameraObject->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace
