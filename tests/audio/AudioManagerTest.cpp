// The manager's scene objects, what it does before InitAudio, and its surface for Lua with clips
// loaded from a bundle.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstdint>
#include <string>

#include "audio/AudioManager.h"
#include "audio/OverlayAudioPlayer.h"
#include "audio/SingleAudioPlayerWithFade.h"
#include "binding/LuaEnv.h"
#include "binding/Values.h"
#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "lua/ShellRegistration.h"
#include "tests/audio/AudioFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LuaEval.h"

namespace {

using audiotest::AudioFixture;
using testsupport::ConstantClip;

// Most checks here go through the one AudioManager that Instance() returns, on an engine reset
// before and after each test, and sound is judged by the peak of a captured mixer block.
// AudioFixture has already called InitAudio when a test body starts, so the test that needs the
// time before that call does without the fixture. AudioFromLua adds a Lua environment: a script
// sets fields and calls methods on the manager, Frames(1) mixes a block, and capture->Peak(0)
// reads it. WavBytes builds the sound file that the last test decodes from Lua.
TEST_F(AudioFixture, InitAudioBuildsTheAudioTreeKeptAcrossScenes) {
    engine::GameObject* root = engine::GameObject::Find("audioRoot");
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->GetComponent<engine::AudioListener>());
    engine::GameObject* bgm = engine::GameObject::Find("audioRoot/BGM");
    engine::GameObject* sfx = engine::GameObject::Find("audioRoot/SFX");
    ASSERT_TRUE(bgm && sfx);
    // These compare pointers: the manager must hand out the very components that sit on the two
    // objects.
    EXPECT_EQ(bgm->GetComponent<GameAudio::SingleAudioPlayerWithFade>(), manager->BgmPlayer());
    EXPECT_EQ(sfx->GetComponent<GameAudio::OverlayAudioPlayer>(), manager->SfxPlayer());
}

TEST(AudioManagerBeforeInit, MusicMuteIsNotKeptEffectMuteIsAndPlaysAreLogged) {
    engine::Engine::Reset();
    testsupport::AudioCapture capture;
    testsupport::LogCapture log;
    auto* manager = GameAudio::AudioManager::Instance();
    auto clip = ConstantClip("c", 0.5f);
    manager->PlayBGM(clip.get());
    EXPECT_TRUE(log.Contains("AudioManager.PlayBGM before InitAudio"));
    manager->MuteBGM(true);
    manager->MuteSFX(true);
    manager->InitAudio();
    // With a fade-in the first block would be almost silent; 0 brings the music to full volume in
    // that block.
    manager->FadeInTime = 0;
    manager->PlayBGM(clip.get());
    manager->PlaySFX(ConstantClip("e", 0.25f).get(), true);
    engine::Engine::Step(audiotest::DT);
    // Constant levels add up in the mix, so an audible effect would give 0.75 and muted music 0.
    EXPECT_FLOAT_EQ(capture.Peak(0), 0.5f);  // music audible, the effect muted
    // There is no fixture to clean up here, so the test resets the engine for whichever test runs
    // next.
    engine::Engine::Reset();
}

class AudioFromLua : public AudioFixture {
protected:
    void SetUp() override {
        AudioFixture::SetUp();
        env = std::make_unique<binding::LuaEnv>();
        RegisterShellClasses(*env);
        clip = ConstantClip("Assets/AssetsPackage/Audio/Music/theme.wav", 0.5f);
        // The Lua state is used directly below, so the environment's mutex is held until SetUp
        // returns.
        std::lock_guard lock(env->Mutex());
        binding::Convert<std::shared_ptr<engine::AudioClip>>::Push(env->L(), clip);
        lua_setglobal(env->L(), "theme");
    }
    void TearDown() override {
        // The Lua environment goes first, while the engine that its handles refer to is still up.
        env->Dispose();
        env.reset();
        AudioFixture::TearDown();
    }
    // Results are text in Lua's own format, so a float 1 reads "1.0" and an integer 2 reads "2".
    std::string Eval(const std::string& e) { return testsupport::EvalLua(env.get(), e); }

    std::unique_ptr<binding::LuaEnv> env;
    std::shared_ptr<engine::AudioClip> clip;
};

TEST_F(AudioFromLua, ScriptsDriveTheManagerAndReadClips) {
    std::string error;
    ASSERT_TRUE(env->DoString(R"(
        local M = native.GameAudio.AudioManager.Instance
        M.FadeInTime = 0
        M.FadeOutTime = 0
        M.OverlayAudioLimit = 3
        M:PlayBGM(theme)
        M:SetBGMVolume(0.5)
        M.MuteSFX = true
        M:PlaySFX(theme, true)
        M:StopSFXbyName(nil)   -- a null name matches nothing, and is no error
    )",
                              "test", &error))
        << error;
    EXPECT_EQ(Eval("native.GameAudio.AudioManager.Instance.FadeInTime"), "0.0");
    EXPECT_EQ(manager->OverlayAudioLimit, 3);
    EXPECT_EQ(Eval("theme.name"), "Assets/AssetsPackage/Audio/Music/theme.wav");
    EXPECT_EQ(Eval("theme.length"), "1.0");
    EXPECT_EQ(Eval("theme.channels"), "2");
    Frames(1);
    // Clip level 0.5 times volume 0.5 gives 0.25; the effect would add to this if its mute had
    // failed.
    EXPECT_FLOAT_EQ(capture->Peak(0), 0.25f);
    ASSERT_TRUE(env->DoString("native.GameAudio.AudioManager.Instance:StopAll()", "test", &error)) << error;
    // Block 0 is the first one since the last Clear, so this makes it the block mixed after
    // StopAll.
    capture->Clear();
    Frames(1);
    EXPECT_EQ(capture->Peak(0), 0.0f);
}

// A mono 16-bit WAV file of `frames` samples at `level`, at the mixer's rate.
std::string WavBytes(std::int16_t level, std::uint32_t frames) {
    std::string b;
    // WAV numbers are little-endian, so the lowest byte goes first: 48000 (0xBB80) is written as
    // 80 BB 00 00.
    auto u32 = [&b](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
    };
    auto u16 = [&b](std::uint16_t v) {
        for (int i = 0; i < 2; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
    };
    b += "RIFF";
    // The size counts what follows this field: 36 header bytes and 2 per sample, so 96036 for
    // 48000 frames.
    u32(36 + frames * 2);
    b += "WAVEfmt ";
    // In order: chunk size, PCM format, one channel, samples per second, bytes per second, bytes
    // per frame and bits per sample.
    u32(16), u16(1), u16(1), u32(48000), u32(48000 * 2), u16(2), u16(16);
    b += "data";
    u32(frames * 2);
    for (std::uint32_t i = 0; i < frames; ++i) u16(static_cast<std::uint16_t>(level));
    return b;
}

// Scripts outside a launch chain have no bundles: they decode clips from a file's bytes, and the
// clip lives as long as the script holds it.
TEST_F(AudioFromLua, ScriptsMakeClipsFromBytes) {
    testsupport::LogCapture log;
    {
        std::lock_guard lock(env->Mutex());
        const std::string wav = WavBytes(16384, 48000);
        // The length is passed because the bytes contain zeros, which would end a C string early.
        lua_pushlstring(env->L(), wav.data(), wav.size());
        lua_setglobal(env->L(), "wav");
    }
    std::string error;
    // Bytes that cannot be decoded give a clip of length 0 and a log entry, not a script error.
    // The collection runs before PlayBGM, so `made` must survive it.
    ASSERT_TRUE(env->DoString(R"(
        local AudioClip = native.Engine.AudioClip
        made = AudioClip.FromBytes("beep", wav)
        broken = AudioClip.FromBytes("broken", "not a sound file")
        collectgarbage()
        local M = native.GameAudio.AudioManager.Instance
        M.FadeInTime = 0
        M:PlayBGM(made)
    )",
                              "test", &error))
        << error;
    EXPECT_EQ(Eval("made.name .. ' ' .. made.length .. ' ' .. made.channels"), "beep 1.0 1");
    EXPECT_EQ(Eval("broken.length"), "0.0");
    EXPECT_TRUE(log.Contains("broken"));
    Frames(1);
    // 16384 of 32768 is half of full scale; the tolerance allows for rounding in the sample
    // conversion.
    EXPECT_NEAR(capture->Peak(0), 0.5f, 1e-3f);
}

}  // namespace
