// Entries fading out and entries played backwards: events, complete, attachments and draw order
// of an entry being replaced under its thresholds; reversed entries firing their keys walking
// backwards, across a loop's wrap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/skeleton/Attachment.h"
#include "tests/engine_skeleton/SkeletonFixture.h"

namespace {

using namespace engine::spine;

// "beat" (1 s) fires "hit" at 0.2 and "kick" at 0.7, shows "b" in slot "s" and draws "t" first;
// "rest" (2 s) only turns the root. Setup: "s" shows "a", order "st".
const char* SKELETON = R"({
  "bones": [{"name": "root"}],
  "slots": [{"name": "s", "bone": "root", "attachment": "a"}, {"name": "t", "bone": "root"}],
  "skins": [{"name": "default", "attachments": {"s": {"a": {"width": 1, "height": 1}, "b": {"width": 2, "height": 2}}}}],
  "events": {"hit": {}, "kick": {}},
  "animations": {
    "beat": {"slots": {"s": {"attachment": [{"time": 0, "name": "b"}]}},
             "bones": {"root": {"rotate": [{"time": 0, "value": 0}, {"time": 1, "value": 0}]}},
             "drawOrder": [{"time": 0, "offsets": [{"slot": "s", "offset": 1}]}],
             "events": [{"time": 0.2, "name": "hit"}, {"time": 0.7, "name": "kick"}]},
    "rest": {"bones": {"root": {"rotate": [{"time": 0, "value": 10}, {"time": 2, "value": 10}]}}}
  }
})";

class MixingOutTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = skeltest::Read(SKELETON);
        ASSERT_TRUE(data);
        skeleton = std::make_shared<Skeleton>(data);
        state = std::make_shared<AnimationState>(std::make_shared<AnimationStateData>(data));
        state->complete = [this](TrackEntry& e) { log.push_back("complete " + e.animation->name()); };
        state->event = [this](TrackEntry& e, const Event& ev) {
            log.push_back(e.animation->name() + " " + ev.data->name);
        };
    }
    void Step(float dt) {
        state->Update(dt);
        state->Apply(*skeleton);
    }
    // "beat" played to 0.6, then "rest" replacing it over a mix of 1 s.
    TrackEntry* ReplaceBeat() {
        TrackEntry* beat = state->SetAnimation(0, "beat", false);
        Step(0);
        Step(0.6f);
        state->SetAnimation(0, "rest", true)->mixDuration = 1;
        log.clear();
        return beat;
    }
    std::string Shown() {
        const Attachment* a = skeleton->FindSlot("s")->attachment();
        return a ? a->name : "";
    }
    std::string Order() {
        std::string out;
        for (const Slot* s : skeleton->drawOrder()) out += s->data().name;
        return out;
    }

    std::shared_ptr<SkeletonData> data;
    std::shared_ptr<Skeleton> skeleton;
    std::shared_ptr<AnimationState> state;
    std::vector<std::string> log;
};

TEST_F(MixingOutTest, EventsFireWhileTheMixIsBelowTheThresholdAndCompleteAlways) {
    struct Case {
        float threshold;
        bool kickFires;  // "kick" at 0.7 is passed when the mix is 0.2
    } cases[] = {{0, false}, {0.15f, false}, {0.25f, true}, {1, true}};
    for (const Case& c : cases) {
        SetUp();
        ReplaceBeat()->eventThreshold = c.threshold;
        Step(0.2f);
        EXPECT_EQ(log, c.kickFires ? std::vector<std::string>{"beat kick"} : std::vector<std::string>{})
            << "threshold " << c.threshold;
        log.clear();
        Step(0.3f);  // "beat" passes its end while still fading out
        EXPECT_EQ(log, std::vector<std::string>{"complete beat"}) << "threshold " << c.threshold;
    }
}

TEST_F(MixingOutTest, AttachmentAndDrawOrderKeysShowBelowTheirThresholds) {
    struct Case {
        float attachmentThreshold, drawOrderThreshold, step;
        const char* shown;
        const char* order;
    } cases[] = {
        {0, 0, 0.2f, "a", "st"},        // default: the setup pose at once
        {0.5f, 0, 0.2f, "b", "st"},     // mix 0.2: the attachment key still shows
        {0, 0.5f, 0.2f, "a", "ts"},     // and the draw order alone
        {0.5f, 0.5f, 0.2f, "b", "ts"},  //
        {0.5f, 0.5f, 0.6f, "a", "st"},  // mix 0.6: past both
    };
    for (const Case& c : cases) {
        SetUp();
        TrackEntry* beat = ReplaceBeat();
        EXPECT_EQ(Shown(), "b");
        beat->attachmentThreshold = c.attachmentThreshold;
        beat->drawOrderThreshold = c.drawOrderThreshold;
        Step(c.step);
        EXPECT_EQ(Shown(), c.shown) << c.attachmentThreshold << " " << c.drawOrderThreshold << " " << c.step;
        EXPECT_EQ(Order(), c.order) << c.attachmentThreshold << " " << c.drawOrderThreshold << " " << c.step;
    }
}

TEST_F(MixingOutTest, ReversedEntryFiresItsEventsBackwards) {
    TrackEntry* beat = state->SetAnimation(0, "beat", true);
    beat->reverse = true;
    Step(0);  // at the end: nothing passed yet
    EXPECT_TRUE(log.empty());
    Step(0.4f);  // animation time 0.6
    EXPECT_EQ(log, std::vector<std::string>{"beat kick"});
    log.clear();
    Step(0.7f);  // through the start: the pass ends with "hit", the next starts at 0.9
    EXPECT_EQ(log, (std::vector<std::string>{"beat hit", "complete beat"}));
    log.clear();
    Step(0.85f);  // animation time 0.05: both keys in one step, the later first
    EXPECT_EQ(log, (std::vector<std::string>{"beat kick", "beat hit"}));
}

TEST_F(MixingOutTest, ReversedOnceFiresEachKeyOnceAndCompletes) {
    TrackEntry* beat = state->SetAnimation(0, "beat", false);
    beat->reverse = true;
    for (int i = 0; i < 8; ++i) Step(0.25f);
    EXPECT_EQ(log, (std::vector<std::string>{"beat kick", "beat hit", "complete beat"}));
}

}  // namespace
