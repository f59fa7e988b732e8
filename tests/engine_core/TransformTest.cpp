// World placement composed down the tree, the cache of it, and the operations that move and turn
// objects and their children.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Engine.h"

namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Space;
using engine::Transform;
using engine::Vector3;

::testing::AssertionResult Near(Vector3 a, Vector3 b) {
    // The tolerance is on the length of the difference, since turns by 90 degrees leave small
    // rounding errors. Euler angles go through the same check, which does not know that 0 and 360
    // degrees are the same turn.
    if ((a - b).magnitude() <= 1e-4f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

class TransformTest : public ::testing::Test {
protected:
    // Objects live in state shared by the whole engine, so leftovers of another test would upset
    // lookups by tag and counts by type.
    void SetUp() override { engine::Engine::Reset(); }
    void TearDown() override { engine::Engine::Reset(); }

    // A parent placed at `position`, turned by `euler` and scaled by `scale`, with a child at
    // the local position (1, 0, 0).
    Transform* Child(Vector3 position, Vector3 euler, Vector3 scale) {
        // The child has no turn or scale of its own, so its world position is the parent's scale,
        // then turn, then move applied to (1, 0, 0).
        Transform* p = GameObject::Create("Parent")->transform();
        p->SetLocalPosition(position);
        p->SetLocalEulerAngles(euler);
        p->SetLocalScale(scale);
        Transform* c = GameObject::Create("Child", p->gameObject())->transform();
        c->SetLocalPosition({1, 0, 0});
        return c;
    }
};

struct WorldCase {
    const char* what;
    Vector3 position, euler, scale;
    Vector3 childWorld;
};

TEST_F(TransformTest, AChildsWorldPositionComposesItsParentsTranslationRotationAndScale) {
    // In the last case scaling by 2 gives (2, 0, 0), the turn about y makes that (0, 0, -2), and
    // the move by (1, 2, 3) ends at (1, 2, 1). Another order of the three would give another
    // point.
    const WorldCase cases[] = {
        {"moved", {10, 0, 0}, {}, {1, 1, 1}, {11, 0, 0}},
        {"turned about y", {}, {0, 90, 0}, {1, 1, 1}, {0, 0, -1}},
        {"turned about z", {}, {0, 0, 90}, {1, 1, 1}, {0, 1, 0}},
        {"scaled", {}, {}, {3, 1, 1}, {3, 0, 0}},
        {"all three", {1, 2, 3}, {0, 90, 0}, {2, 2, 2}, {1, 2, 1}},
    };
    for (const auto& c : cases) {
        Transform* child = Child(c.position, c.euler, c.scale);
        EXPECT_TRUE(Near(child->position(), c.childWorld)) << c.what;
        // The child sits at the parent's local (1, 0, 0), so converting that point must agree with
        // the child's position, and the inverse must lead back.
        EXPECT_TRUE(Near(child->parent()->TransformPoint({1, 0, 0}), c.childWorld)) << c.what;
        EXPECT_TRUE(Near(child->parent()->InverseTransformPoint(c.childWorld), {1, 0, 0})) << c.what;
        engine::Engine::Reset();
    }
}

TEST_F(TransformTest, TheCachedPlacementFollowsEveryChange) {
    Transform* child = Child({}, {}, {1, 1, 1});
    Transform* grandchild = GameObject::Create("Grandchild", child->gameObject())->transform();
    grandchild->SetLocalPosition({0, 1, 0});
    EXPECT_TRUE(Near(grandchild->position(), {1, 1, 0}));  // read once: cached
    child->parent()->SetLocalPosition({5, 0, 0});
    EXPECT_TRUE(Near(grandchild->position(), {6, 1, 0}));
    child->parent()->SetLocalEulerAngles({0, 0, 90});
    // The child and grandchild offsets add up to (1, 1, 0), which the turn about z makes (-1, 1,
    // 0); from x 5 that is (4, 1, 0).
    EXPECT_TRUE(Near(grandchild->position(), {4, 1, 0}));
    child->SetLocalScale({2, 2, 2});
    // The child's scale doubles the grandchild's offset but not the child's own: (1, 2, 0) turns
    // into (-2, 1, 0), again counted from x 5.
    EXPECT_TRUE(Near(grandchild->position(), {3, 1, 0}));
    // Moving under another parent (keeping the local placement) takes the new parent's.
    Transform* other = GameObject::Create("Other")->transform();
    other->SetLocalPosition({0, 0, 7});
    ASSERT_TRUE(child->SetParent(other, false));
    EXPECT_TRUE(Near(grandchild->position(), {1, 2, 7}));
    // A scene object built from a template is placed afresh.
    GameObject* copy = engine::Object::Instantiate(*other->gameObject());
    copy->transform()->SetLocalPosition({0, 0, 0});
    // The source was last read at z 7, so a placement cached there and carried into the copy would
    // show up here.
    EXPECT_TRUE(Near(copy->transform()->GetChild(0)->GetChild(0)->position(), {1, 2, 0}));
}

TEST_F(TransformTest, WorldWritesAndReparentingKeepWhatTheySay) {
    Transform* child = Child({10, 0, 0}, {0, 90, 0}, {2, 2, 2});
    child->SetPosition({0, 0, 0});
    EXPECT_TRUE(Near(child->position(), {0, 0, 0}));
    // The world offset from the parent is (-10, 0, 0). Undoing the turn about y gives (0, 0, -10),
    // and undoing the scale of 2 gives -5.
    EXPECT_TRUE(Near(child->localPosition(), {0, 0, -5}));
    child->SetRotation(Quaternion::identity());
    // The child has to cancel the parent's 90 degrees, and the -90 is read back as 270.
    EXPECT_TRUE(Near(child->localEulerAngles(), {0, 270, 0}));
    EXPECT_TRUE(Near(child->lossyScale(), {2, 2, 2}));

    child->SetPosition({3, 4, 5});
    ASSERT_TRUE(child->SetParent(nullptr, true));
    EXPECT_TRUE(Near(child->position(), {3, 4, 5}));
    // The child's own scale was 1; on leaving the parent it takes over the factor 2 to keep its
    // size in the world.
    EXPECT_TRUE(Near(child->localScale(), {2, 2, 2}));
    EXPECT_TRUE(Near(child->eulerAngles(), {0, 0, 0}));

    Transform* holder = GameObject::Create("Holder")->transform();
    holder->SetLocalPosition({1, 1, 1});
    holder->SetLocalEulerAngles({0, 0, 90});
    ASSERT_TRUE(child->SetParent(holder, true));
    EXPECT_TRUE(Near(child->position(), {3, 4, 5}));
    EXPECT_TRUE(Near(child->eulerAngles(), {0, 0, 0}));
    // A transform counts as a child of itself, and the relation does not run from parent to child.
    EXPECT_TRUE(child->IsChildOf(holder) && child->IsChildOf(child) && !holder->IsChildOf(child));

    holder->DetachChildren();
    EXPECT_EQ(holder->childCount(), 0u);
    EXPECT_TRUE(Near(child->position(), {3, 4, 5}));
}

TEST_F(TransformTest, MovingAndTurning) {
    Transform* t = GameObject::Create("Mover")->transform();
    t->SetLocalEulerAngles({0, 90, 0});
    t->Translate({0, 0, 1});  // along its own forward: world +x
    EXPECT_TRUE(Near(t->position(), {1, 0, 0}));
    t->Translate({0, 0, 1}, Space::World);
    // World space ignores the object's turn, so this step adds to z where the same vector added to
    // x before.
    EXPECT_TRUE(Near(t->position(), {1, 0, 1}));
    EXPECT_TRUE(Near(t->forward(), {1, 0, 0}));
    EXPECT_TRUE(Near(t->right(), {0, 0, -1}));
    EXPECT_TRUE(Near(t->up(), {0, 1, 0}));

    t->Rotate({90, 0, 0});  // about its own right axis: forward goes down
    EXPECT_TRUE(Near(t->forward(), {0, -1, 0}));
    t->SetRotation(Quaternion::identity());
    t->Rotate({0, 0, 1}, 90, Space::World);
    EXPECT_TRUE(Near(t->right(), {0, 1, 0}));

    t->SetPosition({2, 0, 0});
    t->SetRotation(Quaternion::identity());
    t->RotateAround({0, 0, 0}, {0, 1, 0}, 90);
    // The orbit carries the position round the origin and turns the object by the same angle,
    // hence the new forward as well.
    EXPECT_TRUE(Near(t->position(), {0, 0, -2}));
    EXPECT_TRUE(Near(t->forward(), {1, 0, 0}));

    // The target is straight above the object at (0, 0, -2), so the view direction is parallel to
    // the world's up axis, where a cross product of the two is zero.
    t->LookAt({0, 5, -2});
    EXPECT_TRUE(Near(t->forward(), {0, 1, 0}));
    t->LookAt(t->position());  // no direction: unchanged
    EXPECT_TRUE(Near(t->forward(), {0, 1, 0}));
    EXPECT_TRUE(Near(t->TransformDirection({0, 0, 1}), {0, 1, 0}));
    EXPECT_TRUE(Near(t->InverseTransformDirection({0, 1, 0}), {0, 0, 1}));
}

TEST_F(TransformTest, TagsLayersAndLookupsByTypeName) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B", a);
    b->SetTag("Enemy");
    GameObject::Create("C")->SetTag("Enemy");
    GameObject* hidden = GameObject::Create("Hidden");
    hidden->SetTag("Enemy");
    hidden->SetActive(false);
    // B and C both carry the tag; the single lookup gives B.
    EXPECT_EQ(GameObject::FindWithTag("Enemy"), b);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Enemy").size(), 2u);  // active objects only
    EXPECT_EQ(GameObject::FindWithTag("Nobody"), nullptr);
    EXPECT_EQ(a->tag(), "Untagged");
    b->SetTag("");
    EXPECT_EQ(b->tag(), "Untagged");
    a->SetLayer(8);
    a->SetLayer(40);  // refused
    EXPECT_EQ(a->layer(), 8);
    // The searches down and up both start at the object itself, so A and B each find their own
    // transform first and the lists hold two entries.
    EXPECT_EQ(a->GetComponentInChildren("Transform"), a->transform());
    EXPECT_EQ(a->GetComponentsInChildren("Transform").size(), 2u);
    EXPECT_EQ(b->GetComponentInParent("Transform"), b->transform());
    EXPECT_EQ(b->GetComponentsInParent("Transform").size(), 2u);
    // A, B and C are active; the second call also takes in the inactive Hidden.
    EXPECT_EQ(GameObject::FindObjectsOfType("Transform").size(), 3u);
    EXPECT_EQ(GameObject::FindObjectsOfType("Transform", true).size(), 4u);
    // Tags and layers travel with a copy.
    b->SetTag("Boss");
    GameObject* copy = engine::Object::Instantiate(*a);
    EXPECT_EQ(copy->layer(), 8);
    EXPECT_EQ(copy->GetChild(0)->tag(), "Boss");
}

}  // namespace

namespace {

// A hierarchy far deeper than any screen: marking and composing it walk it without recursion.
TEST_F(TransformTest, DeepHierarchiesComposeWithoutDeepRecursion) {
    GameObject* top = GameObject::Create("Top");
    GameObject* leaf = top;
    // Each level adds 1 to x, so the leaf's world x equals the depth. Whole numbers of this size
    // are exact in a float, so the long sum gathers no rounding error.
    for (int i = 0; i < 10000; ++i) {
        leaf = GameObject::Create("Level", leaf);
        leaf->transform()->SetLocalPosition({1, 0, 0});
    }
    EXPECT_TRUE(Near(leaf->transform()->position(), {10000, 0, 0}));
    // The leaf's placement was cached by the read above, so this change at the root has to reach
    // it through all 10000 levels.
    top->transform()->SetLocalPosition({0, 5, 0});
    EXPECT_TRUE(Near(leaf->transform()->position(), {10000, 5, 0}));
}

}  // namespace
