// Scripts drive a skeleton the way a game does: find the renderer, set and queue animations with
// mixes, listen to the track entries, switch skins, read bones, follow one; frames are stepped
// between the script's parts.
#include <gtest/gtest.h>

#include <string>

#include "binding/LuaEnv.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Engine.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonDataAsset.h"
#include "lua/ShellRegistration.h"
#include "tests/engine_skeleton/TestCharacter.h"
#include "tests/support/LogCapture.h"

namespace {

// The fixture plays one character, "Hero", from Lua in a freshly reset engine. A test alternates
// script chunks passed to Run with calls to Frames, because animation time advances only when the
// engine steps. All chunks of a test share one environment, so globals such as hero, log and entry
// carry state from one chunk to the next, while a chunk's locals are gone when it ends. Most
// checks are Lua asserts, which Run turns into test failures.
class LuaSkeletonTest : public ::testing::Test {
protected:
    // The engine is reset before the types are registered, and the renderer has its asset before
    // Initialize is called. The ASSERT leaves SetUp on failure, and the test body is then skipped.
    void SetUp() override {
        engine::Engine::Reset();
        engine::RegisterSkeletonTypes();
        asset = skeltest::CharacterAsset("hero");
        auto* r = engine::GameObject::Create("Hero")->AddComponent<engine::SkeletonAnimation>();
        r->SetSkeletonDataAsset(asset);
        ASSERT_TRUE(r->Initialize());
        RegisterShellClasses(env);
    }
    // The environment is a member, so without this call it would still be open when the engine is
    // reset. Disposing it first ends the Lua side while the objects its globals and handlers refer
    // to still exist.
    void TearDown() override {
        env.Dispose();
        engine::Engine::Reset();
    }
    // A Lua error, including a failed assert, is recorded without ending the test, so later chunks
    // still run and may fail as a consequence. The first reported error is the one to look at.
    void Run(const std::string& code) {
        std::string error;
        EXPECT_TRUE(env.DoString(code, "skeleton", &error)) << error;
    }
    // Each step is a fixed 0.1 s, so Frames(12) is 1.2 s of play and the expected event times can
    // be worked out by hand.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Step(0.1);
    }

    std::shared_ptr<engine::SkeletonDataAsset> asset;
    binding::LuaEnv env;
};

// The numbers are pinned as well as the names, so reordering an enumeration in C++ fails here. The
// classes are only checked to exist as tables; the other tests use their members.
TEST_F(LuaSkeletonTest, EnumerationsAndClasses) {
    Run(R"(
        local S = native.Spine
        assert(S.MixBlend.Setup == 0 and S.MixBlend.First == 1 and S.MixBlend.Replace == 2 and S.MixBlend.Add == 3)
        assert(S.MixDirection.In == 0 and S.MixDirection.Out == 1)
        assert(S.BlendMode.Normal == 0 and S.BlendMode.Additive == 1 and S.BlendMode.Multiply == 2 and S.BlendMode.Screen == 3)
        assert(S.Inherit.NoScaleOrReflection == 4 and S.AttachmentType.Clipping == 4)
        for _, name in ipairs({"Skeleton", "SkeletonData", "Bone", "BoneData", "Slot", "SlotData", "Skin", "Attachment",
                               "Animation", "AnimationState", "AnimationStateData", "TrackEntry", "Event", "EventData",
                               "SkeletonAnimation", "SkeletonGraphic", "SkeletonSubmeshGraphic", "BoneFollower", "SkeletonDataAsset",
                               "AnimationReferenceAsset"}) do
          assert(type(S[name]) == "table", name .. " is not registered")
        end
    )");
}

TEST_F(LuaSkeletonTest, ScriptPlaysMixesAndListens) {
    // A queued delay of 0 is resolved against the entry before it: idle's 1 s less the 0.2 s mix
    // gives 0.8. The state's handlers and idle's own Complete handler write to the same log, so
    // their relative order can be checked later. The entry is kept in a global for the last chunk.
    Run(R"(
        hero = native.Engine.GameObject.Find("Hero"):GetComponent("SkeletonAnimation")
        local state = hero.AnimationState
        state.Data:SetMix("idle", "wave", 0.2)
        log = {}
        state.Start = function(e) log[#log + 1] = "start " .. e.Animation.Name end
        state.Interrupt = function(e) log[#log + 1] = "interrupt " .. e.Animation.Name end
        state.End = function(e) log[#log + 1] = "end " .. e.Animation.Name end
        state.Dispose = function(e) log[#log + 1] = "dispose " .. e.Animation.Name end
        local idle = state:SetAnimation(0, "idle", true)
        idle.Complete = function(e) log[#log + 1] = "complete " .. e.Animation.Name end
        assert(idle.Loop and idle.TrackIndex == 0 and idle.TimeScale == 1)
        local wave = state:AddAnimation(0, "wave", true, 0)
        assert(math.abs(wave.MixDuration - 0.2) < 1e-6, "mix " .. wave.MixDuration)
        assert(math.abs(wave.Delay - 0.8) < 1e-6, "delay " .. wave.Delay)
        entry = wave
    )");
    Frames(12);  // 1.2 s: idle completes once, wave starts at 1.0 and its mix ends
    Run(R"(
        -- idle fades out from 0.8 s (its 1 s less the 0.2 s mix) and completes as its fade ends
        local want = {"start idle", "interrupt idle", "start wave", "complete idle", "end idle", "dispose idle"}
        assert(#log == #want, table.concat(log, ", "))
        for i = 1, #want do assert(log[i] == want[i], table.concat(log, ", ")) end
        assert(hero.AnimationName == "wave")
        assert(hero.AnimationState:GetCurrent(0).MixingFrom == nil)
        local arm = hero.Skeleton:FindBone("armR")
        assert(arm.Data.Name == "armR" and arm.Parent.Data.Name == "body")
        assert(math.abs(arm.Rotation - (-20 + 80)) > 1, "the wave moved the arm")
        local p = arm:LocalToWorld(0, 0)
        assert(math.abs(p.x - arm.WorldX) < 1e-4 and math.abs(p.y - arm.WorldY) < 1e-4)
        hero.Skeleton.FlipX = true
        assert(hero.Skeleton.FlipX and hero.Skeleton.ScaleX < 0)
        assert(hero.Skeleton:FindSlot("head").Attachment.Name == "head")
        assert(hero.Skeleton:SetAttachment("head", nil) and hero.Skeleton:FindSlot("head").Attachment == nil)
        local empty = hero.AnimationState:SetEmptyAnimation(0, 0.3)
        assert(empty.Animation.Name == "<empty>")
    )");
    // These 0.6 s outlast the 0.3 s fade to the empty animation, after which the track is cleared
    // and the wave entry has been disposed.
    Frames(6);
    // Lua evaluates an assert's message even when the check passes, so the message starts with "c
    // and" to avoid indexing nil.
    Run(R"(
        local c = hero.AnimationState:GetCurrent(0)
        assert(c == nil, c and (c.Animation.Name .. " " .. c.TrackTime .. " " .. c.TrackEnd .. " " .. tostring(c.MixingFrom) .. " " .. c.MixTime))
        -- The disposed entry's handle is dead: using it is an error, not a crash.
        assert(not pcall(function() return entry.Animation end))
    )");
}

TEST_F(LuaSkeletonTest, ListenerErrorsAreLoggedAndTheStateCarriesOn) {
    testsupport::LogCapture log;
    Run(R"(
        hero = native.Engine.GameObject.Find("Hero"):GetComponent("SkeletonAnimation")
        local e = hero.AnimationState:SetAnimation(0, "wave", false)
        e.Complete = function() error("boom") end
    )");
    // The 0.5 s wave ends within these 0.8 s. Its handler therefore fails during an engine step,
    // outside any Run, and the log is where the error can be seen.
    Frames(8);
    EXPECT_TRUE(log.Contains("boom"));
    Run(R"(assert(hero.AnimationState:SetAnimation(0, "idle", true).Animation.Name == "idle"))");
}

TEST_F(LuaSkeletonTest, EntryThresholdsFadingOutCompleteAndTintBlack) {
    Run(R"(
        hero = native.Engine.GameObject.Find("Hero"):GetComponent("SkeletonAnimation")
        log = {}
        local wave = hero.AnimationState:SetAnimation(0, "wave", false)
        assert(wave.EventThreshold == 0 and wave.AttachmentThreshold == 0 and wave.DrawOrderThreshold == 0)
        wave.EventThreshold, wave.AttachmentThreshold, wave.DrawOrderThreshold = 0.5, 0.25, 1
        assert(wave.EventThreshold == 0.5 and wave.AttachmentThreshold == 0.25 and wave.DrawOrderThreshold == 1)
        wave.Complete = function(e) log[#log + 1] = "complete " .. e.Animation.Name .. " " .. tostring(e.MixingTo ~= nil) end
    )");
    // Stopping at 0.3 s leaves wave unfinished, so its Complete cannot have fired before idle
    // takes over the track.
    Frames(3);  // 0.3 s of the 0.5 s wave
    // The one-second mix is longer than the 0.3 s that follow. Wave passes its 0.5 s end while
    // still being mixed out, which is why its MixingTo is set when Complete runs.
    Run(R"(hero.AnimationState:SetAnimation(0, "idle", true).MixDuration = 1)");
    Frames(3);  // the wave reaches its end while idle fades it out
    Run(R"(
        assert(#log == 1 and log[1] == "complete wave true", table.concat(log, ", "))
        assert(hero.tintBlack == false)
        hero.tintBlack = true
        assert(hero.tintBlack == true)
    )");
}

// SetSkin accepts a skin object or a name and answers false for an unknown name. The follower goes
// into a global because its position is checked only after a frame.
TEST_F(LuaSkeletonTest, SkinsDataAndFollowers) {
    Run(R"(
        local S = native.Spine
        hero = native.Engine.GameObject.Find("Hero"):GetComponent("SkeletonAnimation")
        local data = hero.Skeleton.Data
        assert(data.Name == "hero" and #data.Bones == 5 and #data.Slots == 4 and data:FindAnimation("wave").Duration == 0.5)
        assert(data.DefaultSkin.Name == "default")
        local combo = S.Skin.New("combo")
        combo:AddSkin(data.DefaultSkin)
        assert(hero.Skeleton:SetSkin(combo))
        assert(not hero.Skeleton:SetSkin("nope"))
        local go = native.Engine.GameObject("Hat")
        local f = go:AddComponent("BoneFollower")
        f.SkeletonRenderer = hero
        assert(f:SetBone("head") and f.valid and f.bone.Data.Name == "head")
        follower = f
    )");
    // The follower takes over the bone's position during a step. Hero's transform is left as SetUp
    // created it, so the bone's world coordinates can be compared directly with the follower's
    // position.
    Frames(1);
    Run(R"(
        local b = follower.bone
        local p = follower.transform.position
        assert(math.abs(p.x - b.WorldX) < 1e-3 and math.abs(p.y - b.WorldY) < 1e-3, p.x .. "," .. p.y)
    )");
}

TEST_F(LuaSkeletonTest, ScriptAddsARendererAndPlaysByName) {
    Run(R"(
        local go = native.Engine.GameObject("Another")
        local r = go:AddComponent("SkeletonAnimation")
        assert(not r.valid)
        r.skeletonDataAsset = native.Spine.SkeletonDataAsset.Find("hero")
        assert(r.valid, "the asset builds the skeleton at once")
        r.AnimationName = "wave"
        r.timeScale = 2
        other = r
    )");
    // Two steps at timeScale 2 make 2 * 0.1 * 2 = 0.4 s of track time, still short of wave's 0.5 s
    // end.
    Frames(2);
    Run(R"(
        local e = other.AnimationState:GetCurrent(0)
        assert(e.Animation.Name == "wave" and math.abs(e.TrackTime - 0.4) < 1e-4, tostring(e.TrackTime))
        assert(native.Spine.SkeletonDataAsset.Find("missing") == nil)
    )");
}

}  // namespace
