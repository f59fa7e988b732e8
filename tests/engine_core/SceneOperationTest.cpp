// Asynchronous scene loads and unloads: the frame they finish in, activation held and released,
// the order of several loads, and the refusals.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/runtime/LoadOperation.h"
#include "tests/engine_core/EngineFixture.h"
#include "tests/support/LogCapture.h"

using namespace engine;
using namespace enginetest;

namespace {

// Registers three scenes of one object each and steps frames by hand to see when asynchronous
// loads and unloads take effect. A request hands back an operation that stays pending until a
// later frame, and the tests compare its state with the two lists filled by the callbacks added
// here. The lists keep scene names in the order of the events, and "+" marks an additive load, so
// one comparison checks both order and mode.
class SceneOperationTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        for (const char* name : {"A", "B", "C"}) {
            Value doc;
            // The object is called "In" plus the scene's name, so a search for "InA" tells whether
            // the contents of A exist.
            ASSERT_TRUE(Value::ParseJson(std::string(R"({"objects": [{"name": "In)") + name + R"("}]})", doc));
            SceneManager::RegisterScene(name, doc);
        }
        SceneManager::AddSceneLoaded([this](Scene* s, LoadSceneMode m) {
            loaded.push_back(s->name() + (m == LoadSceneMode::Single ? "" : "+"));
        });
        SceneManager::AddSceneUnloaded([this](Scene* s) { unloaded.push_back(s->name()); });
    }

    std::vector<std::string> loaded, unloaded;
};

TEST_F(SceneOperationTest, ALoadFinishesInTheNextFrameWithItsEvent) {
    auto op = SceneManager::LoadSceneAsync("A");
    ASSERT_TRUE(op);
    int completed = 0;
    op->AddCompleted([&](LoadOperation& done) {
        EXPECT_EQ(&done, op.get());
        ++completed;
    });
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(op->progress(), 0.0f);
    EXPECT_EQ(GameObject::Find("InA"), nullptr);
    Frames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(loaded, std::vector<std::string>{"A"});
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "A");
    EXPECT_NE(GameObject::Find("InA"), nullptr);
    op->AddCompleted([&](LoadOperation&) { ++completed; });  // added late: called at once
    EXPECT_EQ(completed, 2);
    EXPECT_EQ(LoadOperation::pendingCount(), 0u);
}

TEST_F(SceneOperationTest, AHeldLoadWaitsAtNinetyPercentAndHoldsBackLaterLoads) {
    auto first = SceneManager::LoadSceneAsync("A");
    first->SetAllowSceneActivation(false);
    // Additive, so that B joins A instead of replacing it; the scene count of 2 at the end depends
    // on this.
    auto second = SceneManager::LoadSceneAsync("B", LoadSceneMode::Additive);
    Frames(3);
    EXPECT_FLOAT_EQ(first->progress(), 0.9f);
    // Nothing holds the second load itself; it waits because the one ahead of it has not
    // activated.
    EXPECT_FLOAT_EQ(second->progress(), 0.9f);
    EXPECT_FALSE(first->isDone());
    EXPECT_FALSE(second->isDone());
    EXPECT_TRUE(loaded.empty());
    first->SetAllowSceneActivation(true);
    Frames(1);
    EXPECT_TRUE(first->isDone() && second->isDone());
    EXPECT_EQ(loaded, (std::vector<std::string>{"A", "B+"}));
    EXPECT_EQ(SceneManager::sceneCount(), 2u);
}

TEST_F(SceneOperationTest, AnUnloadFinishesInTheNextFrameAndTheLastSceneStays) {
    SceneManager::LoadScene("A");
    SceneManager::LoadScene("B", LoadSceneMode::Additive);
    // Drops whatever the two loads above recorded, so that the later comparison sees the unload of
    // B alone.
    unloaded.clear();
    auto op = SceneManager::UnloadSceneAsync(SceneManager::GetSceneByName("B"));
    ASSERT_TRUE(op);
    EXPECT_TRUE(unloaded.empty());
    Frames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(unloaded, std::vector<std::string>{"B"});
    EXPECT_EQ(GameObject::Find("InB"), nullptr);
    testsupport::LogCapture log;
    // A is the only scene left by now, so its unload is refused with an empty operation.
    EXPECT_FALSE(SceneManager::UnloadSceneAsync(SceneManager::GetSceneByName("A")));
    EXPECT_FALSE(SceneManager::UnloadSceneAsync(nullptr));
    EXPECT_FALSE(SceneManager::LoadSceneAsync("Nowhere"));
    EXPECT_TRUE(log.HasError("LoadSceneAsync: scene Nowhere not found"));
}

TEST_F(SceneOperationTest, AReloadFromTheLoadedEventWaitsForTheNextFrame) {
    std::shared_ptr<LoadOperation> next;
    SceneManager::AddSceneLoaded([&](Scene* s, LoadSceneMode) {
        // The name check keeps C's own loaded event from requesting C again.
        if (s->name() == "A") next = SceneManager::LoadSceneAsync("C");
    });
    SceneManager::LoadSceneAsync("A");
    Frames(1);
    ASSERT_TRUE(next);
    EXPECT_FALSE(next->isDone());
    Frames(1);
    EXPECT_TRUE(next->isDone());
    EXPECT_EQ(loaded, (std::vector<std::string>{"A", "C"}));
}

TEST_F(SceneOperationTest, AResetDropsPendingLoads) {
    auto op = SceneManager::LoadSceneAsync("A");
    // Held, so that the frame before the reset cannot finish it.
    op->SetAllowSceneActivation(false);
    Frames(1);
    Engine::Reset();
    Frames(2);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(LoadOperation::pendingCount(), 0u);
}

}  // namespace
