// Each timeline type at its keys and between them: linear, stepped and Bézier curves (the Bézier
// against its parametric formula), colours, attachments, deform, draw order and events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/skeleton/Attachment.h"
#include "engine/skeleton/Curve.h"
#include "tests/engine_skeleton/SkeletonFixture.h"

namespace {

using namespace engine::spine;

// Bone "b" at setup (1, 2), rotation 10, scale (2, 1), shear (0, 0); slots "s" and "t" on it;
// "s" shows "box" (a region) or "tri" (a mesh), "t" is drawn after it.
const char* SKELETON = R"({
  "bones": [{"name": "root"}, {"name": "b", "parent": "root", "x": 1, "y": 2, "rotation": 10, "scaleX": 2}],
  "slots": [{"name": "s", "bone": "b", "attachment": "box", "color": "ff000080"}, {"name": "t", "bone": "b"}],
  "skins": [{"name": "default", "attachments": {"s": {
      "box": {"width": 2, "height": 2},
      "tri": {"type": "mesh", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2], "vertices": [0, 0, 4, 0, 0, 4]}}}}],
  "events": {"step": {"int": 7, "float": 0.5, "string": "left"}},
  "animations": {"all": {
    "bones": {"b": {
      "rotate": [{"time": 0, "value": 0}, {"time": 1, "value": 90, "curve": "stepped"}, {"time": 2, "value": 180, "curve": [0.25, 0.1, 0.25, 1]}, {"time": 3, "value": 270}],
      "translate": [{"time": 0, "x": 0, "y": 0}, {"time": 2, "x": 10, "y": -4}],
      "scale": [{"time": 0, "x": 1, "y": 1}, {"time": 2, "x": 3, "y": 0.5}],
      "shear": [{"time": 1, "x": 0, "y": 0}, {"time": 2, "x": 20, "y": 40}]}},
    "slots": {"s": {
      "color": [{"time": 0, "color": "ff000080"}, {"time": 2, "color": "00ff00ff"}],
      "attachment": [{"time": 0, "name": "box"}, {"time": 1, "name": "tri"}, {"time": 2.5, "name": ""}]}},
    "deform": {"default": {"s": {"tri": [{"time": 1, "vertices": [0, 0]}, {"time": 2, "offset": 2, "vertices": [2, 4]}]}}},
    "drawOrder": [{"time": 0.5, "offsets": [{"slot": "s", "offset": 1}]}, {"time": 1.5}],
    "events": [{"time": 0.5, "name": "step"}, {"time": 1.5, "name": "step", "int": 9, "string": "right"}]
  }}
})";

class TimelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = skeltest::Read(SKELETON);
        ASSERT_TRUE(data);
        skeleton = std::make_shared<Skeleton>(data);
        animation = data->FindAnimation("all");
        ASSERT_TRUE(animation);
    }
    // The animation alone at `time` over the setup pose.
    void PoseAt(float time, float lastTime = -1) {
        fired.clear();
        animation->Apply(*skeleton, lastTime, time, false, &fired, 1, MixBlend::Setup, MixDirection::In);
    }
    Bone& bone() { return *skeleton->FindBone("b"); }
    Slot& slot() { return *skeleton->FindSlot("s"); }

    std::shared_ptr<SkeletonData> data;
    std::shared_ptr<Skeleton> skeleton;
    Animation* animation = nullptr;
    EventSink fired;
};

TEST_F(TimelineTest, DurationIsTheLastKey) { EXPECT_FLOAT_EQ(animation->duration(), 3); }

TEST_F(TimelineTest, RotateLinearSteppedAndBezier) {
    // Keys are added to the setup rotation (10).
    struct Case {
        float time, rotation;
    } cases[] = {{0, 10}, {0.5f, 55}, {1, 100}, {1.5f, 100}, {1.999f, 100}, {2, 190}, {3, 280}, {4, 280}};
    for (const Case& c : cases) {
        PoseAt(c.time);
        EXPECT_NEAR(bone().rotation, c.rotation, 1e-3f) << "at " << c.time;
    }
}

TEST_F(TimelineTest, BezierFollowsItsFormula) {
    const Curve curve{CurveType::Bezier, 0.25f, 0.1f, 0.25f, 1};
    for (float s : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f}) {
        const float x = Curve::BezierCoordinate(s, curve.cx1, curve.cx2);
        const float y = Curve::BezierCoordinate(s, curve.cy1, curve.cy2);
        EXPECT_NEAR(curve.Percent(x), y, 1e-4f) << "s " << s;
        // Between the keys 2 (180) and 3 (270), x of the way along in time.
        PoseAt(2 + x);
        EXPECT_NEAR(bone().rotation, 10 + 180 + 90 * y, 1e-2f) << "s " << s;
    }
    EXPECT_FLOAT_EQ(curve.Percent(0), 0);
    EXPECT_NEAR(curve.Percent(1), 1, 1e-6f);
}

TEST_F(TimelineTest, TranslateScaleShear) {
    PoseAt(1);
    EXPECT_NEAR(bone().x, 1 + 5, 1e-5f);  // offset from the setup x
    EXPECT_NEAR(bone().y, 2 - 2, 1e-5f);
    EXPECT_NEAR(bone().scaleX, 2 * 2, 1e-5f);  // a factor of the setup scale
    EXPECT_NEAR(bone().scaleY, 0.75f, 1e-5f);
    EXPECT_NEAR(bone().shearX, 0, 1e-5f);
    PoseAt(1.5f);
    EXPECT_NEAR(bone().shearX, 10, 1e-4f);
    EXPECT_NEAR(bone().shearY, 20, 1e-4f);
    PoseAt(0.5f);  // before the shear's first key: the setup pose
    EXPECT_FLOAT_EQ(bone().shearY, 0);
}

TEST_F(TimelineTest, ColorBetweenKeys) {
    PoseAt(1);
    EXPECT_NEAR(slot().color.r, 0.5f, 1e-5f);
    EXPECT_NEAR(slot().color.g, 0.5f, 1e-5f);
    EXPECT_NEAR(slot().color.a, (128 / 255.0f + 1) / 2, 1e-5f);
}

TEST_F(TimelineTest, AttachmentKeysHoldUntilTheNext) {
    struct Case {
        float time;
        const char* name;
    } cases[] = {{0, "box"}, {0.9f, "box"}, {1, "tri"}, {2.4f, "tri"}, {2.5f, nullptr}};
    for (const Case& c : cases) {
        PoseAt(c.time);
        const Attachment* a = slot().attachment();
        if (c.name) {
            ASSERT_TRUE(a) << "at " << c.time;
            EXPECT_EQ(a->name, c.name) << "at " << c.time;
        } else {
            EXPECT_FALSE(a) << "at " << c.time;
        }
    }
}

TEST_F(TimelineTest, DeformMovesMeshVertices) {
    PoseAt(1.5f);  // "tri" shown; halfway to offsets (0, 0, 2, 4, 0, 0)
    ASSERT_EQ(slot().deform.size(), 6u);
    EXPECT_NEAR(slot().deform[2], 1, 1e-5f);
    EXPECT_NEAR(slot().deform[3], 2, 1e-5f);
    EXPECT_FLOAT_EQ(slot().deform[4], 0);
    skeleton->UpdateWorldTransform();
    const auto* mesh = static_cast<const MeshAttachment*>(slot().attachment());
    float world[6];
    mesh->ComputeWorldVertices(slot(), world);
    // The second vertex (4, 0) moved to (5, 2) in the bone's space.
    float x, y;
    bone().LocalToWorld(5, 2, x, y);
    EXPECT_NEAR(world[2], x, 1e-4f);
    EXPECT_NEAR(world[3], y, 1e-4f);
}

TEST_F(TimelineTest, DrawOrderKeys) {
    auto names = [&] {
        std::string out;
        for (const Slot* s : skeleton->drawOrder()) out += s->data().name;
        return out;
    };
    PoseAt(0.25f);
    EXPECT_EQ(names(), "st");
    PoseAt(0.5f);
    EXPECT_EQ(names(), "ts");
    PoseAt(1.5f);  // a key without offsets: the setup order
    EXPECT_EQ(names(), "st");
}

TEST_F(TimelineTest, EventsFireOncePerKeyWithTheirPayload) {
    PoseAt(0.4f, -1);
    EXPECT_TRUE(fired.empty());
    PoseAt(0.5f, 0.4f);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0]->data->name, "step");
    EXPECT_EQ(fired[0]->intValue, 7);  // the event's defaults
    EXPECT_FLOAT_EQ(fired[0]->floatValue, 0.5f);
    EXPECT_EQ(fired[0]->stringValue, "left");
    PoseAt(1.0f, 0.5f);
    EXPECT_TRUE(fired.empty());
    PoseAt(3.0f, 1.0f);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0]->intValue, 9);  // the key's own payload
    EXPECT_EQ(fired[0]->stringValue, "right");
    // Looping: from 2.9 to 3.6 wraps and fires the key at 0.5 of the next pass.
    fired.clear();
    animation->Apply(*skeleton, 2.9f, 3.6f, true, &fired, 1, MixBlend::Setup, MixDirection::In);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_FLOAT_EQ(fired[0]->time, 0.5f);
}

TEST_F(TimelineTest, BlendsMoveTowardsTheKeyByAlpha) {
    const Curve linear;
    (void)linear;
    bone().rotation = 50;
    animation->Apply(*skeleton, -1, 1, false, nullptr, 0.5f, MixBlend::Replace, MixDirection::In);
    EXPECT_NEAR(bone().rotation, 50 + (100 - 50) * 0.5f, 1e-4f);
    bone().rotation = 50;
    animation->Apply(*skeleton, -1, 1, false, nullptr, 0.5f, MixBlend::Setup, MixDirection::In);
    EXPECT_NEAR(bone().rotation, 10 + (100 - 10) * 0.5f, 1e-4f);
    bone().rotation = 50;
    animation->Apply(*skeleton, -1, 1, false, nullptr, 0.5f, MixBlend::Add, MixDirection::In);
    EXPECT_NEAR(bone().rotation, 50 + 90 * 0.5f, 1e-4f);
}

}  // namespace
