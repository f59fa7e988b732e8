// Clips from encoded bytes: every format the pack tool stores, converted to the mixer's rate and
// channels, and the bad inputs that must load as silence with a reason instead of failing.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleBuilder.h"
#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioDecoder.h"
#include "engine/audio/AudioMixer.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Engine.h"
#include "tests/engine_audio/SoundFiles.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

using audiotest::EncodeTone;
using audiotest::SoundFormat;

const SoundFormat WAV16{"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16};
const SoundFormat FLAC{"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16};
const SoundFormat VORBIS{"vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS};
const SoundFormat OPUS{"opus", SF_FORMAT_OGG | SF_FORMAT_OPUS};

// Takes all channels together as one run of interleaved samples. The clip needs at least two
// samples; with fewer, the middle half is empty and the division is 0 by 0.
double Rms(const engine::AudioClip& clip) {
    // The middle half: lossy codecs ramp at the edges.
    const auto data = clip.data();
    const std::size_t from = data.size() / 4, to = data.size() * 3 / 4;
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += data[i] * data[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

// The expected channel count stands apart from the encoded one because the two can differ: four
// channels come out as two, while mono stays mono.
struct FormatCase {
    SoundFormat format;
    int rate;
    int channels;
    int expectedChannels;
};

class DecodeFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DecodeFormat, GivesTheToneAtTheMixerRate) {
    const FormatCase& c = GetParam();
    const double seconds = 0.5;
    const auto bytes = EncodeTone(c.format, c.rate, c.channels, seconds);
    // Encode returns no bytes when libsndfile cannot open a file for the format, so stopping here
    // separates an encoder problem from a decoder one.
    ASSERT_FALSE(bytes.empty());
    std::string error;
    auto audio = engine::AudioDecoder::Decode(bytes, {}, error);
    ASSERT_TRUE(audio) << error;
    // Only the samples are moved out of the result; its channel count and frequency are plain
    // values and can still be read in the same call.
    engine::AudioClip clip("tone", std::move(audio->samples), audio->channels, audio->frequency);
    EXPECT_EQ(clip.channels(), c.expectedChannels);
    EXPECT_EQ(clip.frequency(), c.rate);
    EXPECT_NEAR(clip.length(), seconds, 0.02);
    // A sine of peak 0.5 has an RMS of 0.5 / sqrt(2), about 0.354, so 0.324 to 0.384 passes. Every
    // encoded channel carries the same tone, so averaging four channels into two keeps this level,
    // while adding them in pairs would double it to about 0.707 and fail.
    EXPECT_NEAR(Rms(clip), 0.5 / std::sqrt(2.0), 0.03);
}

INSTANTIATE_TEST_SUITE_P(Formats, DecodeFormat,
                         ::testing::Values(FormatCase{WAV16, 48000, 2, 2}, FormatCase{WAV16, 22050, 1, 1},
                                           FormatCase{WAV16, 44100, 4, 2}, FormatCase{FLAC, 44100, 2, 2},
                                           FormatCase{VORBIS, 44100, 2, 2}, FormatCase{OPUS, 48000, 1, 1}),
                         [](const auto& p) {
                             // GoogleTest needs unique names made of letters, digits and
                             // underscores. Rate and channels keep the three WAV cases apart, as
                             // in wav_44100_4ch, and a new SoundFormat name must keep to those
                             // characters too.
                             return std::string(p.param.format.name) + "_" + std::to_string(p.param.rate) + "_" +
                                    std::to_string(p.param.channels) + "ch";
                         });

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The reason is a piece of text that the logged error must contain, so rewording a decoder message
// means changing it here as well.
struct BadCase {
    const char* what;
    std::vector<std::uint8_t> bytes;
    engine::AudioDecodeLimits limits;
    const char* reason;
};

std::vector<BadCase> BadCases() {
    // Two seconds of 16-bit stereo are 96000 frames, or 384000 bytes of samples, well past both
    // small limits below. The first 20 bytes of such a file end before the format fields of its
    // header, which makes the cut header case.
    const auto wav = EncodeTone(WAV16, 48000, 2, 2.0);
    engine::AudioDecodeLimits oneSecond;
    // Only the length limit is lowered here and only the byte limit in the next object, so each
    // case can trip just the limit it is about.
    oneSecond.maxClipSeconds = 1;
    engine::AudioDecodeLimits tinyBytes;
    tinyBytes.maxClipBytes = 1000;
    return {
        {"empty", {}, {}, "empty"},
        {"text", Bytes("these bytes are no sound at all, just words"), {}, "not a sound file"},
        {"cut header", {wav.begin(), wav.begin() + 20}, {}, "not a sound file"},
        {"too long", wav, oneSecond, "longer than the decode limit"},
        {"too large", wav, tinyBytes, "larger than the decode limit"},
        {"too long vorbis", EncodeTone(VORBIS, 44100, 1, 2.0), oneSecond, "longer than the decode limit"},
    };
}

// Unlike Decode, whose result tests false on failure, MakeClip still hands back a clip with the
// requested name. Callers therefore see a failure only as zero samples and one logged error.
TEST(DecodeBadInput, LoadsAsAnEmptyClipWithTheReasonLogged) {
    for (const BadCase& c : BadCases()) {
        SCOPED_TRACE(c.what);
        // A new capture for each case, so that the count of exactly one error below belongs to
        // this case alone.
        testsupport::LogCapture log;
        auto clip = engine::AudioDecoder::MakeClip("Assets/Audio/bad.wav", c.bytes, c.limits);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->samples(), 0);
        EXPECT_EQ(clip->GetName(), "Assets/Audio/bad.wav");
        // Has to be an ASSERT: the lines after it index the first error.
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find("Assets/Audio/bad.wav"), std::string::npos) << log.Errors()[0];
        EXPECT_NE(log.Errors()[0].find(c.reason), std::string::npos) << log.Errors()[0];
    }
}

TEST(DecodeSamples, StayFiniteAndWithinFullScaleAlsoAfterResampling) {
    // A float file may hold anything; a full-scale square wave makes the resampler ring.
    const float inf = std::numeric_limits<float>::infinity();
    // NaN, both infinities and values far out of range come first, then one ordinary sample. That
    // 0.25 sits at index 6, which the check at the end of the loop relies on, so adding a value
    // before it shifts the index.
    std::vector<float> wild = {std::nanf(""), inf, -inf, 5.0f, -3.0f, 1e30f, 0.25f};
    // Twenty samples at -1, then twenty at 1, and so on: a wave with a period of 40 samples whose
    // edges jump across the full scale.
    for (int i = 0; i < 4000; ++i) wild.push_back((i / 20) % 2 ? 1.0f : -1.0f);
    const SoundFormat FLOAT_WAV{"float", SF_FORMAT_WAV | SF_FORMAT_FLOAT};
    // 48000 is the mixer's own rate, so the samples need no resampling. 22050 sends them through
    // the resampler, whose overshoot past full scale must also be brought back into range.
    for (int rate : {48000, 22050}) {
        SCOPED_TRACE(rate);
        std::string error;
        auto audio = engine::AudioDecoder::Decode(audiotest::Encode(FLOAT_WAV, rate, 1, wild), {}, error);
        ASSERT_TRUE(audio) << error;
        for (float v : audio->samples) ASSERT_TRUE(std::isfinite(v) && v >= -1.0f && v <= 1.0f) << v;
        // After resampling, index 6 no longer stands for the seventh source sample, so the exact
        // comparison holds at the mixer's rate only.
        if (rate == 48000) {
            EXPECT_EQ(audio->samples[6], 0.25f);  // ordinary samples pass as they are
        }
    }
}

TEST(DecodeFromBundle, AClipLoadsByItsAssetNameAndBadBytesLoadAsSilence) {
    engine::Engine::Reset();
    engine::AssetBundleBuilder builder("audio/music.assetbundle");
    builder.Add("Assets/AssetsPackage/Audio/Music/a.ogg", "AudioClip", EncodeTone(VORBIS, 44100, 2, 0.5), true);
    // These bytes open like a WAV file but have no valid content after the tag, so recognising the
    // first four bytes is not enough to accept them.
    builder.Add("Assets/AssetsPackage/Audio/Music/broken.wav", "AudioClip", Bytes("RIFF but nothing else"), true);
    auto bundle = engine::AssetBundle::LoadFromMemory(builder.Build());
    ASSERT_TRUE(bundle);
    auto clip = bundle->LoadAsset<engine::AudioClip>("Assets/AssetsPackage/Audio/Music/a.ogg");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->GetName(), "Assets/AssetsPackage/Audio/Music/a.ogg");
    EXPECT_NEAR(clip->length(), 0.5, 0.02);
    // Starts after the good clip has loaded, so what it catches comes from the broken one.
    testsupport::LogCapture log;
    auto broken = bundle->LoadAsset<engine::AudioClip>("Assets/AssetsPackage/Audio/Music/broken.wav");
    // Bad bytes still give a clip that is not null, so code that loads clips cannot detect them
    // with a null check.
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->samples(), 0);
    EXPECT_TRUE(log.Contains("broken.wav"));
    bundle->Unload(true);
}

}  // namespace

namespace {

// Expected values are given for both limits in every case, so a fault in one key also shows
// whether the other kept its default. A missing key is no error: with only maxClipSeconds set to
// 0.5, the byte limit stays at its default and nothing is logged.
TEST(DecodeLimits, ReadFromTheAudioSectionOfAppJson) {
    struct Case {
        const char* section;
        double seconds;
        std::size_t bytes;
        bool error;
    };
    const auto S = engine::AudioDecodeLimits::DEFAULT_MAX_CLIP_SECONDS;
    const auto B = engine::AudioDecodeLimits::DEFAULT_MAX_CLIP_BYTES;
    // The rejected inputs are a negative number, a string, a number far beyond what size_t can
    // hold, and an array in place of the object. They leave the defaults in force and log an
    // error.
    const std::vector<Case> cases = {
        {R"({"maxClipSeconds": 2, "maxClipBytes": 4096})", 2, 4096, false},
        {R"({"maxClipSeconds": 0.5})", 0.5, B, false},
        {R"({"maxClipSeconds": -1})", S, B, true},
        {R"({"maxClipBytes": "big"})", S, B, true},
        {R"({"maxClipBytes": 1e300})", S, B, true},
        {R"([1, 2])", S, B, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        testsupport::LogCapture log;
        const auto limits = engine::AudioDecodeLimits::Parse(c.section);
        EXPECT_EQ(limits.maxClipSeconds, c.seconds);
        EXPECT_EQ(limits.maxClipBytes, c.bytes);
        EXPECT_EQ(!log.Errors().empty(), c.error);
    }
}

TEST(DecodeLimits, TheConfiguredLimitReachesClipsLoadedFromBundles) {
    engine::Engine::Reset();
    testsupport::TempDir dir;
    { std::ofstream(dir / "app.json") << R"({"audio": {"maxClipSeconds": 0.25}})"; }
    // app.json is complete by now, because the temporary stream that wrote it closed at the end of
    // its statement. The clip below lasts 0.5 s against the configured 0.25 s, though it is far
    // below the default limit.
    engine::Application::Configure({dir.path(), dir.path() / "persistent", dir.path() / "cache", {}});
    engine::AssetBundleBuilder builder("audio.assetbundle");
    builder.Add("Assets/AssetsPackage/Audio/long.wav", "AudioClip", EncodeTone(WAV16, 48000, 1, 0.5), false);
    auto bundle = engine::AssetBundle::LoadFromMemory(builder.Build());
    ASSERT_TRUE(bundle);
    testsupport::LogCapture log;
    auto clip = bundle->LoadAsset<engine::AudioClip>("Assets/AssetsPackage/Audio/long.wav");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples(), 0);
    EXPECT_TRUE(log.Contains("longer than the decode limit"));
    bundle->Unload(true);
    testsupport::TempDir plain;  // no app.json: the default limits again
    // The configured limit outlives the bundle and the clip. Without this call, later tests in the
    // same process would get silence for clips longer than 0.25 s.
    engine::Application::Configure({plain.path(), plain.path() / "p", plain.path() / "c", {}});
}

}  // namespace
