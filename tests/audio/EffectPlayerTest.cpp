// The effect player as heard: the pool's bound with a dropped effect, volume and mute on the
// sources that exist, stopping by name, and pausing and resuming the pool. Effects are constant
// levels, so the mixed level is the sum of what plays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/OverlayAudioPlayer.h"
#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "tests/audio/AudioFixture.h"

namespace {

using audiotest::AudioFixture;
using testsupport::ConstantClip;

class EffectPlayerTest : public AudioFixture {
protected:
    GameAudio::OverlayAudioPlayer* Player() const {
        return static_cast<GameAudio::OverlayAudioPlayer*>(manager->SfxPlayer());
    }
    // The level of the next block (every sample of it is the same).
    float NextLevel() {
        capture->Clear();
        Frames(1);
        return capture->Peak(0);
    }
    int Playing() const {
        int n = 0;
        for (auto* s : Player()->AudioSources()) n += s->isPlaying();
        return n;
    }
    std::shared_ptr<engine::AudioClip> Clip(const std::string& name, float level, std::int64_t frames = 48000) {
        clips.push_back(ConstantClip(name, level, frames));
        return clips.back();
    }
    std::vector<std::shared_ptr<engine::AudioClip>> clips;
};

TEST_F(EffectPlayerTest, ElevenOverlapAndATwelfthIsDroppedUntilOneIsFree) {
    for (int i = 0; i < 11; ++i) manager->PlaySFX(Clip("e" + std::to_string(i), 0.05f).get(), true);
    EXPECT_NEAR(NextLevel(), 0.55f, 1e-5);
    manager->PlaySFX(Clip("twelfth", 0.05f).get(), true);
    EXPECT_NEAR(NextLevel(), 0.55f, 1e-5);
    EXPECT_EQ(Player()->AudioSources().size(), 11u);
    EXPECT_EQ(Playing(), 11);
    // A source that no longer plays is reused; the pool does not grow.
    manager->StopSFXbyName("e3");
    manager->PlaySFX(Clip("thirteenth", 0.1f).get(), true);
    EXPECT_NEAR(NextLevel(), 0.6f, 1e-5);
    EXPECT_EQ(Player()->AudioSources().size(), 11u);
}

TEST_F(EffectPlayerTest, TheLimitIsReadWhenASourceIsNeeded) {
    manager->OverlayAudioLimit = 2;
    for (int i = 0; i < 5; ++i) manager->PlaySFX(Clip("e" + std::to_string(i), 0.1f).get(), true);
    EXPECT_EQ(Player()->AudioSources().size(), 3u);
    EXPECT_NEAR(NextLevel(), 0.3f, 1e-5);
}

TEST_F(EffectPlayerTest, VolumeAndMuteReachOnlyTheSourcesThatExist) {
    struct Case {
        bool muted;
        float level;  // first effect at 0.1 under SetSFXVolume(0.5), second at 0.2 played after
    };
    for (const Case c : {Case{false, 0.05f + 0.2f}, Case{true, 0.05f}}) {
        SCOPED_TRACE(c.muted);
        TearDown();
        SetUp();
        manager->PlaySFX(Clip("first", 0.1f).get(), true);
        manager->MuteSFX(c.muted);
        manager->SetSFXVolume(0.5f);  // the mute state is not consulted
        manager->PlaySFX(Clip("second", 0.2f).get(), true);
        EXPECT_NEAR(NextLevel(), c.level, 1e-5);
    }
}

TEST_F(EffectPlayerTest, StopByNameStopsOnlyTheFirstSourceOfThatClip) {
    auto twice = Clip("twice", 0.1f);
    manager->PlaySFX(twice.get(), true);
    manager->PlaySFX(twice.get(), true);
    manager->PlaySFX(Clip("other", 0.2f).get(), true);
    manager->StopSFXbyName("twice");
    EXPECT_NEAR(NextLevel(), 0.3f, 1e-5);
    manager->StopSFXbyName("nothing of that name");
    EXPECT_NEAR(NextLevel(), 0.3f, 1e-5);
    manager->StopSFX();
    EXPECT_EQ(NextLevel(), 0.0f);
}

TEST_F(EffectPlayerTest, PauseAllTakesTheWholePoolAndResumeAllGivesItBack) {
    manager->PlaySFX(Clip("loop1", 0.1f).get(), true);
    manager->PlaySFX(Clip("loop2", 0.2f).get(), true);
    manager->PlaySFX(Clip("short", 0.4f, 100).get(), false);
    Frames(1);  // the short one has ended: its source is idle
    EXPECT_EQ(Playing(), 2);
    Player()->PauseAll();
    EXPECT_EQ(Player()->PausedSources().size(), 3u);
    EXPECT_EQ(NextLevel(), 0.0f);
    Player()->ResumeAll();
    EXPECT_TRUE(Player()->PausedSources().empty());
    EXPECT_NEAR(NextLevel(), 0.3f, 1e-5);
    EXPECT_EQ(Playing(), 2);
}

TEST_F(EffectPlayerTest, PauseAndResumeByName) {
    auto twice = Clip("twice", 0.1f);
    manager->PlaySFX(twice.get(), true);
    manager->PlaySFX(twice.get(), true);
    Player()->Pause("twice");
    EXPECT_EQ(Player()->PausedSources().size(), 1u);
    EXPECT_NEAR(NextLevel(), 0.1f, 1e-5);
    Player()->Resume("other");
    EXPECT_NEAR(NextLevel(), 0.1f, 1e-5);
    Player()->Resume("twice");
    EXPECT_TRUE(Player()->PausedSources().empty());
    EXPECT_NEAR(NextLevel(), 0.2f, 1e-5);
}

TEST_F(EffectPlayerTest, DisablingThePlayerStopsThePool) {
    manager->PlaySFX(Clip("loop", 0.1f).get(), true);
    Frames(1);
    Player()->SetEnabled(false);
    EXPECT_EQ(NextLevel(), 0.0f);
    EXPECT_EQ(Playing(), 0);
}

}  // namespace
