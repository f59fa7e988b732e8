// Paths through waypoints (straight and Catmull-Rom, at an even speed), jumps and blendable moves
// over stepped frames.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenPath.h"
#include "engine/tween/TweenShortcuts.h"
#include "tests/engine_tween/TweenFixture.h"

namespace {

using engine::GameObject;
using engine::PathType;
using engine::TweenPath;
using engine::TweenShortcuts;
using engine::Vector3;
using tweentest::TweenTest;

void ExpectNear(Vector3 a, Vector3 b, float tolerance, const char* what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

TEST(TweenPathTest, LinearPathPointsByDistance) {
    // Segments of 4 and 2: a third of the way is a third of the length, not of the segments.
    const TweenPath path({0, 0, 0}, {{4, 0, 0}, {4, 2, 0}}, PathType::Linear);
    EXPECT_FLOAT_EQ(path.length(), 6);
    const struct {
        float fraction;
        Vector3 point;
    } cases[] = {{0, {0, 0, 0}},        {0.25f, {1.5f, 0, 0}}, {0.5f, {3, 0, 0}}, {4 / 6.0f, {4, 0, 0}},
                 {5 / 6.0f, {4, 1, 0}}, {1, {4, 2, 0}},        {1.5f, {4, 5, 0}}, {-0.5f, {-3, 0, 0}}};
    for (const auto& c : cases) ExpectNear(path.PointAt(c.fraction), c.point, 1e-5f, "linear");
}

TEST(TweenPathTest, CatmullRomPassesThroughEveryWaypointAtAnEvenSpeed) {
    const std::vector<Vector3> waypoints = {{2, 2, 0}, {4, 0, 0}, {6, 2, 0}};
    const TweenPath path({0, 0, 0}, waypoints, PathType::CatmullRom, 20);
    ExpectNear(path.PointAt(0), {0, 0, 0}, 1e-5f, "start");
    ExpectNear(path.PointAt(1), {6, 2, 0}, 1e-5f, "end");
    for (const Vector3& w : waypoints) {
        float nearest = 1e9f;
        for (int i = 0; i <= 2000; ++i) nearest = std::min(nearest, Vector3::Distance(path.PointAt(i / 2000.0f), w));
        EXPECT_LT(nearest, 5e-3f) << w.x;
    }
    // Two mirrored segments: the middle waypoint lies half way along.
    const TweenPath arch({0, 0, 0}, {{2, 2, 0}, {4, 0, 0}}, PathType::CatmullRom);
    ExpectNear(arch.PointAt(0.5f), {2, 2, 0}, 1e-4f, "arch top");
    // The curve leaves the straight chords (it is smooth through the corner) ...
    const Vector3 mid = path.PointAt(1 / 6.0f);
    EXPECT_GT(std::abs(mid.x - mid.y), 0.05f);
    // ... and equal steps of the fraction are equal steps along it.
    float previous = -1;
    for (int i = 0; i < 12; ++i) {
        const float step = Vector3::Distance(path.PointAt(i / 12.0f), path.PointAt((i + 1) / 12.0f));
        if (previous >= 0) {
            EXPECT_NEAR(step, previous, 0.05f * path.length() / 12) << i;
        }
        previous = step;
    }
    // A straight line of waypoints stays straight.
    const TweenPath line({0, 0, 0}, {{1, 0, 0}, {3, 0, 0}}, PathType::CatmullRom);
    ExpectNear(line.PointAt(0.5f), {1.5f, 0, 0}, 1e-3f, "straight");
}

TEST_F(TweenTest, PathTweensFollowTheirWaypointsFromTheCurrentPosition) {
    GameObject* parent = GameObject::Create("Parent");
    parent->transform()->SetLocalPosition({10, 0, 0});
    engine::Transform* world = GameObject::Create("World")->transform();
    engine::Transform* local = GameObject::Create("Local", parent)->transform();
    TweenShortcuts::DOPath(world, {{4, 0, 0}, {4, 2, 0}}, 1)->SetEase(engine::Ease::Linear);
    TweenShortcuts::DOLocalPath(local, {{0, 3, 0}}, 1)->SetEase(engine::Ease::Linear);
    Frames(4);
    ExpectNear(world->position(), {3, 0, 0}, 1e-4f, "half way");
    ExpectNear(local->localPosition(), {0, 1.5f, 0}, 1e-4f, "local half way");
    Frames(4);
    ExpectNear(world->position(), {4, 2, 0}, 1e-4f, "end");
    ExpectNear(local->position(), {10, 3, 0}, 1e-4f, "local end");
    EXPECT_EQ(TweenShortcuts::DOPath(nullptr, {{1, 0, 0}}, 1), nullptr);
    // No waypoints: the object stays where it is.
    TweenShortcuts::DOPath(world, {}, 1);
    Frames(9);
    ExpectNear(world->position(), {4, 2, 0}, 1e-5f, "no waypoints");
}

TEST_F(TweenTest, JumpHopsAlongYAndLandsOnTheEnd) {
    engine::Transform* t = GameObject::Create("Frog")->transform();
    TweenShortcuts::DOJump(t, {4, 0, 0}, 2, 2, 1)->SetEase(engine::Ease::Linear);
    // Two hops of height 2 in one second: heights at each eighth.
    const float heights[] = {1.5f, 2, 1.5f, 0, 1.5f, 2, 1.5f, 0};
    for (int i = 0; i < 8; ++i) {
        Frames(1);
        ExpectNear(t->position(), {0.5f * float(i + 1), heights[i], 0}, 1e-4f, "hop");
    }
    EXPECT_FALSE(engine::TweenManager::IsTweening(t));
    engine::Transform* child = GameObject::Create("Child", t->gameObject())->transform();
    TweenShortcuts::DOLocalJump(child, {0, 1, 0}, 1, 0, 1)->SetEase(engine::Ease::Linear);  // 0 jumps: one
    Frames(4);
    ExpectNear(child->localPosition(), {0, 1.5f, 0}, 1e-4f, "one hop, half way up to 1");
}

TEST_F(TweenTest, BlendableMovesAddUp) {
    engine::Transform* t = GameObject::Create("Box")->transform();
    TweenShortcuts::DOBlendableMoveBy(t, {4, 0, 0}, 1)->SetEase(engine::Ease::Linear);
    TweenShortcuts::DOBlendableMoveBy(t, {0, 4, 0}, 1)->SetEase(engine::Ease::Linear);
    TweenShortcuts::DOBlendableMoveBy(t, {2, 0, 0}, 0.5f)->SetEase(engine::Ease::Linear);
    Frames(4);
    ExpectNear(t->position(), {4, 2, 0}, 1e-4f, "half way");
    // A direct change of the position is kept too.
    t->SetPosition(t->position() + Vector3(0, 0, 10));
    Frames(4);
    ExpectNear(t->position(), {6, 4, 10}, 1e-4f, "end");
    engine::Transform* child = GameObject::Create("Child", t->gameObject())->transform();
    TweenShortcuts::DOBlendableLocalMoveBy(child, {1, 1, 1}, 1, true)->SetEase(engine::Ease::Linear);
    Frames(3);
    ExpectNear(child->localPosition(), {0, 0, 0}, 1e-5f, "snapped below half");
    Frames(5);
    ExpectNear(child->localPosition(), {1, 1, 1}, 1e-5f, "snapped end");
}

}  // namespace
