#pragma once
// Sound files for the decoder tests, encoded by libsndfile into a temporary folder and read back
// as the bytes a bundle would hold.
#include <cstdint>
#include <string>
#include <vector>

namespace audiotest {

struct SoundFormat {
    const char* name;
    int format;  // libsndfile major | subtype
};

// Interleaved samples as they are.
std::vector<std::uint8_t> Encode(const SoundFormat& format, int rate, int channels, const std::vector<float>& samples);
// A sine of 440 Hz at peak 0.5 on every channel.
std::vector<std::uint8_t> EncodeTone(const SoundFormat& format, int rate, int channels, double seconds);
// Frames and channels of a WAV file.
struct WavContents {
    int channels = 0;
    int rate = 0;
    std::vector<float> samples;
};
WavContents ReadWav(const std::string& path);

}  // namespace audiotest
