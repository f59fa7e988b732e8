// The skeleton flip track's mixer: defaults recorded on the first frame, the greatest weight
// wins, defaults back in gaps and weak fades, restored when the graph stops; and the same
// through a director playing a timeline read from JSON.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/runtime/Engine.h"
#include "engine/skeleton/Bone.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonDataAsset.h"
#include "engine/skeleton/SkeletonFlipTrack.h"
#include "engine/skeleton/SpineSkeletonFlipClip.h"
#include "engine/timeline/PlayableDirector.h"
#include "engine/timeline/TimelineFormat.h"
#include "engine/timeline/TimelineTypes.h"
#include "tests/engine_skeleton/TestCharacter.h"

namespace {

using namespace engine;

struct Input {
    float weight;
    bool flipX, flipY;
};

struct MixCase {
    const char* name;
    std::vector<Input> inputs;
    bool flipX, flipY;  // expected; the skeleton's defaults are flipX = true, flipY = false
};

const MixCase CASES[] = {
    {"one clip", {{1, false, true}}, false, true},
    {"cross-fade 0.4 0.6 shows the second", {{0.4f, true, true}, {0.6f, false, true}}, false, true},
    {"cross-fade 0.6 0.4 shows the first", {{0.6f, false, true}, {0.4f, true, true}}, false, true},
    {"tie keeps the earlier", {{0.5f, false, false}, {0.5f, true, true}}, false, false},
    {"gap returns the defaults", {{0, false, true}, {0, false, true}}, true, false},
    {"one clip easing in keeps its flips", {{0.3f, false, true}, {0, true, true}}, false, true},
    {"two weak clips give way to the defaults", {{0.2f, false, true}, {0.1f, false, true}}, true, false},
    {"two clips summing high keep the greatest", {{0.45f, false, true}, {0.35f, false, false}}, false, true},
};

class FlipMixerTest : public ::testing::TestWithParam<MixCase> {
protected:
    void SetUp() override {
        Engine::Reset();
        RegisterTimelineTypes();
        RegisterSkeletonTypes();
        asset = skeltest::CharacterAsset("flipper");
        renderer = GameObject::Create("Hero")->AddComponent<SkeletonAnimation>();
        renderer->SetSkeletonDataAsset(asset);
        ASSERT_TRUE(renderer->Initialize());
        renderer->skeleton()->SetFlipX(true);
        director = GameObject::Create("Director")->AddComponent<PlayableDirector>();
        director->playOnAwake = false;
    }
    void TearDown() override { Engine::Reset(); }

    FrameInfo Frame(const std::vector<Input>& inputs) {
        clips.clear();
        clips.reserve(inputs.size());
        FrameInfo f;
        for (const Input& in : inputs) {
            auto flip = std::make_shared<SpineSkeletonFlipClip>();
            flip->template_->flipX = in.flipX;
            flip->template_->flipY = in.flipY;
            TimelineClip c;
            c.asset = flip;
            clips.push_back(std::move(c));
        }
        for (std::size_t i = 0; i < inputs.size(); ++i) f.inputs.push_back({&clips[i], inputs[i].weight, 0});
        return f;
    }

    std::shared_ptr<SkeletonDataAsset> asset;
    SkeletonAnimation* renderer = nullptr;
    PlayableDirector* director = nullptr;
    std::vector<TimelineClip> clips;
};

TEST_P(FlipMixerTest, Weights) {
    SpineSkeletonFlipMixerBehaviour mixer;
    mixer.ProcessFrame(*director, renderer, Frame(GetParam().inputs));
    EXPECT_TRUE(mixer.defaultFlipX);
    EXPECT_FALSE(mixer.defaultFlipY);
    EXPECT_EQ(renderer->skeleton()->flipX(), GetParam().flipX);
    EXPECT_EQ(renderer->skeleton()->flipY(), GetParam().flipY);
}

INSTANTIATE_TEST_SUITE_P(Cases, FlipMixerTest, ::testing::ValuesIn(CASES), [](const auto& param) {
    std::string n = param.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST_F(FlipMixerTest, DefaultsRecordedOnceAndRestoredOnStop) {
    SpineSkeletonFlipMixerBehaviour mixer;
    mixer.ProcessFrame(*director, renderer, Frame({{1, false, true}}));
    // A later frame does not take the clip's flips as the defaults.
    mixer.ProcessFrame(*director, renderer, Frame({{1, false, true}}));
    EXPECT_TRUE(mixer.defaultFlipX);
    mixer.OnGraphStop(*director, renderer);
    EXPECT_TRUE(renderer->skeleton()->flipX());
    EXPECT_FALSE(renderer->skeleton()->flipY());
    // After a stop the next frame records again.
    renderer->skeleton()->SetFlipY(true);
    mixer.ProcessFrame(*director, renderer, Frame({}));
    EXPECT_TRUE(mixer.defaultFlipY);
}

TEST_F(FlipMixerTest, NoSkeletonBoundDoesNothing) {
    SpineSkeletonFlipMixerBehaviour mixer;
    mixer.ProcessFrame(*director, nullptr, Frame({{1, false, true}}));
    mixer.ProcessFrame(*director, director, Frame({{1, false, true}}));
    mixer.OnGraphStop(*director, nullptr);
    EXPECT_TRUE(renderer->skeleton()->flipX());
    // A stop before any frame has no recorded defaults to put back.
    mixer.OnGraphStop(*director, renderer);
    EXPECT_TRUE(renderer->skeleton()->flipX());
}

TEST_F(FlipMixerTest, DirectorPlaysAFlipTrackFromJson) {
    std::string error;
    auto timeline =
        TimelineFormat::Parse("flips", R"({"tracks": [{"type": "SpineSkeletonFlipTrack", "name": "Flip", "clips": [
        {"start": 0, "duration": 1, "template": {"flipX": false, "flipY": true}},
        {"start": 2, "duration": 1, "template": {"flipX": false, "flipY": false}}]}]})",
                              error);
    ASSERT_TRUE(timeline) << error;
    director->SetPlayableAsset(timeline);
    director->extrapolationMode = DirectorWrapMode::Hold;
    director->SetGenericBinding("Flip", renderer);
    director->Play();
    spine::Skeleton& s = *renderer->skeleton();
    auto flips = [&] { return std::string(s.flipX() ? "X" : "-") + (s.flipY() ? "Y" : "-"); };
    std::vector<std::string> seen;
    for (int i = 0; i < 14; ++i) {
        Engine::Step(0.25);
        if (i % 4 == 1) seen.push_back(flips());  // 0.5, 1.5, 2.5, 3.5 s
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"-Y", "X-", "--", "--"}));
    director->Stop();
    EXPECT_EQ(flips(), "X-");
}

}  // namespace

namespace {

// The skeleton animation track: a clip poses the bound skeleton over its own state's pose, and
// two overlapping clips cross-fade by weight.
TEST(SkeletonAnimationTrackTest, ClipsPoseAndCrossFade) {
    using namespace engine;
    Engine::Reset();
    RegisterTimelineTypes();
    RegisterSkeletonTypes();
    auto asset = skeltest::CharacterAsset("tracked");
    auto* hero = GameObject::Create("Hero")->AddComponent<SkeletonAnimation>();
    hero->SetSkeletonDataAsset(asset);
    ASSERT_TRUE(hero->Initialize());
    std::string error;
    // "wave" holds armR at -20 + 80 at its start; the second clip, "idle", leaves armR at setup.
    auto timeline =
        TimelineFormat::Parse("moves", R"({"tracks": [{"type": "SpineAnimationStateTrack", "name": "Body", "clips": [
        {"start": 0, "duration": 2, "animation": "wave", "loop": false, "timeScale": 0},
        {"start": 1, "duration": 2, "animation": "idle"}]}]})",
                              error);
    ASSERT_TRUE(timeline) << error;
    auto* director = GameObject::Create("Director")->AddComponent<PlayableDirector>();
    director->playOnAwake = false;
    director->timeUpdateMode = DirectorUpdateMode::Manual;
    director->SetPlayableAsset(timeline);
    director->SetGenericBinding("Body", hero);
    director->Play();
    // Each evaluation starts from the setup pose, as the skeleton's own state (playing nothing
    // here) leaves it every frame.
    auto armAt = [&](double t) {
        hero->skeleton()->SetToSetupPose();
        director->SetTime(t);
        director->Evaluate();
        return hero->skeleton()->FindBone("armR")->rotation;
    };
    EXPECT_NEAR(armAt(0.5), 60, 1e-3f);
    // Halfway through the overlap both weigh 0.5; "idle" leaves the arm alone, so the arm goes
    // half way from the pose to the wave's.
    EXPECT_NEAR(armAt(1.5), (60 + -20) / 2.0f, 1e-2f);
    EXPECT_NEAR(armAt(2.5), -20, 1e-3f);
    // The head: both clips animate it (-6 held by "wave", 5 half a second into "idle"): their
    // weighted mean.
    hero->skeleton()->SetToSetupPose();
    director->SetTime(1.5);
    director->Evaluate();
    EXPECT_NEAR(hero->skeleton()->FindBone("head")->rotation, -6 * 0.5f + 5 * 0.5f, 1e-2f);
    Engine::Reset();
}

}  // namespace
