/*
 * Checks what destruction and reparenting do to handles, child lists and lifecycle events. The
 * tests drive objects through raw pointers but ask whether they are alive through Ref handles,
 * which read as null once the target is destroyed. Recorder components write their hooks to the
 * shared event log, so a test clears the log just before the action it is about and then compares
 * what was added. Frames is called where an effect is due only when the engine steps.
 */
#include <gtest/gtest.h>

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "tests/engine_core/EngineFixture.h"
#include "tests/support/LogCapture.h"

using namespace engine;
using namespace enginetest;

namespace {

class DestroyTest : public EngineTest {};

struct Tree {
    GameObject* root;
    GameObject* child;
    GameObject* grandchild;
    Recorder* rootRec;
    Recorder* childRec;
    Recorder* grandRec;
};

// Builds a chain of three objects with one Recorder on each. Event tags come from the object
// names, so the grandchild logs as "grand", not "grandchild".
Tree MakeTree() {
    Tree t;
    t.root = GameObject::Create("root");
    t.child = GameObject::Create("child", t.root);
    t.grandchild = GameObject::Create("grand", t.child);
    t.rootRec = t.root->AddComponent<Recorder>();
    t.childRec = t.child->AddComponent<Recorder>();
    t.grandRec = t.grandchild->AddComponent<Recorder>();
    return t;
}

}  // namespace

TEST_F(DestroyTest, DeferredAndImmediateDestructionOfATree) {
    struct Case {
        const char* name;
        bool immediate;
    };
    for (Case c : {Case{"Destroy", false}, Case{"DestroyImmediate", true}}) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        Events().clear();
        Tree t = MakeTree();
        // One frame runs here so that the first-time hooks, Start included, are over before the
        // log is cleared below.
        Frames(1);
        // These handles are taken while everything is alive. After the kill the raw pointers in t
        // must not be followed, except t.root, which survives.
        Ref<GameObject> root = t.root, child = t.child, grand = t.grandchild;
        Ref<Recorder> rec = t.grandRec;
        Ref<Transform> tr = t.grandchild->transform();
        Events().clear();

        if (c.immediate) {
            Object::DestroyImmediate(t.child);
        } else {
            Object::Destroy(t.child);
            // Still there for the rest of the frame.
            EXPECT_FALSE(child.IsNull());
            EXPECT_FALSE(rec.IsNull());
            // Not even OnDisable has run yet: the deferred call takes effect within the frame
            // stepped next.
            EXPECT_TRUE(Events().empty());
            Frames(1);
        }
        EXPECT_TRUE(child.IsNull());
        EXPECT_TRUE(grand.IsNull());
        EXPECT_TRUE(rec.IsNull());
        EXPECT_TRUE(tr.IsNull());
        EXPECT_FALSE(root.IsNull());
        EXPECT_EQ(t.root->childCount(), 0u);
        // OnDisable for the whole tree first, then OnDestroy children first.
        auto order = EventsOf("child.On");
        // The "On" in both prefixes keeps out Update and the fixed and late hooks, which the extra
        // frame of the deferred case may log before the object goes.
        auto grandOrder = EventsOf("grand.On");
        EXPECT_EQ(order, (std::vector<std::string>{"child.OnDisable", "child.OnDestroy"}));
        EXPECT_EQ(grandOrder, (std::vector<std::string>{"grand.OnDisable", "grand.OnDestroy"}));
        // The lists per object cannot show how the two objects interleave, so the OnDestroy
        // entries of both are gathered into one list.
        std::vector<std::string> destroys;
        for (auto& e : Events())
            if (e.find("OnDestroy") != std::string::npos) destroys.push_back(e);
        EXPECT_EQ(destroys, (std::vector<std::string>{"grand.OnDestroy", "child.OnDestroy"}));
        Events().clear();
        // A further frame shows that the destroyed child is no longer updated while its surviving
        // parent still is, once.
        Frames(1);
        EXPECT_TRUE(EventsOf("child.Update").empty());
        EXPECT_EQ(EventsOf("root.Update").size(), 1u);
    }
}

TEST_F(DestroyTest, DelayedDestroyWaitsForScaledTime) {
    auto* go = GameObject::Create("later");
    Ref<GameObject> ref = go;
    Object::Destroy(go, 0.1f);
    // Four frames of 0.02 make 0.08, short of the 0.1 delay. Two more make 0.12, clearly past it,
    // so the result does not hang on how five steps of 0.02 round.
    Frames(4, 0.02);
    EXPECT_FALSE(ref.IsNull());
    Frames(2, 0.02);
    EXPECT_TRUE(ref.IsNull());
}

TEST_F(DestroyTest, DestroyingAComponentLeavesTheObject) {
    auto* go = GameObject::Create("obj");
    auto* rec = go->AddComponent<Recorder>();
    Ref<Recorder> ref = rec;
    Object::DestroyImmediate(rec);
    EXPECT_TRUE(ref.IsNull());
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_NE(go->transform(), nullptr);

    // The transform goes only with its object.
    testsupport::LogCapture log;
    Object::DestroyImmediate(go->transform());
    EXPECT_NE(go->transform(), nullptr);
    // The refusal is reported as one error instead of passing in silence.
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(DestroyTest, DestroyFromInsideUpdateIsSafe) {
    // Each updater destroys the next object at once and itself later; nothing dangles.
    struct Killer : Component {
        ENGINE_TYPE(Killer, Component)
    public:
        Ref<GameObject> victim;
        void Update() override {
            if (auto* v = victim.Get()) Object::DestroyImmediate(v);
            // This destroys the object whose Update is still on the stack. The line after it
            // touches the shared log and no member.
            Object::DestroyImmediate(gameObject());
            Events().push_back("killer ran");
        }
    };
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b");
    a->AddComponent<Killer>()->victim = b;
    // The two objects target each other, so whichever updates first removes both. A second "killer
    // ran" entry would mean a destroyed component was still called.
    b->AddComponent<Killer>()->victim = a;
    b->AddComponent<Recorder>();
    Frames(2);
    EXPECT_EQ(EventsOf("killer").size(), 1u);  // a's killer ran; b's was destroyed before its turn
    EXPECT_TRUE(EventsOf("b.Update").empty());
    // b's Recorder gets its OnDestroy although it had no Update, and gets it once even though the
    // destruction came from another object's hook.
    EXPECT_EQ(EventsOf("b.OnDestroy").size(), 1u);
    EXPECT_EQ(detail::LoadedRoots().size(), 0u);
}

TEST_F(DestroyTest, ReparentingKeepsHierarchyConsistent) {
    Tree t = MakeTree();
    testsupport::LogCapture log;
    // Refused: under itself or its own descendant.
    EXPECT_FALSE(t.child->SetParent(t.grandchild));
    EXPECT_FALSE(t.child->SetParent(t.child));
    // Each refused call logs one error and returns false.
    EXPECT_EQ(log.Errors().size(), 2u);
    // To the root of the scene and back.
    EXPECT_TRUE(t.grandchild->SetParent(nullptr));
    EXPECT_EQ(t.grandchild->parent(), nullptr);
    EXPECT_EQ(t.child->childCount(), 0u);
    // The same move can be made through the transform, and the object's own child list has to
    // follow.
    EXPECT_TRUE(t.grandchild->transform()->SetParent(t.root->transform()));
    EXPECT_EQ(t.root->childCount(), 2u);
    // A reparented object is appended: "child" holds index 0, so the grandchild gets 1.
    EXPECT_EQ(t.grandchild->GetSiblingIndex(), 1);
    t.grandchild->SetAsFirstSibling();
    EXPECT_EQ(t.root->GetChild(0), t.grandchild);
    EXPECT_EQ(t.root->transform()->GetChild(0), t.grandchild->transform());
    // Moving under an inactive parent disables; back under an active one enables again.
    auto* off = GameObject::Create("off");
    off->SetActive(false);
    Events().clear();
    // The grandchild's own active flag is untouched by either move; its hooks fire because its
    // place under an inactive or active parent changes. Awake is not repeated on the way back.
    t.grandchild->SetParent(off);
    t.grandchild->SetParent(t.root);
    EXPECT_EQ(Events(), (std::vector<std::string>{"grand.OnDisable", "grand.OnEnable"}));
}
