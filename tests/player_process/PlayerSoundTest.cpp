// The player's sound through a device (SDL's disk driver, which writes what the device plays to a
// file at the device's pace) against its own --record-audio file: the device must play every
// mixed sample, in order, from the start of the music to its end, with only silence between.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "tests/player_process/DemoApp.h"

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;
using testsupport::DemoApp;

std::vector<float> Floats(const std::string& bytes, std::size_t offset, std::size_t size) {
    std::vector<float> out(std::min(size, bytes.size() - std::min(offset, bytes.size())) / sizeof(float));
    std::memcpy(out.data(), bytes.data() + offset, out.size() * sizeof(float));
    return out;
}

// The float samples of a WAV file's data chunk.
std::vector<float> WavSamples(const std::string& bytes) {
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        std::uint32_t size = 0;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        if (bytes.compare(at, 4, "data") == 0) return Floats(bytes, at + 8, size);
        at += 8 + size + (size & 1);
    }
    return {};
}

std::vector<float> Heard(const std::vector<float>& samples) {
    std::vector<float> out;
    std::copy_if(samples.begin(), samples.end(), std::back_inserter(out), [](float v) { return v != 0; });
    return out;
}

TEST(PlayerSound, TheDevicePlaysEverySampleTheRecordingHolds) {
    DemoApp app(DemoApp::Server::UpToDate);
    const fs::path played = app.dir().path() / "played.raw", recorded = app.dir().path() / "mix.wav";
    auto run = app.Start({"--audio", "--record-audio", recorded.string(), "--game-seconds", "1.5", "--seconds", "60"},
                         {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + played.string()});
    ASSERT_EQ(run->Wait(90s), 0) << app.Out() << app.Err();
    const std::vector<float> mixed = Heard(WavSamples(app.dir().Read("mix.wav")));
    const std::string raw = app.dir().Read("played.raw");
    const std::vector<float> heard = Heard(Floats(raw, 0, raw.size()));
    ASSERT_GT(mixed.size(), 48000u) << "the game's music should have played for a while";
    ASSERT_EQ(heard.size(), mixed.size()) << "samples the device did not play, or played twice";
    for (std::size_t i = 0; i < mixed.size(); ++i) ASSERT_EQ(heard[i], mixed[i]) << "sample " << i;
}

}  // namespace
