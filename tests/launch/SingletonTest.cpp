// The two singleton bases over the real scene graph.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/runtime/Engine.h"
#include "launch/MonoSingleton.h"
#include "launch/Singleton.h"

namespace {

// Written by Service's Init and Dispose in the order they run. It outlives a single test, so SetUp
// clears it before whole sequences are compared.
std::vector<std::string> g_events;

class Service : public MonoSingleton<Service> {
    ENGINE_TYPE(Service, engine::Component)

public:
    int inits = 0;
    void Dispose() override {
        // Notes whether the game object was already destroyed when Dispose ran, so a test can tell
        // disposal before destruction ("dispose:alive") from disposal after it ("dispose:dead").
        g_events.push_back("dispose:" + std::string(gameObject()->IsDestroyed() ? "dead" : "alive"));
    }

protected:
    void Init() override {
        ++inits;
        g_events.push_back("init");
    }
};

class Other : public MonoSingleton<Other> {
    ENGINE_TYPE(Other, engine::Component)
};

class MonoSingletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        g_events.clear();
    }
    void TearDown() override { engine::Engine::Reset(); }
};

TEST_F(MonoSingletonTest, CreatesUnderOneBootObjectKeptAcrossSceneLoads) {
    Service* s = Service::Instance();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Service::Instance(), s);
    EXPECT_EQ(s->inits, 1);
    EXPECT_EQ(s->gameObject()->GetName(), "Service");
    engine::GameObject* boot = engine::GameObject::Find("Boot");
    ASSERT_NE(boot, nullptr);
    EXPECT_EQ(s->gameObject()->parent(), boot);

    Other* o = Other::Instance();
    EXPECT_EQ(o->gameObject()->parent(), boot) << "the second service goes under the same Boot";

    // A Single load replaces the scene, and the frame stepped after it gives a pending destruction
    // the chance to happen before survival is checked.
    engine::SceneManager::LoadSceneFromJson(R"({"name":"Next","objects":[]})", engine::LoadSceneMode::Single);
    engine::Engine::Step(0.016);
    EXPECT_EQ(Service::Instance(), s);
    EXPECT_FALSE(s->IsDestroyed());
    EXPECT_EQ(engine::Object::FindObjectsOfType<Service>().size(), 1u);
}

TEST_F(MonoSingletonTest, AnExistingComponentIsRecordedWithoutCreatingAnObject) {
    engine::GameObject* go = engine::GameObject::Create("Placed");
    // The component is added before the first Instance() call. With the order swapped, Instance()
    // would create its own object and the two lookups below would find it.
    Service* placed = go->AddComponent<Service>();
    EXPECT_EQ(Service::Instance(), placed);
    EXPECT_EQ(engine::GameObject::Find("Boot"), nullptr);
    EXPECT_EQ(engine::GameObject::Find("Service"), nullptr);
}

TEST_F(MonoSingletonTest, ASecondComponentIsNotRecordedButKeptAndInitialised) {
    Service* first = Service::Instance();
    engine::GameObject* go = engine::GameObject::Create("Second");
    Service* second = go->AddComponent<Service>();
    EXPECT_EQ(Service::Instance(), first);
    // Being turned away as the instance does not skip Init: this component was initialised once,
    // just like the recorded one.
    EXPECT_EQ(second->inits, 1);
    engine::SceneManager::LoadSceneFromJson(R"({"name":"Next","objects":[]})", engine::LoadSceneMode::Single);
    engine::Engine::Step(0.016);
    EXPECT_FALSE(second->IsDestroyed()) << "its object must survive the scene change";
}

TEST_F(MonoSingletonTest, DestroySelfDisposesFirstAndTheNextReadCreatesAFreshService) {
    Service* first = Service::Instance();
    // The handle can still be asked after the object is gone. The raw pointer must not be
    // dereferenced once the frame below has run.
    engine::Ref<Service> handle(first);
    first->DestroySelf();
    engine::Engine::Step(0.016);
    EXPECT_TRUE(handle.IsNull());
    EXPECT_EQ(g_events, (std::vector<std::string>{"init", "dispose:alive"}));
    Service* fresh = Service::Instance();
    EXPECT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->inits, 1);
    EXPECT_EQ(g_events.back(), "init");
}

class Plain : public Singleton<Plain> {
public:
    // Both counters belong to the class and are not reset, so the absolute values 1 and 2 expected
    // below hold because a single test uses Plain. The inits counter is per object.
    static inline int created = 0;
    static inline int disposed = 0;
    int inits = 0;
    Plain() { ++created; }
    void Init() override { ++inits; }
    void Dispose() override { ++disposed; }
};

TEST(SingletonTest, CreatesOnceAndReleaseForgetsWithoutTearDown) {
    Plain* a = Plain::instance();
    EXPECT_EQ(Plain::instance(), a);
    EXPECT_EQ(a->inits, 1);
    EXPECT_EQ(Plain::created, 1);
    Plain::Release();
    // Release forgets the instance without calling Dispose; the next instance() then constructs a
    // second object, taking created from 1 to 2.
    EXPECT_EQ(Plain::disposed, 0);
    Plain* b = Plain::instance();
    EXPECT_EQ(Plain::created, 2);
    EXPECT_EQ(b->inits, 1);
    Plain::Release();
    // By now there is no instance left, so this call covers releasing twice in a row.
    Plain::Release();
}

}  // namespace
