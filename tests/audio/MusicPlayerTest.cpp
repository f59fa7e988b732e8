// The music player as heard: cross-fades read from the mixed samples' amplitude (which track
// plays is told by its pitch: zero crossings per block), the fade-time corner cases, mute, stop
// and pause during fades.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "audio/SingleAudioPlayerWithFade.h"
#include "engine/assets/AudioClip.h"
#include "tests/audio/AudioFixture.h"

namespace {

using audiotest::AudioFixture;

// Periods of 128 and 32 samples: each block reaches the tone's peak exactly.
constexpr double LOW_HZ = 375, HIGH_HZ = 1500;

struct Heard {
    char track;  // 'a' (low), 'b' (high) or '-' (silence)
    float level;
};

class MusicPlayerTest : public AudioFixture {
protected:
    void SetUp() override {
        AudioFixture::SetUp();
        a = testsupport::ToneClip("a", LOW_HZ, 1.0f, 4.0);
        b = testsupport::ToneClip("b", HIGH_HZ, 1.0f, 4.0);
    }
    GameAudio::SingleAudioPlayerWithFade* Player() const {
        return static_cast<GameAudio::SingleAudioPlayerWithFade*>(manager->BgmPlayer());
    }
    // Track a playing at full volume, then the capture cleared.
    void PlayAFully() {
        manager->PlayBGM(a.get());
        Frames(40);
        capture->Clear();
    }
    Heard Block(std::size_t i) const {
        const float peak = capture->Peak(i);
        if (peak < 1e-6f) return {'-', 0};
        return {capture->ZeroCrossings(i) < 25 ? 'a' : 'b', peak};
    }
    void ExpectHeard(std::size_t from, const std::vector<Heard>& expected) const {
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const Heard h = Block(from + i);
            EXPECT_EQ(h.track, expected[i].track) << "block " << from + i;
            EXPECT_NEAR(h.level, expected[i].level, 0.002) << "block " << from + i;
        }
    }

    std::shared_ptr<engine::AudioClip> a, b;
};

TEST_F(MusicPlayerTest, CrossFadeFallsLinearlyToZeroThenRisesOnTheNewTrack) {
    PlayAFully();
    manager->PlayBGM(b.get());
    Frames(70);
    // Frame f of the change: the fade-out reaches 0 in frame 32, which starts b and already
    // advances its fade-in; b is at full volume from frame 63 on.
    std::vector<Heard> expected;
    for (int f = 1; f <= 70; ++f) {
        if (f < 32) expected.push_back({'a', 1 - f / 32.0f});
        else expected.push_back({'b', std::min(1.0f, (f - 31) / 32.0f)});
    }
    ExpectHeard(0, expected);
    EXPECT_TRUE(b->GetName() == Player()->Source()->clip()->GetName());
}

TEST_F(MusicPlayerTest, FadeTimesOfZero) {
    struct Case {
        float fadeOut, fadeIn;
        std::size_t firstBlockOfB;
        float firstLevelOfB;
    };
    const std::vector<Case> cases = {
        {0, 0.5f, 0, 1 / 32.0f},  // switches at once, fading in
        {0, 0, 0, 1},             // switches at once at full volume
        {0.5f, 0, 31, 1},         // fades out, then b at full volume
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fade out " << c.fadeOut << ", in " << c.fadeIn);
        TearDown();
        SetUp();
        PlayAFully();
        manager->FadeOutTime = c.fadeOut;
        manager->FadeInTime = c.fadeIn;
        manager->PlayBGM(b.get());
        Frames(40);
        for (std::size_t i = 0; i < c.firstBlockOfB; ++i) EXPECT_EQ(Block(i).track, 'a') << i;
        ExpectHeard(c.firstBlockOfB, {{'b', c.firstLevelOfB}});
    }
}

TEST_F(MusicPlayerTest, FromSilenceATrackStartsAtOnceAndFadesIn) {
    manager->PlayBGM(a.get());
    Frames(33);
    ExpectHeard(0, {{'a', 1 / 32.0f}, {'a', 2 / 32.0f}});
    ExpectHeard(31, {{'a', 1}, {'a', 1}});
}

TEST_F(MusicPlayerTest, MutedDuringAFadeStaysSilentWhileTheNextTrackStillStarts) {
    PlayAFully();
    manager->PlayBGM(b.get());
    Frames(5);
    manager->MuteBGM(true);
    Frames(60);
    for (std::size_t i = 5; i < 65; ++i) EXPECT_EQ(Block(i).track, '-') << i;
    ASSERT_TRUE(Player()->Source()->isPlaying());
    EXPECT_EQ(Player()->Source()->clip()->GetName(), "b");
    capture->Clear();
    manager->MuteBGM(false);
    Frames(1);
    ExpectHeard(0, {{'b', 1}});
}

TEST_F(MusicPlayerTest, StopDuringAFadeOut) {
    // StopBGM cancels the pending track; Stop by the old track's name only stops that track.
    struct Case {
        const char* what;
        bool stopAll;
    };
    for (const Case c : {Case{"StopBGM", true}, Case{"Stop(a)", false}}) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        PlayAFully();
        manager->PlayBGM(b.get());
        Frames(5);
        if (c.stopAll) manager->StopBGM();
        else Player()->Stop("a");
        Frames(60);
        for (std::size_t i = 5; i < 31; ++i) EXPECT_EQ(Block(i).track, '-') << i;
        if (c.stopAll) {
            for (std::size_t i = 31; i < 65; ++i) EXPECT_EQ(Block(i).track, '-') << i;
            EXPECT_FALSE(Player()->Source()->isPlaying());
        } else {
            ExpectHeard(31, {{'b', 1 / 32.0f}, {'b', 2 / 32.0f}});
        }
    }
}

TEST_F(MusicPlayerTest, PauseAndResumeByName) {
    PlayAFully();
    struct Step {
        const char* what;
        void (*act)(GameAudio::SingleAudioPlayerWithFade&);
        char heard;
    };
    const std::vector<Step> steps = {
        {"pause another name", [](auto& p) { p.Pause("b"); }, 'a'},
        {"pause a", [](auto& p) { p.Pause("a"); }, '-'},
        {"resume another name", [](auto& p) { p.Resume("b"); }, '-'},
        {"resume a", [](auto& p) { p.Resume("a"); }, 'a'},
        {"source paused behind the player's back", [](auto& p) { p.Source()->Pause(); }, '-'},
        {"resume without an earlier pause", [](auto& p) { p.Resume("a"); }, '-'},
        {"resume all without an earlier pause", [](auto& p) { p.ResumeAll(); }, '-'},
        {"pause all, resume all",
         [](auto& p) {
             p.PauseAll();
             p.ResumeAll();
         },
         'a'},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        capture->Clear();
        s.act(*Player());
        Frames(1);
        EXPECT_EQ(Block(0).track, s.heard);
    }
}

TEST_F(MusicPlayerTest, AChangeDuringAFadeInLetsTheFadeInWriteLastUntilItEnds) {
    manager->PlayBGM(a.get());
    Frames(10);  // a fading in: 10/32
    capture->Clear();
    manager->PlayBGM(b.get());
    Frames(30);
    // Both fades run: the fade-in of a writes last, so a keeps rising to full by its frame 32,
    // after which the fade-out alone sets the level.
    ExpectHeard(0, {{'a', 11 / 32.0f}, {'a', 12 / 32.0f}});
    ExpectHeard(21, {{'a', 1}, {'a', 1 - 23 / 32.0f}, {'a', 1 - 24 / 32.0f}});
}

}  // namespace
