// Where mixed blocks go: a WAV recording that holds exactly what was mixed, the hand-over queue
// between the frame loop and a device thread, and the SDL device (its dummy driver here).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioBlockQueue.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SdlAudioDevice.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Engine.h"
#include "tests/engine_audio/SoundFiles.h"
#include "tests/support/AudioCapture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

// A listener and a source playing a tone of 2 s; the clip stays with the caller.
std::shared_ptr<engine::AudioClip> PlayTone() {
    engine::GameObject::Create("ears")->AddComponent<engine::AudioListener>();
    auto clip = testsupport::ToneClip("tone", 440, 0.5f);
    auto* s = engine::GameObject::Create("speaker")->AddComponent<engine::AudioSource>();
    s->SetClip(clip.get());
    s->Play();
    return clip;
}

TEST(WavRecording, HoldsEveryMixedFrameAndAppearsOnlyWhenClosed) {
    engine::Engine::Reset();
    testsupport::TempDir dir;
    const std::string path = dir / "run.wav";
    auto recorder = engine::AudioOutput::OpenWavRecorder(path);
    ASSERT_TRUE(recorder);
    engine::AudioMixer::AddOutput(recorder);
    auto clip = PlayTone();
    for (int i = 0; i < 30; ++i) engine::Engine::Step(1.0 / 60);
    EXPECT_FALSE(std::filesystem::exists(path));
    engine::AudioMixer::CloseOutputs();
    const auto wav = audiotest::ReadWav(path);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.rate, 48000);
    ASSERT_EQ(static_cast<std::int64_t>(wav.samples.size()), engine::AudioMixer::mixedFrames() * 2);
    const auto data = clip->data();
    for (std::size_t i = 0; i < wav.samples.size(); ++i) ASSERT_EQ(wav.samples[i], data[i]) << i;
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    engine::Engine::Reset();
}

TEST(WavRecording, AFolderThatCannotHoldTheFileIsAnErrorAndNoOutput) {
    testsupport::TempDir dir;
    testsupport::LogCapture log;
    EXPECT_FALSE(engine::AudioOutput::OpenWavRecorder(dir / "missing/run.wav"));
    EXPECT_TRUE(log.Contains("cannot record audio"));
}

TEST(BlockQueue, DropsTheOldestWhenFullAndPadsWithSilence) {
    engine::AudioBlockQueue queue(4);
    const std::vector<float> a{1, 2, 3}, b{4, 5, 6};
    queue.Push(a);
    queue.Push(b);
    EXPECT_EQ(queue.dropped(), 2u);
    std::vector<float> out(6, -1);
    EXPECT_EQ(queue.Pop(out), 4u);
    EXPECT_EQ(out, (std::vector<float>{3, 4, 5, 6, 0, 0}));
    const std::vector<float> big{7, 8, 9, 10, 11, 12};
    queue.Push(big);
    std::vector<float> rest(4);
    EXPECT_EQ(queue.Pop(rest), 4u);
    EXPECT_EQ(rest, (std::vector<float>{9, 10, 11, 12}));
}

TEST(BlockQueue, AConsumerThreadGetsTheSamplesInOrder) {
    // The producer waits for room instead of overrunning, so nothing is dropped and every
    // sample must arrive once, in order.
    constexpr std::size_t TOTAL = 200000, BLOCK = 800;
    engine::AudioBlockQueue queue(4 * BLOCK);
    std::vector<float> received;
    std::thread consumer([&] {
        std::vector<float> buf(512);
        while (received.size() < TOTAL) {
            const std::size_t got = queue.Pop(buf);
            received.insert(received.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(got));
            if (got == 0) std::this_thread::yield();
        }
    });
    std::vector<float> block(BLOCK);
    for (std::size_t sent = 0; sent < TOTAL; sent += BLOCK) {
        for (std::size_t i = 0; i < BLOCK; ++i) block[i] = static_cast<float>(sent + i);
        while (queue.size() > 3 * BLOCK) std::this_thread::yield();
        queue.Push(block);
    }
    consumer.join();
    EXPECT_EQ(queue.dropped(), 0u);
    ASSERT_EQ(received.size(), TOTAL);
    for (std::size_t i = 0; i < TOTAL; ++i) ASSERT_EQ(received[i], static_cast<float>(i)) << i;
}

// The frame loop's delays between frames on SDL's disk driver (which writes what the device
// plays to a file): the device must play every mixed sample once, in order, with only silence
// between them, and drain what is queued when it closes.
struct DeviceCase {
    const char* what;
    const char* diskDelayMs;  // the device's pace: null for real time, "0" for as fast as it can
    std::vector<double> frames;
};

TEST(SdlDevice, PlaysEveryMixedSampleInOrderWhateverTheFrames) {
    std::vector<double> steady(24, 1.0 / 60);
    std::vector<double> stall{1.0 / 60, 1.0 / 60, 1.0, 1.0 / 60, 1.0 / 60};  // a long frame counts as 1/3 s
    const DeviceCase cases[] = {
        {"a frame far longer than the others, the device at its pace", nullptr, stall},
        {"a device that pulls faster than the frames come (underruns)", "0", steady},
        {"a stall while the device pulls fast", "0", stall},
    };
    // A ramp of 1.5 s, so that every sample tells its place and none is 0.
    std::vector<float> ramp(2 * 72000);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i + 1) / static_cast<float>(ramp.size());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const std::string played = dir / "played.raw", recorded = dir / "recorded.wav";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", played.c_str(), 1);
        if (c.diskDelayMs) setenv("SDL_DISKAUDIODELAY", c.diskDelayMs, 1);
        engine::Engine::Reset();
        auto device = engine::SdlAudioDevice::Open();
        ASSERT_TRUE(device);
        engine::AudioMixer::AddOutput(device);
        engine::AudioMixer::AddOutput(engine::AudioOutput::OpenWavRecorder(recorded));
        auto clip = std::make_shared<engine::AudioClip>("ramp", ramp, 2, engine::AudioMixer::SAMPLE_RATE);
        engine::GameObject::Create("ears")->AddComponent<engine::AudioListener>();
        auto* s = engine::GameObject::Create("speaker")->AddComponent<engine::AudioSource>();
        s->SetClip(clip.get());
        s->Play();
        for (double dt : c.frames) engine::Engine::Step(dt);
        engine::AudioMixer::CloseOutputs();  // drains the device
        device->Write(clip->data());         // after Close: ignored
        EXPECT_EQ(device->queue().dropped(), 0u);
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
        engine::Engine::Reset();

        std::ifstream in(played, std::ios::binary);
        std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
        std::vector<float> out(bytes.size() / sizeof(float));
        std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
        std::vector<float> heard;
        std::copy_if(out.begin(), out.end(), std::back_inserter(heard), [](float v) { return v != 0; });
        const auto wav = audiotest::ReadWav(recorded);
        ASSERT_GT(wav.samples.size(), 0u);
        ASSERT_EQ(heard.size(), wav.samples.size());
        for (std::size_t i = 0; i < heard.size(); ++i) ASSERT_EQ(heard[i], wav.samples[i]) << "sample " << i;
    }
}

// Float samples need the extended fmt chunk (and a fact chunk); the plain 16-byte one is for
// integer PCM.
TEST(WavRecording, FloatSamplesCarryTheExtensibleFmtChunkAndAFactChunk) {
    engine::Engine::Reset();
    testsupport::TempDir dir;
    const std::string path = dir / "run.wav";
    auto recorder = engine::AudioOutput::OpenWavRecorder(path);
    ASSERT_TRUE(recorder);
    const std::vector<float> block(2 * 480, 0.25f);
    recorder->Write(block);
    recorder->Close();
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    auto u16 = [&](std::size_t at) {
        return std::uint16_t(std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8);
    };
    auto u32 = [&](std::size_t at) { return std::uint32_t(u16(at)) | std::uint32_t(u16(at + 2)) << 16; };
    ASSERT_GE(bytes.size(), 80u);
    ASSERT_EQ(bytes.substr(12, 4), "fmt ");
    EXPECT_EQ(u32(16), 40u);      // fmt chunk size with cbSize and the extension
    EXPECT_EQ(u16(20), 0xFFFEu);  // WAVE_FORMAT_EXTENSIBLE
    EXPECT_EQ(u16(22), 2u);
    EXPECT_EQ(u16(34), 32u);  // bits per sample
    EXPECT_EQ(u16(36), 22u);  // cbSize
    EXPECT_EQ(u16(44), 3u);   // sub-format GUID starts with WAVE_FORMAT_IEEE_FLOAT
    ASSERT_NE(bytes.find("fact"), std::string::npos);
    EXPECT_EQ(u32(bytes.find("fact") + 8), 480u);  // frames
    EXPECT_EQ(audiotest::ReadWav(path).samples, block);
}

}  // namespace
