// Clips on the Animation component over stepped frames: moving and fading, cross-fades and
// blends, wrap modes, events, unscaled time, templates, and the clip's JSON.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/AnimTypes.h"
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClipFormat.h"
#include "engine/assets/AssetTypes.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "tests/support/LogCapture.h"

namespace {

using engine::Animation;
using engine::AnimationClip;
using engine::AnimationCurve;
using engine::GameObject;
using engine::WrapMode;

class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::RegisterAnimTypes();
    }
    void TearDown() override { engine::Engine::Reset(); }
    static void Frames(int n, double dt = 0.125) {
        for (int i = 0; i < n; ++i) engine::Engine::Step(dt);
    }
    // A clip holding x of the local position at one value.
    static std::shared_ptr<AnimationClip> HoldX(const char* name, float x, float length = 1) {
        auto clip = std::make_shared<AnimationClip>(name);
        clip->SetCurve("", "Transform", "m_LocalPosition.x", AnimationCurve::Constant(0, length, x));
        return clip;
    }
};

TEST_F(AnimationTest, ClipMovesAChildAndFadesItsGroup) {
    GameObject* root = GameObject::Create("Root");
    GameObject* panel = GameObject::Create("Panel", root);
    auto* group = panel->AddComponent<engine::CanvasGroup>();
    auto* image = panel->AddComponent<engine::Image>();
    auto clip = std::make_shared<AnimationClip>("Show");
    clip->SetCurve("Panel", "Transform", "m_LocalPosition.x", AnimationCurve::Linear(0, -100, 1, 0));
    clip->SetCurve("Panel", "CanvasGroup", "m_Alpha", AnimationCurve::Linear(0, 0, 1, 1));
    clip->SetCurve("Panel", "Image", "m_Color.g", AnimationCurve::Linear(0, 1, 1, 0));
    clip->SetCurve("Panel", "Image", "m_FillAmount", AnimationCurve::Linear(0, 0, 1, 1));
    auto* anim = root->AddComponent<Animation>();
    anim->SetClip(clip);
    Frames(1);  // Start plays the default clip; the first advance is this frame's
    struct Step {
        int frames;
        float x, alpha;
    };
    for (const Step& s : std::vector<Step>{{1, -75, 0.25f}, {2, -50, 0.5f}, {4, 0, 1}}) {
        Frames(s.frames);
        EXPECT_FLOAT_EQ(panel->transform()->localPosition().x, s.x);
        EXPECT_FLOAT_EQ(group->alpha(), s.alpha);
        EXPECT_FLOAT_EQ(image->fillAmount(), s.alpha);
        EXPECT_FLOAT_EQ(image->color().g, 1 - s.alpha);
    }
    EXPECT_FALSE(anim->isPlaying());  // Once: stopped after its last frame
    Frames(2);
    EXPECT_FLOAT_EQ(panel->transform()->localPosition().x, 0);
}

TEST_F(AnimationTest, CrossFadeMovesTheWeightsOverTheFadeLength) {
    GameObject* go = GameObject::Create("Box");
    auto* anim = go->AddComponent<Animation>();
    anim->AddClip(HoldX("A", 0), "A");
    anim->AddClip(HoldX("B", 100), "B");
    anim->GetState("A")->wrapMode = WrapMode::Loop;
    anim->GetState("B")->wrapMode = WrapMode::Loop;
    anim->Play("A");
    Frames(1);
    EXPECT_FLOAT_EQ(go->transform()->localPosition().x, 0);
    anim->CrossFade("B", 0.5f);
    Frames(1);
    EXPECT_FLOAT_EQ(anim->GetState("A")->weight, 0.75f);
    EXPECT_FLOAT_EQ(anim->GetState("B")->weight, 0.25f);
    EXPECT_FLOAT_EQ(go->transform()->localPosition().x, 25);
    Frames(1);
    EXPECT_FLOAT_EQ(go->transform()->localPosition().x, 50);
    Frames(2);
    EXPECT_FLOAT_EQ(go->transform()->localPosition().x, 100);
    EXPECT_FALSE(anim->IsPlaying("A"));  // faded out: stopped
    EXPECT_TRUE(anim->IsPlaying("B"));
}

TEST_F(AnimationTest, BlendBelowFullWeightKeepsTheRestOfTheValue) {
    GameObject* go = GameObject::Create("Box");
    go->transform()->SetLocalPosition({40, 0, 0});
    auto* anim = go->AddComponent<Animation>();
    anim->AddClip(HoldX("Right", 80), "Right");
    anim->GetState("Right")->wrapMode = WrapMode::ClampForever;
    anim->Blend("Right", 0.5f, 0);
    Frames(1);
    EXPECT_FLOAT_EQ(go->transform()->localPosition().x, 60);
    EXPECT_TRUE(anim->isPlaying());
}

TEST_F(AnimationTest, WrapModesAndStateTime) {
    GameObject* go = GameObject::Create("Box");
    auto clip = std::make_shared<AnimationClip>("Slide");
    clip->SetCurve("", "Transform", "m_LocalPosition.x", AnimationCurve::Linear(0, 0, 1, 8));
    auto* anim = go->AddComponent<Animation>();
    anim->AddClip(clip, "Slide");
    struct Case {
        WrapMode mode;
        float speed;
        int frames;
        float x;
        bool playing;
    };
    const std::vector<Case> cases = {
        {WrapMode::Loop, 1, 10, 2, true},         {WrapMode::PingPong, 1, 10, 6, true},
        {WrapMode::ClampForever, 1, 10, 8, true}, {WrapMode::Once, 1, 10, 8, false},
        {WrapMode::Loop, 2, 5, 2, true},          {WrapMode::Loop, 0.5f, 4, 2, true},
    };
    for (const Case& c : cases) {
        anim->Stop();
        go->transform()->SetLocalPosition({});
        anim->GetState("Slide")->wrapMode = c.mode;
        anim->GetState("Slide")->speed = c.speed;
        anim->Play("Slide");
        Frames(c.frames);
        EXPECT_FLOAT_EQ(go->transform()->localPosition().x, c.x) << engine::WrapModeName(c.mode) << " x" << c.speed;
        EXPECT_EQ(anim->isPlaying(), c.playing) << engine::WrapModeName(c.mode);
    }
    // Sample applies a state's time at once.
    anim->Play("Slide");
    anim->GetState("Slide")->SetNormalizedTime(0.5f);
    anim->Sample();
    EXPECT_FLOAT_EQ(go->transform()->localPosition().x, 4);
    EXPECT_FLOAT_EQ(anim->GetState("Slide")->normalizedTime(), 0.5f);
}

TEST_F(AnimationTest, EventsFireWhenTheTimePassesThem) {
    GameObject* go = GameObject::Create("Box");
    auto clip = HoldX("Beat", 0);
    clip->wrapMode = WrapMode::Loop;
    std::vector<float> fired;
    engine::AnimationEvent start;
    start.time = 0;
    start.callback = [&](const engine::AnimationEvent& e) { fired.push_back(e.time); };
    engine::AnimationEvent half = start;
    half.time = 0.5f;
    clip->AddEvent(half);
    clip->AddEvent(start);
    auto* anim = go->AddComponent<Animation>();
    anim->SetClip(clip);
    Frames(1);  // starts, 0.125
    Frames(4);  // 0.625
    EXPECT_EQ(fired, (std::vector<float>{0, 0.5f}));
    Frames(8);  // 1.625: a second cycle
    EXPECT_EQ(fired, (std::vector<float>{0, 0.5f, 0, 0.5f}));
}

TEST_F(AnimationTest, EventThatRemovesClipsOrDestroysTheAnimation) {
    GameObject* go = GameObject::Create("Box");
    auto* anim = go->AddComponent<Animation>();
    auto clip = HoldX("Beat", 0);
    engine::AnimationEvent e;
    e.time = 0.25f;
    int calls = 0;
    e.callback = [&](const engine::AnimationEvent&) {
        ++calls;
        anim->RemoveClip("Beat");
        engine::Object::DestroyImmediate(go);
    };
    clip->AddEvent(e);
    clip->AddEvent(e);  // the second call meets a destroyed animation: skipped
    anim->AddClip(clip, "Beat");
    anim->Play("Beat");
    Frames(4);
    EXPECT_EQ(calls, 1);
}

TEST_F(AnimationTest, UnscaledUpdateModeRunsUnderTimeScaleZero) {
    GameObject* a = GameObject::Create("Scaled");
    GameObject* b = GameObject::Create("Unscaled");
    for (GameObject* go : {a, b}) {
        auto clip = std::make_shared<AnimationClip>("Slide");
        clip->SetCurve("", "Transform", "m_LocalPosition.x", AnimationCurve::Linear(0, 0, 1, 8));
        go->AddComponent<Animation>()->SetClip(clip);
    }
    b->GetComponent<Animation>()->updateMode = engine::AnimationUpdateMode::UnscaledTime;
    engine::Time::SetTimeScale(0);
    Frames(4);
    EXPECT_FLOAT_EQ(a->transform()->localPosition().x, 0);
    EXPECT_FLOAT_EQ(b->transform()->localPosition().x, 4);
}

TEST_F(AnimationTest, ActivationEnabledAndNumericFields) {
    GameObject* root = GameObject::Create("Root");
    GameObject* badge = GameObject::Create("Badge", root);
    auto* source = root->AddComponent<engine::AudioSource>();
    auto clip = std::make_shared<AnimationClip>("Flash");
    clip->SetCurve("Badge", "GameObject", "m_IsActive", AnimationCurve({{0, 1, 0, INFINITY}, {0.5f, 0, INFINITY, 0}}));
    clip->SetCurve("", "AudioSource", "volume", AnimationCurve::Linear(0, 1, 1, 0));
    clip->SetCurve("", "AudioSource", "m_Enabled", AnimationCurve({{0, 1, 0, INFINITY}, {0.75f, 0, INFINITY, 0}}));
    clip->SetCurve("Missing/Child", "Transform", "m_LocalPosition.x", AnimationCurve::Linear(0, 0, 1, 1));
    root->AddComponent<Animation>()->SetClip(clip);
    Frames(2);  // 0.25 (the first frame starts and advances)
    EXPECT_TRUE(badge->activeSelf());
    EXPECT_FLOAT_EQ(source->volume(), 0.75f);
    Frames(3);  // 0.625
    EXPECT_FALSE(badge->activeSelf());
    EXPECT_TRUE(source->enabled());
    Frames(2);  // 0.875
    EXPECT_FALSE(source->enabled());
}

TEST_F(AnimationTest, TemplateWithAnInlineClipPlaysAutomatically) {
    auto tmpl = engine::ObjectTemplate::FromJson("t", R"({"name": "Spinner", "components": [
        {"type": "Animation", "clip": "Spin", "clips": [
          {"name": "Spin", "wrapMode": "Loop", "curves": [
            {"path": "", "type": "Transform", "property": "localEulerAngles.z", "tangents": "linear",
             "keys": [[0, 0], [1, 360]]}]}]}]})");
    ASSERT_TRUE(tmpl);
    GameObject* go = engine::Object::Instantiate(*tmpl);
    Frames(5);  // Start in the first frame, then 0.625 s
    EXPECT_FLOAT_EQ(go->transform()->localEulerAngles().z, 225);
}

TEST_F(AnimationTest, ClipAssetsFromBundleBytes) {
    const std::string json = R"({"wrapMode": "PingPong", "curves": [
        {"path": "A", "type": "Transform", "property": "m_LocalScale.y", "keys": [
          {"time": 0, "value": 1, "inTangent": 0, "outTangent": 2}, {"time": 0.5, "value": 2, "inTangent": 2, "outTangent": 0}]}],
        "events": [{"time": 0.25, "functionName": "OnHalf", "intParameter": 3}]})";
    std::string error;
    auto made = engine::AssetTypes::Make("AnimationClip", "Assets/AssetsPackage/Anim/Pop.anim",
                                         std::vector<std::uint8_t>(json.begin(), json.end()), error);
    auto clip = std::dynamic_pointer_cast<AnimationClip>(made);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->wrapMode, WrapMode::PingPong);
    EXPECT_FLOAT_EQ(clip->length(), 0.5f);
    ASSERT_EQ(clip->events().size(), 1u);
    EXPECT_EQ(clip->events()[0].intParameter, 3);
    EXPECT_EQ(AnimationClip::Find("Assets/AssetsPackage/Anim/Pop.anim"), clip);
    // Written and read back: the same curves.
    auto again = engine::AnimationClipFormat::Parse("again", engine::AnimationClipFormat::Write(*clip), error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->curves()[0].curve, clip->curves()[0].curve);
}

TEST_F(AnimationTest, BadClipDocumentsAreRefusedWithAReason) {
    struct Case {
        const char* json;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"[1, 2]", "an animation clip is a JSON object"},
        {"{", "not JSON"},
        {R"({"curves": 3})", "'curves' is not an array"},
        {R"({"curves": [{"type": "Transform", "property": "x"}]})", "needs a 'keys' array"},
        {R"({"curves": [{"type": "Transform", "keys": []}]})", "needs 'type' and 'property'"},
        {R"({"curves": [{"type": "T", "property": "x", "keys": [{"time": 0}]}]})", "needs 'time' and 'value'"},
        {R"({"curves": [{"type": "T", "property": "x", "keys": [[0]]}]})", "a key array holds"},
        {R"({"curves": [{"type": "T", "property": "x", "keys": [], "postWrapMode": "Sometimes"}]})",
         "unknown wrap mode"},
        {R"({"events": [{"time": "soon"}]})", "'time' is not a finite number"},
        {R"({"frameRate": "fast"})", "'frameRate' is not a finite number"},
        {R"({"curves": [{"type": "T", "property": "x", "keys": [{"time": 0, "value": 0, "inWeight": "inf"}]}]})",
         "'inWeight' is not a finite number"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(engine::AnimationClipFormat::Parse("bad", c.json, error)) << c.json;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << " gave: " << error;
    }
}

}  // namespace
