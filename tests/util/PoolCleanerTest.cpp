// The shared utilities' pools and their cleaner over real scene loads.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/runtime/Engine.h"
#include "util/ObjectPool.h"
#include "util/PoolCleaner.h"
#include "util/PoolRegistry.h"
#include "util/SharedUtilities.h"

namespace {

// Holds one string so that a test can tell whether the pool's reset callback ran: text set while
// in use has to come back empty.
struct Builder {
    std::string text;
};

class PoolCleanerTest : public ::testing::Test {
protected:
    // Resetting on both sides keeps a started cleaner from leaking between tests; the second test
    // relies on it when it expects IsStarted() to be false at first.
    void SetUp() override { engine::Engine::Reset(); }
    void TearDown() override { engine::Engine::Reset(); }

    // The name is spliced into the JSON unescaped, so it must hold no quote or backslash.
    static void LoadScene(const std::string& name) {
        engine::SceneManager::LoadSceneFromJson(R"({"name":")" + name + R"(","objects":[]})");
    }
};

TEST_F(PoolCleanerTest, PoolsKeepIdleObjectsUntilASceneHasBeenLoaded) {
    util::ObjectPool<Builder> pool([] { return std::make_shared<Builder>(); }, [](Builder& b) { b.text.clear(); });
    auto a = pool.Get();
    a->text = "used";
    pool.Release(a);
    pool.Release(a);
    EXPECT_EQ(pool.IdleCount(), 1u) << "an object already idle is not added twice";
    EXPECT_EQ(pool.Get(), a) << "reused";
    EXPECT_TRUE(a->text.empty()) << "emptied on the way back";
    // The Get() above took the object out again; giving it back restores the idle count of 1 that
    // has to outlast the next load.
    pool.Release(a);

    LoadScene("Before");
    EXPECT_EQ(pool.IdleCount(), 1u) << "nothing empties pools before the utilities are started";

    util::SharedUtilities::Startup();
    // Takes the only idle object, so the new Builder released next is the one the load has to
    // drop: the idle count goes 1, 0, 1 and then 0.
    auto inUse = pool.Get();
    pool.Release(std::make_shared<Builder>());
    LoadScene("Main");
    EXPECT_EQ(pool.IdleCount(), 0u);
    EXPECT_TRUE(inUse) << "objects in use are not touched";
    LoadScene("Second");
    // The load of "Before" came ahead of Startup() and does not count, which leaves "Main" and
    // "Second".
    EXPECT_EQ(util::PoolCleaner::Instance()->cleanCount(), 2) << "every scene load, not only the first";
}

TEST_F(PoolCleanerTest, StartupCreatesOnePersistentCleanerHoweverOftenItIsCalled) {
    EXPECT_FALSE(util::SharedUtilities::IsStarted());
    util::PoolCleaner* first = util::SharedUtilities::Startup();
    EXPECT_EQ(util::SharedUtilities::Startup(), first);
    LoadScene("Main");
    EXPECT_TRUE(util::SharedUtilities::IsStarted()) << "the cleaner survives scene changes";
    EXPECT_EQ(util::SharedUtilities::Startup(), first);
    EXPECT_EQ(first->cleanCount(), 1) << "one scene load empties the pools once";

    // A cleaner added by hand stays inert: the pools are still emptied once per load.
    first->gameObject()->AddComponent<util::PoolCleaner>();
    util::ObjectPool<Builder> pool;
    int cleared = 0;
    // Registered after the first load, it sees the load of "Second" alone; a second working
    // cleaner would bring the count to 2.
    auto probe = util::PoolRegistry::Register([&] { ++cleared; });
    LoadScene("Second");
    EXPECT_EQ(cleared, 1);
}

TEST_F(PoolCleanerTest, APoolDroppedDuringACleaningIsSkipped) {
    const std::size_t before = util::PoolRegistry::Count();
    // Declared ahead of the callback that captures it by reference, so it outlives that callback.
    std::unique_ptr<util::ObjectPool<Builder>> dropped;
    // Emptied first, it drops the last owner of a pool registered after it: the walk must skip
    // that pool rather than call into freed memory.
    auto dropper = util::PoolRegistry::Register([&] { dropped.reset(); });
    dropped = std::make_unique<util::ObjectPool<Builder>>();
    // An idle object gives the pool something to clear, should the walk reach it after all.
    dropped->Release(std::make_shared<Builder>());
    EXPECT_EQ(util::PoolRegistry::Count(), before + 2);
    util::PoolRegistry::ClearAll();
    EXPECT_FALSE(dropped);
    dropper.Reset();
    EXPECT_EQ(util::PoolRegistry::Count(), before) << "a pool leaves the registry with its last owner";
}

}  // namespace
