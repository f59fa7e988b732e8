// Timelines played by a director over stepped frames.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Time.h"
#include "engine/timeline/ActivationTrack.h"
#include "engine/timeline/AnimationTrack.h"
#include "engine/timeline/AudioTrack.h"
#include "engine/timeline/PlayableDirector.h"
#include "engine/timeline/SignalTrack.h"
#include "engine/timeline/TimelineFormat.h"
#include "engine/timeline/TimelineTypes.h"
#include "tests/support/AudioCapture.h"
#include "tests/support/LogCapture.h"

namespace {

using engine::AnimationClip;
using engine::AnimationCurve;
using engine::GameObject;
using engine::PlayableDirector;
using engine::TimelineAsset;
using engine::TimelineClip;

class TimelineTest : public ::testing::Test {
protected:
    // An eighth of a second is exact in binary, so adding it up frame after frame gives exact
    // times and the tests can compare them directly.
    static constexpr double DT = 0.125;
    void SetUp() override {
        engine::Engine::Reset();
        engine::RegisterTimelineTypes();
    }
    void TearDown() override { engine::Engine::Reset(); }
    static void Frames(int n, double dt = DT) {
        for (int i = 0; i < n; ++i) engine::Engine::Step(dt);
    }
    // The curve is constant, so the x a test reads depends on the clip's weight and not on the
    // time inside the clip. The empty path aims the curve at the bound object itself.
    static std::shared_ptr<AnimationClip> HoldX(float x) {
        auto clip = std::make_shared<AnimationClip>("hold");
        clip->SetCurve("", "Transform", "m_LocalPosition.x", AnimationCurve::Constant(0, 1, x));
        return clip;
    }
    // The asset may stay null: activation clips need none, and other tests set assetName on the
    // result instead.
    static TimelineClip Clip(double start, double duration, std::shared_ptr<engine::Object> asset = nullptr) {
        TimelineClip c;
        c.start = start;
        c.duration = duration;
        c.asset = std::move(asset);
        return c;
    }
    // A director on its own object playing `timeline`, in Hold mode unless told otherwise.
    static PlayableDirector* Director(std::shared_ptr<TimelineAsset> timeline,
                                      engine::DirectorWrapMode mode = engine::DirectorWrapMode::Hold) {
        auto* d = GameObject::Create("Director")->AddComponent<PlayableDirector>();
        // Switched off before any frame is stepped, so a test can still add bindings and listeners
        // and then choose the moment to call Play().
        d->playOnAwake = false;
        d->extrapolationMode = mode;
        d->SetPlayableAsset(std::move(timeline));
        return d;
    }
};

TEST_F(TimelineTest, TwoAnimationClipsBlendOverTheirOverlap) {
    auto timeline = std::make_shared<TimelineAsset>("blend");
    auto track = std::make_shared<engine::AnimationTrack>();
    track->name = "Box";
    track->AddClip(Clip(0, 1, HoldX(0)));
    track->AddClip(Clip(0.5, 1, HoldX(100)));
    timeline->AddTrack(track);
    GameObject* box = GameObject::Create("Box");
    // 7 is the value of neither clip, so reading 0 proves that the first clip drives the box, and
    // reading 7 after Stop() proves that the old position was restored.
    box->transform()->SetLocalPosition({7, 0, 0});
    PlayableDirector* d = Director(timeline);
    d->SetGenericBinding(track.get(), box);
    // With no fixed duration the timeline ends with its last clip: 0.5 + 1.
    EXPECT_DOUBLE_EQ(d->duration(), 1.5);
    d->Play();
    // The overlap 0.5..1 is the blend: the first clip's weight falls as the second's rises, along
    // 3s^2 - 2s^3, and the two add up to 1.
    struct Step {
        int frames;
        float x;
    };
    // The steps add up to the times 0.25, 0.625, 0.75, 0.875 and 1.125. At 0.625 the blend is a
    // quarter done: s = 0.25 gives 3 * 0.0625 - 2 * 0.015625 = 0.15625, and with the clips at 0
    // and 100 x is 15.625.
    for (const Step& s : std::vector<Step>{{2, 0}, {3, 15.625f}, {1, 50}, {1, 84.375f}, {2, 100}}) {
        Frames(s.frames);
        EXPECT_FLOAT_EQ(box->transform()->localPosition().x, s.x) << "at " << d->time();
    }
    const std::vector<engine::ClipInput> inputs = track->Inputs(0.75);
    EXPECT_FLOAT_EQ(inputs[0].weight + inputs[1].weight, 1);
    // Nine frames have reached 1.125, and four more would be 1.625, beyond the end at 1.5. Hold
    // keeps the director in the Playing state there.
    Frames(4);  // held on the last frame
    EXPECT_EQ(d->state(), engine::PlayState::Playing);
    EXPECT_FLOAT_EQ(box->transform()->localPosition().x, 100);
    d->Stop();  // the graph ends: the box goes back to where it was
    EXPECT_FLOAT_EQ(box->transform()->localPosition().x, 7);
}

TEST_F(TimelineTest, EaseInAndOutRampAClipAgainstTheValueFromBefore) {
    auto timeline = std::make_shared<TimelineAsset>("ease");
    auto track = std::make_shared<engine::AnimationTrack>();
    TimelineClip c = Clip(0, 2, HoldX(40));
    c.easeInDuration = 1;
    c.easeOutDuration = 0.5;
    track->AddClip(c);
    timeline->AddTrack(track);
    // Both ramps follow the same smooth curve as an overlap. The ease in covers 0 to 1, so 0.25
    // gives 0.15625. The ease out covers 1.5 to 2, so 1.75 is its middle and gives 0.5.
    const std::vector<std::pair<double, float>> weights = {{0, 0},   {0.25, 0.15625f}, {0.5, 0.5f}, {1, 1},
                                                           {1.5, 1}, {1.75, 0.5f},     {2, 0}};
    for (auto [t, w] : weights) EXPECT_FLOAT_EQ(track->Inputs(t)[0].weight, w) << t;
    GameObject* box = GameObject::Create("Box");
    box->transform()->SetLocalPosition({20, 0, 0});
    PlayableDirector* d = Director(timeline, engine::DirectorWrapMode::None);
    d->SetGenericBinding(track.get(), box);
    d->Play();
    Frames(4);  // 0.5: half of 40, half of the 20 from before
    // The weight missing from 1 goes to the position from before playback: 0.5 * 40 + 0.5 * 20.
    // Scaling the lone clip up to full weight would give 40 instead.
    EXPECT_FLOAT_EQ(box->transform()->localPosition().x, 30);
}

TEST_F(TimelineTest, ActivationTrackAndPostPlaybackStates) {
    using P = engine::ActivationTrack::PostPlaybackState;
    for (P post : {P::Revert, P::Active, P::Inactive, P::LeaveAsIs}) {
        // SetUp runs once per test, not once per round, so each round clears the director and
        // badge of the previous one itself.
        engine::Engine::Reset();
        auto timeline = std::make_shared<TimelineAsset>("show");
        auto track = std::make_shared<engine::ActivationTrack>();
        track->postPlaybackState = post;
        track->AddClip(Clip(0.5, 0.5));
        timeline->AddTrack(track);
        // The clip ends at 1.0. The longer duration leaves half a second in which the track is
        // still playing with no clip, so the hidden badge can be seen before the post-playback
        // state applies.
        timeline->SetFixedDuration(1.5);
        GameObject* badge = GameObject::Create("Badge");
        PlayableDirector* d = Director(timeline, engine::DirectorWrapMode::None);
        d->SetGenericBinding(track.get(), badge);
        d->Play();
        Frames(1);
        // The badge was created active, and the track hides it as soon as it plays outside a clip.
        EXPECT_FALSE(badge->activeSelf());
        Frames(3);  // 0.5
        EXPECT_TRUE(badge->activeSelf());
        Frames(4);  // 1.0: the clip ended
        EXPECT_FALSE(badge->activeSelf());
        Frames(4);  // past 1.5: stopped by the None wrap mode
        EXPECT_EQ(d->state(), engine::PlayState::Paused);
        // Revert brings back the active state from before Play(). LeaveAsIs keeps the last state
        // of the track, which is inactive because the clip was over by then.
        const bool expected = post == P::Revert || post == P::Active;
        EXPECT_EQ(badge->activeSelf(), expected) << int(post);
    }
}

TEST_F(TimelineTest, AudioTrackIsHeardInTheMixerBlocksItsClipCovers) {
    engine::GameObject::Create("ears")->AddComponent<engine::AudioListener>();
    testsupport::AudioCapture capture;
    auto sound = testsupport::ConstantClip("beep", 0.5f);
    auto timeline = std::make_shared<TimelineAsset>("sfx");
    auto track = std::make_shared<engine::AudioTrack>();
    track->name = "Sfx";
    TimelineClip c = Clip(0.25, 0.25);
    c.assetName = "beep";
    track->AddClip(c);
    timeline->AddTrack(track);
    // The 40 frames reach 0.625, so the timeline is still running when the sound stops, and the
    // silence comes from the end of the clip at 0.5.
    timeline->SetFixedDuration(1);
    PlayableDirector* d = Director(timeline);
    d->SetReferenceValue("beep", sound);  // resolved by name when the graph is built
    d->Play();
    Frames(40, 1.0 / 64);  // a block of 750 frames per engine frame
    // Frame k plays time k/64: frames 16 to 31 lie inside the clip (blocks 15 to 30).
    ASSERT_EQ(capture.BlockCount(), 40u);
    // Blocks count from 0 while the first frame plays 1/64, so frame k fills block k - 1. The
    // clip's end is exclusive: frame 32 is at 0.5 exactly, and its block 31 is silent.
    EXPECT_EQ(capture.Peak(14), 0);
    EXPECT_GT(capture.Peak(15), 0.4f);
    EXPECT_GT(capture.Peak(30), 0.4f);
    EXPECT_EQ(capture.Peak(31), 0);
    // Without a binding the director plays through a source of its own.
    EXPECT_NE(d->GetComponent<engine::AudioSource>(), nullptr);
}

TEST_F(TimelineTest, SignalsReachListenersAndTheBoundObject) {
    auto timeline = std::make_shared<TimelineAsset>("signals");
    auto track = std::make_shared<engine::SignalTrack>();
    track->name = "Events";
    // Only the last flag differs between the markers: set on "Once", it keeps that marker from
    // firing again after the loop wraps.
    track->markers = {{0, "Begin", false, false}, {0.5, "Half", false, false}, {0.75, "Once", false, true}};
    timeline->AddTrack(track);
    timeline->SetFixedDuration(1);
    PlayableDirector* d = Director(timeline, engine::DirectorWrapMode::Loop);
    std::vector<std::string> heard;
    d->AddSignalListener([&](const std::string& s, engine::Object*) { heard.push_back(s); });
    d->Play();
    Frames(6);  // 0.75
    // Both ends count: the marker at 0 fires although the first frame already moves to 0.125, and
    // the one at 0.75 fires in the frame that lands on it.
    EXPECT_EQ(heard, (std::vector<std::string>{"Begin", "Half", "Once"}));
    // The time goes from 0.75 to 1.75, which wraps to 0.75 and so passes all three markers again.
    Frames(8);  // a second cycle: Once does not fire again
    EXPECT_EQ(heard, (std::vector<std::string>{"Begin", "Half", "Once", "Begin", "Half"}));
    d->Pause();
    d->SetTime(0.5);
    d->Evaluate();  // scrubbing emits nothing
    EXPECT_EQ(heard.size(), 5u);
}

// Two directors share one timeline whose two markers fall on the same time. The first signal ends
// playback from inside the callback, by Stop() in one director and by destroying the object in the
// other, so "After" must not be delivered by either.
TEST_F(TimelineTest, SignalListenerThatStopsOrDestroysTheDirector) {
    auto timeline = std::make_shared<TimelineAsset>("signals");
    auto track = std::make_shared<engine::SignalTrack>();
    track->markers = {{0.25, "Stop", false, false}, {0.25, "After", false, false}};
    timeline->AddTrack(track);
    timeline->SetFixedDuration(1);
    PlayableDirector* stopping = Director(timeline);
    PlayableDirector* destroying = Director(timeline);
    std::vector<std::string> heard;
    stopping->AddSignalListener([&](const std::string& s, engine::Object*) {
        heard.push_back(s);
        stopping->Stop();
    });
    destroying->AddSignalListener([&](const std::string& s, engine::Object*) {
        heard.push_back("destroy " + s);
        engine::Object::DestroyImmediate(destroying->gameObject());
    });
    stopping->Play();
    destroying->Play();
    Frames(4);
    EXPECT_EQ(heard, (std::vector<std::string>{"Stop", "destroy Stop"}));
    // The other director no longer exists here, so its pointer must not be used.
    EXPECT_EQ(stopping->state(), engine::PlayState::Paused);
}

TEST_F(TimelineTest, DirectorEventsWrapModesAndTimeUpdate) {
    auto timeline = std::make_shared<TimelineAsset>("t");
    timeline->SetFixedDuration(1);
    PlayableDirector* d = Director(timeline, engine::DirectorWrapMode::Loop);
    std::vector<std::string> events;
    d->AddPlayed([&](PlayableDirector&) { events.push_back("played"); });
    d->AddPaused([&](PlayableDirector&) { events.push_back("paused"); });
    d->AddStopped([&](PlayableDirector&) { events.push_back("stopped"); });
    d->initialTime = 0.25;
    d->Play();
    EXPECT_DOUBLE_EQ(d->time(), 0.25);
    // 0.25 + 7 * 0.125 is 1.125, and the loop takes off the duration of 1.
    Frames(7);  // 1.125 wraps to 0.125
    EXPECT_DOUBLE_EQ(d->time(), 0.125);
    d->Pause();
    Frames(2);
    EXPECT_DOUBLE_EQ(d->time(), 0.125);
    d->Resume();
    // With game time standing still, the director keeps its time until it is switched to unscaled
    // time, where two frames add 0.25. In Manual mode stepping frames does not move it.
    engine::Time::SetTimeScale(0);
    Frames(2);
    EXPECT_DOUBLE_EQ(d->time(), 0.125);
    d->timeUpdateMode = engine::DirectorUpdateMode::UnscaledGameTime;
    Frames(2);
    EXPECT_DOUBLE_EQ(d->time(), 0.375);
    d->timeUpdateMode = engine::DirectorUpdateMode::Manual;
    Frames(2);
    EXPECT_DOUBLE_EQ(d->time(), 0.375);
    d->Stop();
    // Stop() goes back to initialTime, not to 0.
    EXPECT_DOUBLE_EQ(d->time(), 0.25);
    // Resume() reports "played" again, stopping a playing director reports no "paused" first, and
    // the wrap of the loop reports nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"played", "paused", "played", "stopped"}));
}

// A custom track through the C++ interface: it records what its mixer is given.
struct Recorded {
    int starts = 0, stops = 0;
    // One entry per processed frame, with one weight per clip inside it. The flips list grows in
    // step with it, so the same index means the same frame in both.
    std::vector<std::vector<float>> weights;
    std::vector<bool> flips;
};

// The track and its mixers hold a plain pointer to the record, which belongs to the test and has
// to outlive them. The results can therefore still be read after the graph has stopped and its
// mixer is gone.
class RecordingTrack : public engine::TrackAsset {
public:
    explicit RecordingTrack(Recorded* r) : r_(r) {}
    const char* TrackTypeName() const override { return "RecordingTrack"; }
    std::unique_ptr<engine::TrackMixer> CreateMixer() const override {
        struct Mixer : engine::TrackMixer {
            Recorded* r;
            explicit Mixer(Recorded* rec) : r(rec) {}
            void OnGraphStart(PlayableDirector&, engine::Object*) override { ++r->starts; }
            void ProcessFrame(PlayableDirector&, engine::Object*, const engine::FrameInfo& f) override {
                std::vector<float> w;
                bool flip = false;
                float most = 0;
                for (const engine::ClipInput& in : f.inputs) {
                    w.push_back(in.weight);
                    // The heaviest clip decides the flip, as a bool cannot be blended. On a tie
                    // the earlier clip wins, and with all weights at 0 the flip stays false.
                    if (in.weight > most) {
                        most = in.weight;
                        flip = in.clip->fields.GetBool("flipX", false);
                    }
                }
                r->weights.push_back(w);
                r->flips.push_back(flip);
            }
            void OnGraphStop(PlayableDirector&, engine::Object*) override { ++r->stops; }
        };
        return std::make_unique<Mixer>(r_);
    }

private:
    Recorded* r_;
};

TEST_F(TimelineTest, CustomTrackTypeFromJson) {
    Recorded rec;
    // The factory refers to the local record, so this track type may be created only while this
    // test is running.
    engine::TimelineFormat::RegisterTrackType("RecordingTrack", [&rec](const engine::Value&, std::string&) {
        return std::make_shared<RecordingTrack>(&rec);
    });
    std::string error;
    // The "flipX" key means nothing to the timeline itself. It reaches the mixer through the
    // clip's fields, which is how a custom track gets its own data.
    auto timeline = engine::TimelineFormat::Parse("custom", R"({"tracks": [{"type": "RecordingTrack", "clips": [
        {"start": 0, "duration": 0.5, "flipX": false}, {"start": 0.25, "duration": 0.5, "flipX": true}]}]})",
                                                  error);
    ASSERT_TRUE(timeline) << error;
    PlayableDirector* d = Director(timeline, engine::DirectorWrapMode::None);
    d->Play();
    // Eight frames reach 1.0, past the end of the last clip at 0.75, so the None mode has stopped
    // the graph once. Entry i belongs to the time (i + 1) * 0.125.
    Frames(8);
    EXPECT_EQ(rec.starts, 1);
    EXPECT_EQ(rec.stops, 1);
    ASSERT_GE(rec.weights.size(), 3u);
    EXPECT_EQ(rec.weights[0], (std::vector<float>{1, 0}));      // 0.125
    EXPECT_FLOAT_EQ(rec.weights[2][0] + rec.weights[2][1], 1);  // 0.375: inside the blend
    EXPECT_EQ(rec.flips[0], false);
    EXPECT_EQ(rec.flips[4], true);  // 0.625
}

TEST_F(TimelineTest, TemplateWithAnInlineTimelineBindingsAndPlayOnAwake) {
    // Bindings map a track's name to the path of a child below the director's object. The template
    // does not set playOnAwake, and the test never calls Play(), so playback relies on the
    // default.
    auto tmpl = engine::ObjectTemplate::FromJson("t", R"({"name": "Intro", "components": [
        {"type": "PlayableDirector", "wrapMode": "Hold", "bindings": {"Slide": "Panel", "Show": "Panel/Badge"},
         "playableAsset": {"tracks": [
           {"type": "AnimationTrack", "name": "Slide", "clips": [{"start": 0, "duration": 1, "clip":
             {"curves": [{"type": "Transform", "property": "localPosition.y", "tangents": "linear",
                          "keys": [[0, -50], [1, 0]]}]}}]},
           {"type": "ActivationTrack", "name": "Show", "clips": [{"start": 0.5, "duration": 0.5}]}]}}],
      "children": [{"name": "Panel", "children": [{"name": "Badge"}]}]})");
    ASSERT_TRUE(tmpl);
    GameObject* go = engine::Object::Instantiate(*tmpl);
    GameObject* panel = go->FindChild("Panel");
    GameObject* badge = go->FindChild("Panel/Badge");
    Frames(2);  // started in the first frame: 0.25
    EXPECT_DOUBLE_EQ(go->GetComponent<PlayableDirector>()->time(), 0.25);
    EXPECT_EQ(engine::Object::FindObjectsOfType<PlayableDirector>(true).size(), 1u);
    // A quarter of the way along the straight line from -50 to 0.
    EXPECT_FLOAT_EQ(panel->transform()->localPosition().y, -37.5f);
    EXPECT_FALSE(badge->activeSelf());
    Frames(6);  // 1.0, held
    EXPECT_FLOAT_EQ(panel->transform()->localPosition().y, 0);
    // The badge's clip ends at 1.0 as well, yet it is still shown: a timeline held on its end
    // keeps showing its last frame. In the activation test the timeline runs on after the clip,
    // and there the badge is hidden at the clip's end.
    EXPECT_TRUE(badge->activeSelf());
}

TEST_F(TimelineTest, BadTimelineDocumentsAreRefusedWithAReason) {
    struct Case {
        const char* json;
        const char* reason;
    };
    // Each reason is a part of the message, so the wording around it may change freely. The same
    // "not a number of seconds" refusal covers a negative start and a duration that is a valid
    // number but far too large.
    const std::vector<Case> cases = {
        {"3", "a timeline is a JSON object"},
        {R"({"tracks": {}})", "'tracks' is not an array"},
        {R"({"tracks": [{"type": "Nope"}]})", "unknown track type 'Nope'"},
        {R"({"tracks": [{"type": "AnimationTrack", "clips": [{"start": -1}]}]})", "'start' is not a number of seconds"},
        {R"({"tracks": [{"type": "AnimationTrack", "clips": [{"clip": 5}]}]})", "'clip' is neither"},
        {R"({"tracks": [{"type": "AnimationTrack", "clips": [{"clip": {"curves": 1}}]}]})", "inline clip"},
        {R"({"tracks": [{"type": "ActivationTrack", "postPlaybackState": "Maybe"}]})", "unknown postPlaybackState"},
        {R"({"tracks": [{"type": "SignalTrack", "markers": [{"time": "late"}]}]})", "marker 0"},
        {R"({"duration": 1e300})", "'duration' is not a number of seconds"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a message left by an earlier one cannot satisfy the check.
        std::string error;
        EXPECT_FALSE(engine::TimelineFormat::Parse("bad", c.json, error)) << c.json;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << " gave: " << error;
    }
}

TEST_F(TimelineTest, DestroyedBindingsAndMissingAssetsAreHarmless) {
    // Set up before the director plays, so that the warning about the missing asset is caught.
    testsupport::LogCapture log;
    auto timeline = std::make_shared<TimelineAsset>("t");
    auto track = std::make_shared<engine::AnimationTrack>();
    TimelineClip c = Clip(0, 1);
    c.assetName = "Assets/Nowhere.anim";
    track->AddClip(c);
    track->AddClip(Clip(0.5, 1, HoldX(3)));
    timeline->AddTrack(track);
    GameObject* box = GameObject::Create("Box");
    PlayableDirector* d = Director(timeline);
    d->SetGenericBinding(track.get(), box);
    d->Play();
    Frames(2);
    engine::Object::DestroyImmediate(box);
    // These frames run from 0.25 to 0.75, into the second clip that starts at 0.5. The track then
    // has a value to write but no box to write it to, and Stop() has no box to put back.
    Frames(4);
    d->Stop();
    EXPECT_TRUE(log.Contains("names the asset 'Assets/Nowhere.anim', which is not loaded"));
}

}  // namespace
