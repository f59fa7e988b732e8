// The objects one tree may hold (app.json "content"."maxTemplateObjects"): a template over the
// limit does not load, and no tree over it is built, whichever road it comes by.
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/ContentLimits.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/core/ObjectTree.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "tests/engine_core/EngineFixture.h"
#include "tests/support/FrameSteps.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

// A root with `objects - 1` children, every second one holding a grandchild, so that the count
// covers more than one level.
std::string TreeJson(int objects) {
    std::string json = R"({"name":"Root","children":[)";
    for (int made = 1; made < objects;) {
        if (made > 1) json += ',';
        if (objects - made >= 2) {
            json += R"({"name":"c","children":[{"name":"g"}]})";
            made += 2;
        } else {
            json += R"({"name":"c"})";
            made += 1;
        }
    }
    return json + "]}";
}

int CountTree(const GameObject& go) {
    int n = 1;
    for (const GameObject* child : go.children()) n += CountTree(*child);
    return n;
}

class TemplateLimitTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        testsupport::ConfigureApp(dir, R"({"content": {"maxTemplateObjects": 5}})");
        EngineTest::SetUp();
    }
    // Later tests of this program run with the defaults again.
    void TearDown() override {
        EngineTest::TearDown();
        testsupport::ConfigureApp(plain);
    }

    testsupport::TempDir dir, plain;
};

TEST_F(TemplateLimitTest, ATemplateAtTheLimitLoadsAndBuildsOneOverIsRefused) {
    testsupport::LogCapture log;
    auto atLimit = ObjectTemplate::FromJson("five", TreeJson(5));
    ASSERT_TRUE(atLimit);
    GameObject* copy = Object::Instantiate(*atLimit);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(CountTree(*copy), 5);
    EXPECT_EQ(log.ErrorCount(), 0u);

    EXPECT_FALSE(ObjectTemplate::FromJson("six", TreeJson(6)));
    EXPECT_TRUE(log.HasError("Object template six: more than 5 objects"));
    EXPECT_TRUE(log.HasError("\"maxTemplateObjects\""));
}

// A template made before the limit came down, a live tree copied, a scene's root: none of them is
// built past the limit, and nothing of the refused tree is left in the scene.
TEST_F(TemplateLimitTest, NoRoadBuildsATreeOverTheLimit) {
    Value six;
    ASSERT_TRUE(Value::ParseJson(TreeJson(6), six));
    const ObjectTemplate made("made", six);
    testsupport::LogCapture log;
    EXPECT_EQ(Object::Instantiate(made), nullptr);
    EXPECT_TRUE(log.HasError("made: more than 5 objects in one tree"));

    Scene* scene =
        SceneManager::LoadSceneFromJson(R"({"name":"S","objects":[)" + TreeJson(6) + "," + TreeJson(3) + "]}");
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->rootCount(), 1u) << "the small root is built, the large one is not";
    EXPECT_EQ(CountTree(*scene->GetRootGameObjects()[0]), 3);
    EXPECT_TRUE(log.HasError("scene S: more than 5 objects in one tree"));
}

TEST(TemplateCount, CountsObjectsNotEntriesAndStopsPastTheLimit) {
    Value tree;
    ASSERT_TRUE(Value::ParseJson(
        R"({"name":"R","components":[{"type":"Transform"}],"children":[{"name":"a"},42,{"name":"b","children":[{}]}]})",
        tree));
    EXPECT_EQ(ObjectTree::CountObjects(tree, 100), 4u) << "maps only: R, a, b and the empty one";
    EXPECT_EQ(ObjectTree::CountObjects(tree, 1), 2u);
    EXPECT_EQ(ObjectTree::CountObjects(Value(3), 100), 0u);
}

// The default holds without any setting: one past it is refused.
TEST(TemplateCount, TheDefaultLimitRefusesOneObjectMore) {
    testsupport::TempDir plain;
    testsupport::ConfigureApp(plain);
    ASSERT_EQ(ContentLimits::Current().maxTemplateObjects, 100000u);
    testsupport::LogCapture log;
    EXPECT_FALSE(ObjectTemplate::FromJson("huge", TreeJson(100001)));
    EXPECT_TRUE(log.HasError("Object template huge: more than 100000 objects"));
}

}  // namespace
