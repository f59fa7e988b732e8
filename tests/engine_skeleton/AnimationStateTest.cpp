// Animation states: cross-fade weights over a mix, per-pair and default mix durations, the
// listeners' order, queued and empty animations, holdPrevious, reverse, time scales.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine_skeleton/SkeletonFixture.h"

namespace {

using namespace engine::spine;

// "a" holds rotation +100 and x +10; "b" holds rotation -100 and scale x 2; "short" lasts 1 s
// with an event at 0.5; "long" lasts 2 s.
const char* SKELETON = R"({
  "bones": [{"name": "root"}, {"name": "b", "parent": "root"}],
  "events": {"hit": {}},
  "animations": {
    "a": {"bones": {"b": {"rotate": [{"time": 0, "value": 100}, {"time": 1, "value": 100}],
                          "translate": [{"time": 0, "x": 10, "y": 0}]}}},
    "b": {"bones": {"b": {"rotate": [{"time": 0, "value": -100}, {"time": 1, "value": -100}],
                          "scale": [{"time": 0, "x": 2, "y": 1}]}}},
    "short": {"bones": {"b": {"rotate": [{"time": 0, "value": 0}, {"time": 1, "value": 90}]}},
              "events": [{"time": 0.5, "name": "hit"}]},
    "long": {"bones": {"b": {"rotate": [{"time": 0, "value": 0}, {"time": 2, "value": 0}]}}}
  }
})";

class AnimationStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = skeltest::Read(SKELETON);
        ASSERT_TRUE(data);
        skeleton = std::make_shared<Skeleton>(data);
        stateData = std::make_shared<AnimationStateData>(data);
        state = std::make_shared<AnimationState>(stateData);
        auto record = [this](const char* kind) {
            return [this, kind](TrackEntry& e) { log.push_back(std::string(kind) + " " + e.animation->name()); };
        };
        state->start = record("start");
        state->interrupt = record("interrupt");
        state->end = record("end");
        state->complete = record("complete");
        state->dispose = record("dispose");
        state->event = [this](TrackEntry& e, const Event& ev) {
            log.push_back("event " + e.animation->name() + " " + ev.data->name);
        };
    }
    void Step(float dt) {
        state->Update(dt);
        state->Apply(*skeleton);
    }
    Bone& bone() { return *skeleton->FindBone("b"); }

    std::shared_ptr<SkeletonData> data;
    std::shared_ptr<Skeleton> skeleton;
    std::shared_ptr<AnimationStateData> stateData;
    std::shared_ptr<AnimationState> state;
    std::vector<std::string> log;
};

TEST_F(AnimationStateTest, CrossFadeWeightsOverTheMix) {
    stateData->SetMix("a", "b", 1);
    state->SetAnimation(0, "a", true);
    Step(0);
    EXPECT_FLOAT_EQ(bone().rotation, 100);
    state->SetAnimation(0, "b", true);
    // m = mixTime / mixDuration. Shared rotation: a + (b - a) m; x only in "a": back to setup by
    // 1 - m; scale only in "b": in from setup by m.
    struct Case {
        float dt, m;
    } steps[] = {{0, 0}, {0.25f, 0.25f}, {0.25f, 0.5f}, {0.25f, 0.75f}, {0.25f, 1}, {0.25f, 1}};
    for (const Case& c : steps) {
        Step(c.dt);
        EXPECT_NEAR(bone().rotation, 100 - 200 * c.m, 1e-3f) << "m " << c.m;
        EXPECT_NEAR(bone().x, 10 * (1 - c.m), 1e-4f) << "m " << c.m;
        EXPECT_NEAR(bone().scaleX, 1 + c.m, 1e-4f) << "m " << c.m;
    }
    EXPECT_FALSE(state->GetCurrent(0)->mixingFrom());
}

TEST_F(AnimationStateTest, MixDurationsPerPairElseTheDefault) {
    stateData->defaultMix = 0.2f;
    stateData->SetMix("a", "b", 0.7f);
    EXPECT_FALSE(stateData->SetMix("a", "missing", 1));
    state->SetAnimation(0, "a", true);
    Step(0);
    EXPECT_FLOAT_EQ(state->SetAnimation(0, "b", true)->mixDuration, 0.7f);
    Step(0);
    EXPECT_FLOAT_EQ(state->SetAnimation(0, "a", true)->mixDuration, 0.2f);
}

TEST_F(AnimationStateTest, ListenersInOrder) {
    state->SetAnimation(0, "short", false);
    Step(0.25f);
    Step(0.5f);  // passes the event at 0.5
    Step(0.5f);  // passes the end at 1
    state->SetAnimation(0, "long", false);
    Step(0.1f);  // no mix: the old entry goes at the next update
    Step(0.1f);
    state->ClearTrack(0);
    const std::vector<std::string> expected = {"start short",     "event short hit", "complete short",
                                               "interrupt short", "start long",      "end short",
                                               "dispose short",   "end long",        "dispose long"};
    EXPECT_EQ(log, expected);
}

TEST_F(AnimationStateTest, EntryListenersBeforeTheState) {
    TrackEntry* e = state->SetAnimation(0, "short", false);
    e->complete = [this](TrackEntry&) { log.push_back("own complete"); };
    Step(1.5f);
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[log.size() - 2], "own complete");
    EXPECT_EQ(log.back(), "complete short");
}

TEST_F(AnimationStateTest, LoopsCompleteEveryPass) {
    state->SetAnimation(0, "short", true);
    for (int i = 0; i < 10; ++i) Step(0.25f);  // 2.5 s: two passes
    int completes = 0, events = 0;
    for (const auto& l : log) completes += l == "complete short", events += l == "event short hit";
    EXPECT_EQ(completes, 2);
    EXPECT_EQ(events, 3);
}

TEST_F(AnimationStateTest, QueuedEntryStartsAfterTheLastEnds) {
    state->SetAnimation(0, "short", false);
    state->AddAnimation(0, "a", true, 0);
    Step(0.5f);
    EXPECT_EQ(state->GetCurrent(0)->animation->name(), "short");
    Step(0.5f);
    Step(0.01f);
    EXPECT_EQ(state->GetCurrent(0)->animation->name(), "a");
    // A positive delay counts from when the entry before started.
    state->SetAnimation(1, "long", false);
    state->AddAnimation(1, "b", false, 0.5f);
    Step(0.4f);
    Step(0.05f);
    EXPECT_EQ(state->GetCurrent(1)->animation->name(), "long");
    Step(0.1f);  // the update after the one that passed 0.5 switches
    Step(0.01f);
    EXPECT_EQ(state->GetCurrent(1)->animation->name(), "b");
}

TEST_F(AnimationStateTest, EmptyAnimationMixesOutAndEmptiesTheTrack) {
    state->SetAnimation(0, "a", true);
    Step(0);
    state->SetEmptyAnimation(0, 1);
    Step(0.5f);
    EXPECT_NEAR(bone().rotation, 50, 1e-3f);  // halfway back to the setup pose
    Step(0.5f);
    EXPECT_NEAR(bone().rotation, 0, 1e-3f);
    Step(0.1f);
    Step(0.1f);
    EXPECT_EQ(state->GetCurrent(0), nullptr);
}

TEST_F(AnimationStateTest, HoldPreviousKeepsTheOldPoseWhileTheNewFadesIn) {
    stateData->SetMix("a", "b", 1);
    state->SetAnimation(0, "a", true);
    Step(0);
    state->SetAnimation(0, "b", true)->holdPrevious = true;
    Step(0.5f);
    EXPECT_NEAR(bone().x, 10, 1e-4f);        // only "a" has it: held
    EXPECT_NEAR(bone().rotation, 0, 1e-3f);  // shared: still a cross-fade
}

TEST_F(AnimationStateTest, AlphaTimeScaleAndReverse) {
    TrackEntry* e = state->SetAnimation(0, "short", false);
    e->timeScale = 2;
    Step(0.25f);
    EXPECT_NEAR(bone().rotation, 45, 1e-3f);  // 0.5 s into the animation
    e->reverse = true;
    Step(0);
    EXPECT_NEAR(bone().rotation, 45, 1e-3f);  // the middle reads the same both ways
    state->timeScale = 0.5f;
    Step(0.25f);  // 0.25 s more of animation, backwards
    EXPECT_NEAR(bone().rotation, 22.5f, 1e-3f);
    e->reverse = false;
    e->alpha = 0.5f;
    Step(0);
    EXPECT_NEAR(bone().rotation, 67.5f * 0.5f, 1e-3f);
}

TEST_F(AnimationStateTest, UnknownNamesAndTracksAreRefused) {
    EXPECT_EQ(state->SetAnimation(0, "nope", true), nullptr);
    EXPECT_EQ(state->SetAnimation(-1, "a", true), nullptr);
    EXPECT_EQ(state->AddAnimation(AnimationState::MAX_TRACKS, "a", true, 0), nullptr);
    EXPECT_TRUE(log.empty());
}

TEST_F(AnimationStateTest, ListenerMaySetAnimations) {
    state->complete = [this](TrackEntry& e) {
        if (e.animation->name() == "short") state->SetAnimation(0, "a", true);
    };
    state->SetAnimation(0, "short", false);
    Step(1.1f);
    Step(0.1f);
    EXPECT_EQ(state->GetCurrent(0)->animation->name(), "a");
}

}  // namespace
