/*
 * Checks how scene documents become live object trees, how those trees are searched, copied and
 * kept across loads, and how component types are looked up by name. Many tests load the same JSON
 * document through SceneManager, reach objects with GameObject::Find, and read the event log that
 * Recorder components write to see which lifecycle calls took place. Because that log and the
 * scene list are shared state, a test clears the events before the step it wants to measure. The
 * last test needs no scene and works out rectangles on bare RectTransforms.
 */
#include <gtest/gtest.h>

#include "engine/core/CoreTypes.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/core/ObjectTree.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "tests/engine_core/EngineFixture.h"
#include "tests/support/LogCapture.h"

using namespace engine;
using namespace enginetest;

namespace {

class SceneTest : public EngineTest {};

// Holds three Recorders in three different states: "layer" is active, "deep" sits under an
// inactive parent, and "launcher" is disabled on an active object. The tests rely on these states,
// on the two roots and on the counter of 3, so a change here shifts the expected counts and event
// lists below.
constexpr const char* LAUNCH_SCENE = R"({
  "name": "Launch",
  "objects": [
    { "name": "UIRoot",
      "components": [ { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1] } ],
      "children": [
        { "name": "LaunchLayer", "components": [ { "type": "Recorder", "label": "layer", "counter": 3 } ] },
        { "name": "Hidden", "active": false,
          "children": [ { "name": "Deep", "components": [ { "type": "Recorder", "label": "deep" } ] } ] }
      ] },
    { "name": "Launcher", "components": [ { "type": "Recorder", "label": "launcher", "enabled": false } ] }
  ]
})";

}  // namespace

TEST_F(SceneTest, LoadBuildsTheTreeAndRaisesTheEvent) {
    std::vector<std::pair<std::string, LoadSceneMode>> loaded;
    // The callback runs inside the load call, so its own check on layer.Awake proves that waking
    // comes before the event, which a check after the load could not show.
    SceneManager::AddSceneLoaded([&](Scene* s, LoadSceneMode m) {
        // Everything is awake by the time the event is raised.
        EXPECT_EQ(EventsOf("layer.Awake").size(), 1u);
        loaded.emplace_back(s->name(), m);
    });
    Scene* scene = SceneManager::LoadSceneFromJson(LAUNCH_SCENE);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene(), scene);
    // Comparing the whole list also proves that the event came exactly once, and that Single is
    // the mode used when the caller gives none.
    EXPECT_EQ(loaded, (std::vector<std::pair<std::string, LoadSceneMode>>{{"Launch", LoadSceneMode::Single}}));
    EXPECT_EQ(scene->rootCount(), 2u);

    GameObject* layer = GameObject::Find("UIRoot/LaunchLayer");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetComponent<Recorder>()->counter, 3);
    EXPECT_NE(dynamic_cast<RectTransform*>(GameObject::Find("UIRoot")->transform()), nullptr);
    EXPECT_EQ(dynamic_cast<RectTransform*>(GameObject::Find("UIRoot")->transform())->anchorMax(), Vector2(1, 1));
    // The inactive branch is there but not awake, and Find does not see it.
    EXPECT_EQ(GameObject::Find("UIRoot/Hidden"), nullptr);
    EXPECT_EQ(GameObject::Find("Deep"), nullptr);
    // FindChild walks down from a known object and does go through inactive children, so it proves
    // that the branch was built and that the two null results above come from the active filter
    // alone.
    EXPECT_NE(GameObject::Find("UIRoot")->FindChild("Hidden/Deep"), nullptr);
    EXPECT_TRUE(EventsOf("deep.").empty());
    // Disabled component: awake, not enabled.
    EXPECT_EQ(EventsOf("launcher."), (std::vector<std::string>{"launcher.Awake"}));
}

TEST_F(SceneTest, FindByNameAndPath) {
    SceneManager::LoadSceneFromJson(LAUNCH_SCENE);
    // A leading slash is optional, and a bare name matches below the root too. A path must run
    // from parent to child, so LaunchLayer/UIRoot finds nothing although both names exist, and one
    // inactive step such as Hidden makes the whole path fail.
    struct Case {
        const char* query;
        const char* expected;  // null: not found
    };
    for (Case c : {Case{"UIRoot/LaunchLayer", "LaunchLayer"}, Case{"/UIRoot/LaunchLayer", "LaunchLayer"},
                   Case{"LaunchLayer", "LaunchLayer"}, Case{"UIRoot", "UIRoot"}, Case{"LaunchLayer/UIRoot", nullptr},
                   Case{"UIRoot/Missing", nullptr}, Case{"", nullptr}, Case{"UIRoot/Hidden/Deep", nullptr}}) {
        SCOPED_TRACE(c.query);
        GameObject* go = GameObject::Find(c.query);
        if (!c.expected) {
            EXPECT_EQ(go, nullptr);
        } else {
            ASSERT_NE(go, nullptr);
            EXPECT_EQ(go->GetName(), c.expected);
        }
    }
}

TEST_F(SceneTest, SingleLoadKeepsOnlyObjectsKeptAcrossLoads) {
    SceneManager::LoadSceneFromJson(LAUNCH_SCENE);
    GameObject* root = GameObject::Find("UIRoot");
    // A Ref turns null once its object is destroyed, so it can be asked after the load. A plain
    // pointer to a destroyed object could not be tested that way.
    Ref<GameObject> kept = root;
    Ref<GameObject> gone = GameObject::Find("Launcher");
    // Kept through a child's component: the whole root goes along.
    Object::DontDestroyOnLoad(GameObject::Find("UIRoot/LaunchLayer")->GetComponent<Recorder>());
    EXPECT_EQ(root->scene(), SceneManager::GetKeptScene());

    // The lambda is called on the spot, so RegisterScene receives a finished document. That
    // document has no name of its own, and the loaded scene is expected to be called by the
    // registered name, Game.
    SceneManager::RegisterScene("Game", [] {
        Value doc;
        Value::ParseJson(R"({"objects": [{"name": "World"}]})", doc);
        return doc;
    }());
    std::vector<std::string> unloaded;
    // The handler reads the name from the scene it is given, so the scene must still be alive when
    // the unload event is raised.
    SceneManager::AddSceneUnloaded([&](Scene* s) { unloaded.push_back(s->name()); });
    Scene* game = SceneManager::LoadScene("Game");
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->name(), "Game");
    EXPECT_EQ(unloaded, std::vector<std::string>{"Launch"});
    EXPECT_FALSE(kept.IsNull());
    EXPECT_TRUE(gone.IsNull());
    EXPECT_NE(GameObject::Find("UIRoot/LaunchLayer"), nullptr);
    EXPECT_NE(GameObject::Find("World"), nullptr);
    // The kept scene still holds UIRoot here but is not part of the count, which covers Game
    // alone.
    EXPECT_EQ(SceneManager::sceneCount(), 1u);
    // The kept objects still run.
    Events().clear();
    // With the earlier events cleared, one frame must give exactly one Update. A second would mean
    // that the kept object was being run from two places.
    Frames(1);
    EXPECT_EQ(EventsOf("layer.Update").size(), 1u);

    // Additive adds a scene, and the active one stays.
    SceneManager::LoadSceneFromJson(R"({"name": "Overlay", "objects": [{"name": "Popup"}]})", LoadSceneMode::Additive);
    EXPECT_EQ(SceneManager::sceneCount(), 2u);
    EXPECT_EQ(SceneManager::GetActiveScene(), game);
    EXPECT_NE(GameObject::Find("Popup"), nullptr);
}

TEST_F(SceneTest, BadDocumentsAreLoggedAndLoadNothing) {
    testsupport::LogCapture log;
    // The loads flag separates two outcomes. A document that cannot be read as a scene gives null,
    // while a bad component or object entry inside a readable one is reported and the scene is
    // still returned.
    struct Case {
        const char* json;
        bool loads;
        const char* logged;
    };
    for (Case c : {Case{"{not json", false, "not valid JSON"}, Case{"[1, 2]", false, "not a scene"},
                   Case{R"({"objects": [{"name": "A", "components": [{"type": "NoSuchThing"}]}]})", true,
                        "unknown component type NoSuchThing"},
                   Case{R"({"objects": [{"name": "A", "components": [{"type": "Scene"}]}]})", true,
                        "unknown component type Scene"},
                   Case{R"({"objects": [42, {"name": "B"}]})", true, "not a map"}}) {
        SCOPED_TRACE(c.json);
        // Without this, a message from an earlier case could satisfy the check of a later one.
        log.Clear();
        Scene* s = SceneManager::LoadSceneFromJson(c.json);
        EXPECT_EQ(s != nullptr, c.loads);
        EXPECT_TRUE(log.Contains(c.logged));
    }
    // Deep nesting from a hostile document stays bounded.
    std::string deep = R"({"objects": [)";
    for (int i = 0; i < 100000; ++i) deep += "[";
    EXPECT_EQ(SceneManager::LoadSceneFromJson(deep), nullptr);
    // The brackets are balanced this time, so the text is complete JSON and only its depth can be
    // the reason for refusal. The unclosed text above could also fail for its missing end.
    std::string closed = R"({"objects": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
    log.Clear();
    EXPECT_EQ(SceneManager::LoadSceneFromJson(closed), nullptr);
    EXPECT_TRUE(log.Contains("nested too deeply"));
    EXPECT_EQ(SceneManager::LoadScene("Nowhere"), nullptr);
    EXPECT_TRUE(log.Contains("Nowhere"));
}

// The documented limit is in objects: a tree exactly that deep loads, one level more is refused
// (a 128-deep tree used to hit the JSON reader's level limit first).
TEST_F(SceneTest, ObjectNestingLimitCountsObjects) {
    // Builds a single chain with one child per level: depth - 1 wrappers around one leaf, so
    // chain(3) is n, n, leaf. Each wrapper opens a map and a list, and the second loop closes the
    // same number of both. At 128 objects the JSON is therefore 257 levels deep: 2 for the
    // document, 2 for each of 127 wrappers and 1 for the leaf.
    auto chain = [](int depth) {
        std::string text = R"({"objects": [)";
        for (int i = 1; i < depth; ++i) text += R"({"name": "n", "children": [)";
        text += R"({"name": "leaf"})";
        for (int i = 1; i < depth; ++i) text += "]}";
        return text + "]}";
    };
    struct Case {
        int depth;
        bool complete;
    };
    for (Case c : {Case{128, true}, Case{ObjectTree::MAX_DEPTH, true}, Case{ObjectTree::MAX_DEPTH + 2, false}}) {
        SCOPED_TRACE(c.depth);
        testsupport::LogCapture log;
        Scene* s = SceneManager::LoadSceneFromJson(chain(c.depth));
        // Even the chain that is too deep must return a scene. The excess shows only in the number
        // of objects built and in the log.
        ASSERT_NE(s, nullptr);
        auto roots = s->GetRootGameObjects();
        const GameObject* go = roots.empty() ? nullptr : roots[0];
        int depth = 0;
        // Following the first child is enough to measure the tree, since no object in the chain
        // has more than one.
        while (go) {
            ++depth;
            go = go->childCount() ? go->children()[0] : nullptr;
        }
        EXPECT_EQ(depth == c.depth, c.complete) << "built " << depth;
        EXPECT_EQ(log.Contains("nested too deeply"), !c.complete);
    }
}

TEST_F(SceneTest, InstantiateCopiesTheTreeWithFields) {
    SceneManager::LoadSceneFromJson(LAUNCH_SCENE);
    GameObject* root = GameObject::Find("UIRoot");
    auto* rt = dynamic_cast<RectTransform*>(root->transform());
    rt->SetOffsetMin({5, 6});
    // The root has no Recorder itself, so this reaches the one on LaunchLayer. Changing it to 42,
    // away from the 3 in the JSON, shows later that the copy takes live values and not those of
    // the document.
    root->GetComponentInChildren<Recorder>()->counter = 42;
    // Drops the events of the load, so that the lists checked below belong to the copy alone.
    Events().clear();

    // The clone gets a different name, so paths that begin with UIRoot still lead to the original
    // in the rest of this test.
    GameObject* copy = Object::Instantiate(*root);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName(), "UIRoot(Clone)");
    EXPECT_NE(copy, root);
    ASSERT_EQ(copy->childCount(), 2u);
    auto* copiedLayer = copy->FindChild("LaunchLayer");
    ASSERT_NE(copiedLayer, nullptr);
    EXPECT_NE(copiedLayer, root->FindChild("LaunchLayer"));
    EXPECT_EQ(copiedLayer->GetComponent<Recorder>()->counter, 42);
    EXPECT_EQ(dynamic_cast<RectTransform*>(copy->transform())->offsetMin(), Vector2(5, 6));
    EXPECT_FALSE(copy->FindChild("Hidden")->activeSelf());
    // The copy is independent of the original.
    copiedLayer->GetComponent<Recorder>()->counter = 1;
    EXPECT_EQ(root->FindChild("LaunchLayer")->GetComponent<Recorder>()->counter, 42);
    // It woke up like a new object: the copied layer recorder, not the hidden one.
    EXPECT_EQ(EventsOf("layer."), (std::vector<std::string>{"layer.Awake", "layer.OnEnable"}));
    EXPECT_TRUE(EventsOf("deep.").empty());

    // Under a parent, from a template.
    auto tmpl =
        ObjectTemplate::FromJson("Dialog", R"({"name": "Dialog", "components": [{"type": "Recorder", "label": "dlg"}],
        "children": [{"name": "Ok"}]})");
    ASSERT_NE(tmpl, nullptr);
    // The parent is active, so the new dialog can be found by its full path straight away. The
    // second instance below gets no parent and becomes a root.
    GameObject* dlg = Object::Instantiate(*tmpl, GameObject::Find("UIRoot/LaunchLayer"));
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(GameObject::Find("UIRoot/LaunchLayer/Dialog(Clone)/Ok"), dlg->FindChild("Ok"));
    GameObject* dlg2 = Object::Instantiate(*tmpl);
    EXPECT_EQ(dlg2->parent(), nullptr);
    EXPECT_EQ(EventsOf("dlg.Awake").size(), 2u);
    // An empty list is valid JSON but not an object description, so the result is null and not an
    // empty template.
    EXPECT_EQ(ObjectTemplate::FromJson("bad", "[]"), nullptr);
}

TEST_F(SceneTest, FindObjectOfTypeLooksAcrossLoadedScenes) {
    EXPECT_EQ(Object::FindObjectOfType<Recorder>(), nullptr);
    SceneManager::LoadSceneFromJson(LAUNCH_SCENE);
    SceneManager::LoadSceneFromJson(
        R"({"name": "Second", "objects": [{"name": "X", "components": [{"type": "Recorder", "label": "x"}]}]})",
        LoadSceneMode::Additive);
    Recorder* first = Object::FindObjectOfType<Recorder>();
    ASSERT_NE(first, nullptr);
    // The first match comes from the scene loaded first, in tree order, and so it is the layer and
    // not x from Second.
    EXPECT_EQ(first->label, "layer");
    // Active objects only, unless asked; the disabled component on an active object counts.
    EXPECT_EQ(Object::FindObjectsOfType<Recorder>().size(), 3u);
    // Launch gives layer, launcher and deep, and Second gives x. Leaving out deep, whose parent is
    // inactive, makes the 3 above, and including it makes 4.
    EXPECT_EQ(Object::FindObjectsOfType<Recorder>(true).size(), 4u);
}

TEST_F(SceneTest, TypeRegistryFindsAndMakesComponentsByName) {
    RegisterCoreTypes();
    // IsA follows the chain of bases upwards, so it holds over several steps but not from base to
    // derived, and an unknown name gives false.
    EXPECT_TRUE(TypeRegistry::IsA("RectTransform", "Transform"));
    EXPECT_TRUE(TypeRegistry::IsA("RectTransform", "Component"));
    EXPECT_TRUE(TypeRegistry::IsA("Recorder", "Object"));
    EXPECT_FALSE(TypeRegistry::IsA("Transform", "RectTransform"));
    EXPECT_FALSE(TypeRegistry::IsA("Nope", "Object"));
    ASSERT_NE(TypeRegistry::Find("MonoBehaviour"), nullptr);
    // The base is a pointer to the registered entry itself, so two types can be compared by
    // address.
    EXPECT_EQ(TypeRegistry::Find("MonoBehaviour")->base, TypeRegistry::Find("Component"));

    auto* go = GameObject::Create("g");
    Component* c = go->AddComponent("Recorder");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(go->GetComponent<Recorder>(), c);
    EXPECT_EQ(go->GetComponent("Recorder"), c);
    EXPECT_EQ(go->GetComponent("Component"), go->transform());  // first match in order
    // A RectTransform takes the place of the Transform, keeping the placement.
    go->transform()->SetLocalPosition({1, 2, 3});
    // From here on transform() returns a different object, so code that kept the earlier pointer
    // has to fetch it again.
    Component* rect = go->AddComponent("RectTransform");
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(go->transform(), rect);
    EXPECT_EQ(go->transform()->localPosition(), Vector3(1, 2, 3));

    testsupport::LogCapture log;
    EXPECT_EQ(go->AddComponent("Nope"), nullptr);
    EXPECT_EQ(go->AddComponent("GameObject"), nullptr);
    EXPECT_EQ(go->AddComponent("Transform"), nullptr);  // a RectTransform does not go back
    // Each of the three refusals logs one error: an unknown name, a type that is not a component,
    // and a Transform where a RectTransform already stands.
    EXPECT_EQ(log.Errors().size(), 3u);

    // Code outside C++ types (the Lua layer) registers names with their own factory.
    TypeRegistry::Register("ScriptBehaviour", "MonoBehaviour", [] { return std::make_shared<Recorder>(); });
    EXPECT_NE(go->AddComponent("ScriptBehaviour"), nullptr);
}

TEST_F(SceneTest, RectTransformCornersAndRect) {
    RectTransform rt;
    rt.SetAnchorMin({0, 0});
    rt.SetAnchorMax({1, 1});
    rt.SetOffsetMin({10, 20});
    rt.SetOffsetMax({-30, -40});
    EXPECT_EQ(rt.offsetMin(), Vector2(10, 20));
    EXPECT_EQ(rt.offsetMax(), Vector2(-30, -40));
    // With stretched anchors the size is relative to the parent: -30 - 10 = -40 across and -40 -
    // 20 = -60 up. In a 200 x 100 parent that leaves 160 x 40, starting at (10, 20).
    EXPECT_EQ(rt.sizeDelta(), Vector2(-40, -60));
    EXPECT_EQ(rt.GetRect(Rect(0, 0, 200, 100)), Rect(10, 20, 160, 40));
    rt.StretchToFill();
    EXPECT_EQ(rt.GetRect(Rect(0, 0, 200, 100)), Rect(0, 0, 200, 100));
    // A fixed-size element centred on its anchor.
    RectTransform box;
    box.SetSizeDelta({50, 20});
    box.SetAnchoredPosition({10, 0});
    // The anchor is the parent's centre, (100, 50). Moved by 10 it becomes (110, 50), and half of
    // 50 x 20 taken off gives the corner (85, 40).
    EXPECT_EQ(box.GetRect(Rect(0, 0, 200, 100)), Rect(85, 40, 50, 20));
}
