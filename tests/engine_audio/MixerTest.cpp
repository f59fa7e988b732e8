// The mixer in stepped frames: the sample clock, sample-exact starts, ends, loops and pauses at
// block boundaries, and the gains a source goes through, all read from the mixed samples.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numeric>
#include <vector>

#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Time.h"
#include "tests/support/AudioCapture.h"

namespace {

using testsupport::AudioCapture;
using testsupport::ConstantClip;

// Steps the engine by fixed frame times and compares the captured output with levels worked out by
// hand. Each test puts a source on an object, steps some frames, then reads samples or a block's
// peak from the capture that `SetUp` made. With `DT` as the step, each frame mixes one `BLOCK`, so
// a frame number in the output tells which step produced it. The engine is shared state, so it is
// reset around each test, and the table tests repeat that for each case.
constexpr double DT = 1.0 / 64;  // 750 frames a block, exact in binary
// 48000 samples a second times 1/64 s gives 750 frames; it must change together with `DT`.
constexpr std::int64_t BLOCK = 750;

// sample i of every channel is (i + 1) / frames: a position can be read back from a level.
std::shared_ptr<engine::AudioClip> RampClip(std::int64_t frames) {
    std::vector<float> samples(static_cast<std::size_t>(frames) * 2);
    // Counting from 1 keeps the first sample above zero, so no position of the clip can be
    // mistaken for silence: with 1000 frames the levels run from 0.001 to 1.
    for (std::int64_t i = 0; i < frames; ++i)
        samples[2 * i] = samples[2 * i + 1] = static_cast<float>(i + 1) / static_cast<float>(frames);
    return std::make_shared<engine::AudioClip>("ramp", std::move(samples), 2, engine::AudioMixer::SAMPLE_RATE);
}

class MixerTest : public ::testing::Test {
protected:
    // The reset comes first, so the listener and the capture belong to the fresh engine and the
    // capture's frame 0 is the first one mixed.
    void SetUp() override {
        engine::Engine::Reset();
        ears = engine::GameObject::Create("ears")->AddComponent<engine::AudioListener>();
        capture = std::make_unique<AudioCapture>();
    }
    void TearDown() override {
        capture.reset();
        engine::Engine::Reset();
    }
    engine::AudioSource* Source(const std::shared_ptr<engine::AudioClip>& clip, bool loop = false) {
        auto* s = engine::GameObject::Create("speaker")->AddComponent<engine::AudioSource>();
        s->SetClip(clip.get());
        s->SetLoop(loop);
        return s;
    }
    static void Frames(int n, double dt = DT) {
        for (int i = 0; i < n; ++i) engine::Engine::Step(dt);
    }
    // Samples are interleaved in pairs, so the left one of a frame is at twice its number. There
    // is no range check: the frame must already have been mixed.
    float Left(std::int64_t frame) const { return capture->samples()[static_cast<std::size_t>(frame) * 2]; }

    // Not owned: it belongs to its game object, and each `SetUp` points it at a new listener.
    engine::AudioListener* ears = nullptr;
    std::unique_ptr<AudioCapture> capture;
};

// The second run holds steps that are not whole numbers of samples: 0.0001 s is 4.8 frames. Its
// total is 21284.8, which rounds to 21285, while cutting each step down to whole frames would give
// 21284.
TEST_F(MixerTest, MixesExactlyTheFramesOfTheGameTime) {
    const std::vector<std::vector<double>> runs = {
        std::vector<double>(60, 1.0 / 60),
        {0.02, 0.033, 0.007, 0.0001, 0.05, 1.0 / 3},
        {0.5, 0.25},  // the longest frame counts as the frame loop's maximum, for sound as for time
    };
    for (const auto& deltas : runs) {
        SCOPED_TRACE(deltas.size());
        engine::Engine::Reset();
        // Made after the reset, so it counts this run's frames alone.
        AudioCapture run;
        for (double dt : deltas) engine::Engine::Step(dt);
        const auto expected = std::llround(engine::Time::unscaledTime() * engine::AudioMixer::SAMPLE_RATE);
        EXPECT_EQ(engine::AudioMixer::mixedFrames(), expected);
        EXPECT_EQ(run.frames(), expected);
    }
}

TEST_F(MixerTest, ASoundStartsWithTheFrameThatPlaysItAndEndsOnItsLastSample) {
    engine::AudioSource* s = Source(ConstantClip("beep", 0.5f, 1000));
    Frames(1);
    s->Play();
    Frames(1);
    EXPECT_TRUE(s->isPlaying());
    // After one block 750 of the 1000 frames have been played; the last 250 end inside the next
    // block, at output frame 1750, and the rest of that block must be silent.
    Frames(2);
    EXPECT_FALSE(s->isPlaying());
    ASSERT_EQ(capture->frames(), 4 * BLOCK);
    // Exact comparison on every frame, so a start or an end that is off by a single sample fails.
    for (std::int64_t f = 0; f < 4 * BLOCK; ++f) {
        const float expected = f >= BLOCK && f < BLOCK + 1000 ? 0.5f : 0.0f;
        ASSERT_EQ(Left(f), expected) << "frame " << f;
    }
}

TEST_F(MixerTest, ALoopWrapsWithoutAGapAndAPauseHoldsItsPlace) {
    engine::AudioSource* s = Source(RampClip(1000), true);
    s->Play();
    Frames(2);  // frames 0..1499 of the output: clip positions 0..999, 0..499
    s->Pause();
    // A paused source reports that it is not playing, although it keeps its place in the clip.
    EXPECT_FALSE(s->isPlaying());
    Frames(1);  // silence
    s->UnPause();
    Frames(1);  // positions 500..999, 0..249
    // Expected level for the k-th frame the source has played, pauses not counted: k = 1500 is
    // clip position 500, level 0.501.
    auto position = [](std::int64_t k) { return static_cast<float>(k % 1000 + 1) / 1000.0f; };
    for (std::int64_t f = 0; f < 2 * BLOCK; ++f) ASSERT_FLOAT_EQ(Left(f), position(f)) << f;
    for (std::int64_t f = 2 * BLOCK; f < 3 * BLOCK; ++f) ASSERT_EQ(Left(f), 0.0f) << f;
    // Output frame 2250 carries on with played frame 1500; the silent block in between must not
    // advance the clip.
    for (std::int64_t f = 0; f < BLOCK; ++f) ASSERT_FLOAT_EQ(Left(3 * BLOCK + f), position(1500 + f)) << f;
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(MixerTest, GainsOfSourceAndListener) {
    struct Case {
        const char* what;
        std::function<void(engine::AudioSource&, engine::AudioListener&)> setUp;
        float level;
    };
    const std::vector<Case> cases = {
        {"full", [](auto&, auto&) {}, 0.5f},
        {"volume", [](engine::AudioSource& s, auto&) { s.SetVolume(0.25f); }, 0.125f},
        {"volume above 1 is 1", [](engine::AudioSource& s, auto&) { s.SetVolume(3); }, 0.5f},
        {"mute", [](engine::AudioSource& s, auto&) { s.SetMute(true); }, 0},
        {"listener volume", [](auto&, auto&) { engine::AudioListener::SetVolume(0.5f); }, 0.25f},
        {"listener paused", [](auto&, auto&) { engine::AudioListener::SetPause(true); }, 0},
        {"no listener", [](auto&, engine::AudioListener& l) { l.SetEnabled(false); }, 0},
        {"source disabled", [](engine::AudioSource& s, auto&) { s.SetEnabled(false); }, 0},
        {"clip destroyed", [](engine::AudioSource& s, auto&) { engine::Object::Destroy(s.clip()); }, 0},
    };
    // `SetUp` and `TearDown` are called by hand, so each case gets a fresh engine and capture, and
    // a listener volume or pause set through the static calls is not left for the next case. The
    // fixture's own calls still run around the whole test, so both must bear being repeated.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        auto clip = ConstantClip("tone", 0.5f);
        engine::AudioSource* s = Source(clip, true);
        s->Play();
        // Applied after `Play` but before the first step, so block 0 is mixed wholly under the
        // changed setting. In the last case `clip` still holds the object, yet destroying it must
        // silence the source.
        c.setUp(*s, *ears);
        Frames(1);
        EXPECT_FLOAT_EQ(capture->Peak(0), c.level);
        TearDown();
    }
}

TEST_F(MixerTest, HeardThroughAnyEnabledListenerOnAnActiveObjectAlive) {
    struct Case {
        const char* what;
        std::function<void(engine::AudioListener& first, engine::AudioListener& second)> setUp;
        float level;
    };
    // Two working listeners give 0.5, not 1: a second one does not make the sound louder, and one
    // that works is enough.
    const std::vector<Case> cases = {
        {"both", [](auto&, auto&) {}, 0.5f},
        {"the first disabled", [](engine::AudioListener& a, auto&) { a.SetEnabled(false); }, 0.5f},
        {"both disabled",
         [](engine::AudioListener& a, engine::AudioListener& b) {
             a.SetEnabled(false);
             b.SetEnabled(false);
         },
         0},
        {"the first disabled, the second's object inactive",
         [](engine::AudioListener& a, engine::AudioListener& b) {
             a.SetEnabled(false);
             b.gameObject()->SetActive(false);
         },
         0},
        {"the first disabled, the second destroyed",
         [](engine::AudioListener& a, engine::AudioListener& b) {
             a.SetEnabled(false);
             engine::Object::DestroyImmediate(b.gameObject());
         },
         0},
        {"the first destroyed",
         [](engine::AudioListener& a, auto&) { engine::Object::DestroyImmediate(a.gameObject()); }, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        auto* second = engine::GameObject::Create("more ears")->AddComponent<engine::AudioListener>();
        auto clip = ConstantClip("tone", 0.5f);
        Source(clip, true)->Play();
        // `DestroyImmediate` in the table takes the object away before the step below, so the
        // listener is already gone when the block is mixed.
        c.setUp(*ears, *second);
        Frames(1);
        EXPECT_FLOAT_EQ(capture->Peak(0), c.level);
        TearDown();
    }
}

TEST_F(MixerTest, TwoSourcesAddUpAndAMonoClipIsHeardOnBothSides) {
    // One second of sound, longer than the block checked, so the clip's end does not come into it.
    auto mono = std::make_shared<engine::AudioClip>("mono", std::vector<float>(48000, 0.25f), 1,
                                                    engine::AudioMixer::SAMPLE_RATE);
    Source(mono)->Play();
    Source(ConstantClip("stereo", 0.5f))->Play();
    Frames(1);
    const auto block = capture->Block(0);
    // Checks both channels: 0.25 from the mono clip plus 0.5 from the stereo one.
    for (float v : block) ASSERT_FLOAT_EQ(v, 0.75f);
}

// Wrapping around a clip of no frames would never make progress, so the loop flag must not keep
// such a source playing.
TEST_F(MixerTest, AnEmptyClipPlaysSilenceAndEndsEvenWhenLooping) {
    engine::AudioSource* s = Source(std::make_shared<engine::AudioClip>("empty"), true);
    s->Play();
    Frames(1);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(capture->Peak(0), 0.0f);
}

TEST_F(MixerTest, PlayOnAwakeAndTemplateFieldsTravelWithACopy) {
    auto clip = ConstantClip("tone", 0.5f);
    engine::GameObject* go = engine::GameObject::Create("speaker");
    auto* s = go->AddComponent<engine::AudioSource>();
    s->SetVolume(0.5f);
    s->SetLoop(true);
    s->SetMute(true);
    // The fields are set before the copy is made and read from the copy; `playOnAwake` was never
    // set here, so true is its default.
    engine::GameObject* copy = engine::Object::Instantiate(*go);
    auto* c = copy->GetComponent<engine::AudioSource>();
    ASSERT_TRUE(c);
    EXPECT_FLOAT_EQ(c->volume(), 0.5f);
    EXPECT_TRUE(c->loop());
    EXPECT_TRUE(c->mute());
    EXPECT_TRUE(c->playOnAwake());
    // Re-enabling a source that has a clip plays it from the start when playOnAwake is set.
    c->SetMute(false);
    c->SetClip(clip.get());
    // Setting the clip alone is not what starts the sound here: the source is switched off and on
    // again, and it must be playing at once, with no engine step in between.
    c->SetEnabled(false);
    c->SetEnabled(true);
    EXPECT_TRUE(c->isPlaying());
}

}  // namespace
