// The example game's sound module over real bundles: the pack tool stores the demo's sound files
// as clips, the bundle manager loads them for Lua, and the module's intro, main track and click
// reach the players and the mix.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "audio/AudioManager.h"
#include "audio/OverlayAudioPlayer.h"
#include "audio/SingleAudioPlayerWithFade.h"
#include "engine/assets/AudioClip.h"
#include "tests/lua_bundles/LuaBundleFixture.h"
#include "tests/support/AudioCapture.h"

namespace {

namespace fs = std::filesystem;

// Runs the demo's Lua sound module from bundles and checks which clip the players hold and how
// loud the mix is. SetUp adds the sound files and the script as assets before Launch, then
// initialises the audio manager and loads the module into the Lua global DemoAudio. The test
// starts each sound from Lua and then steps frames, with DemoAudio.Update() called in each, until
// the expected clip shows up, so it does not depend on how many frames loading takes.
const fs::path DEMO = fs::path(GAMESHELL_SOURCE_DIR) / "examples/demo/project/Assets/AssetsPackage";

std::string ReadDemo(const std::string& packagePath) {
    std::ifstream in(DEMO / packagePath, std::ios::binary);
    // Stream buffer iterators copy raw bytes without skipping whitespace; a file that cannot be
    // opened gives an empty string.
    return {std::istreambuf_iterator<char>(in), {}};
}

class DemoAudioTest : public luabundletest::LuaBundleFixture {
protected:
    void SetUp() override {
        LuaBundleFixture::SetUp();
        for (const char* path :
             {"Audio/Music/intro.ogg", "Audio/Music/main.ogg", "Audio/Sfx/click.wav", "Lua/Audio/DemoAudio.lua.bytes"})
            Asset(path, ReadDemo(path));
        Launch();
        capture = std::make_unique<testsupport::AudioCapture>();
        GameAudio::AudioManager::Instance()->InitAudio();
        // The function wrapper turns the assignment into an expression that Eval can evaluate; if
        // the module fails to load, set-up stops here.
        ASSERT_EQ(Eval("(function() DemoAudio = require 'Audio.DemoAudio' return true end)()"), "true");
    }
    void TearDown() override {
        capture.reset();
        LuaBundleFixture::TearDown();
    }
    // Empty when there is no source, when it is not playing or when it has no clip, so callers can
    // poll it.
    std::string MusicClip() {
        auto* player =
            static_cast<GameAudio::SingleAudioPlayerWithFade*>(GameAudio::AudioManager::Instance()->BgmPlayer());
        engine::AudioSource* s = player->Source();
        return s && s->isPlaying() && s->clip() ? s->clip()->GetName() : "";
    }
    // The module's Update runs before the condition is tested, so `done` sees the state after that
    // update.
    bool StepWithModuleUntil(const std::function<bool()>& done) {
        return StepUntil([&] {
            Eval("DemoAudio.Update()");
            return done();
        });
    }
    std::unique_ptr<testsupport::AudioCapture> capture;
};

TEST_F(DemoAudioTest, IntroThenMainTrackThenAClick) {
    Eval("DemoAudio.PlayIntro()");
    ASSERT_TRUE(StepWithModuleUntil([&] { return MusicClip() == "Assets/AssetsPackage/Audio/Music/intro.ogg"; }));
    // A second of the intro fades in and is heard.
    for (int i = 0; i < 60; ++i) Step(1.0 / 60);
    float peak = 0;
    // The loudest of the last 10 blocks counts, so one quiet block does no harm. Fewer than 10
    // captured blocks would make the unsigned subtraction wrap; the 60 steps above come first.
    for (std::size_t i = capture->BlockCount() - 10; i < capture->BlockCount(); ++i)
        peak = std::max(peak, capture->Peak(i));
    EXPECT_GT(peak, 0.05f);

    Eval("DemoAudio.PlayMain()");
    ASSERT_TRUE(StepWithModuleUntil([&] { return MusicClip() == "Assets/AssetsPackage/Audio/Music/main.ogg"; }));

    Eval("DemoAudio.Click()");
    auto* sfx = static_cast<GameAudio::OverlayAudioPlayer*>(GameAudio::AudioManager::Instance()->SfxPlayer());
    // Waiting for a source also makes index 0 valid in the next check.
    ASSERT_TRUE(StepWithModuleUntil([&] { return !sfx->AudioSources().empty(); }));
    EXPECT_EQ(sfx->AudioSources()[0]->clip()->GetName(), "Assets/AssetsPackage/Audio/Sfx/click.wav");
    EXPECT_FALSE(log.Contains("plays silence"));
}

}  // namespace
