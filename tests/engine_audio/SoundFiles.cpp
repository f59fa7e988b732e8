/*
 * Turns float samples into encoded sound bytes and reads WAV files back, using libsndfile.
 * EncodeTone computes a sine and passes it to Encode, which writes a temporary file and returns
 * its bytes. ReadWav goes the other way, from a path to samples.
 */
#include "tests/engine_audio/SoundFiles.h"

#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>

#include "tests/support/TempDir.h"

namespace audiotest {

std::vector<std::uint8_t> EncodeTone(const SoundFormat& format, int rate, int channels, double seconds) {
    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<float> samples(frames * channels);
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[i * channels + c] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 440 * i / rate));
    return Encode(format, rate, channels, samples);
}

std::vector<std::uint8_t> Encode(const SoundFormat& format, int rate, int channels, const std::vector<float>& samples) {
    testsupport::TempDir dir;
    const std::string path = dir / "tone";
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format.format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // A format that the library cannot write gives an empty result, which callers have to check.
    if (!file) return {};
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size() / channels));
    // Closing completes the header and flushes the data, so it must come before the file is read
    // back.
    sf_close(file);
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

WavContents ReadWav(const std::string& path) {
    WavContents out;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    // On failure channels and rate stay 0 and there are no samples.
    if (!file) return out;
    out.channels = info.channels;
    out.rate = info.samplerate;
    out.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, out.samples.data(), info.frames);
    sf_close(file);
    return out;
}

}  // namespace audiotest
