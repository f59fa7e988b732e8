#pragma once
// Keeps every block the mixer writes while alive, and reads levels out of them: what a stepped
// run would have played, sample by sample. Also makes the clips the audio tests hear: constant
// levels (easy to read back) and sine tones (to tell two tracks apart).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioOutput.h"

namespace testsupport {

class AudioCapture {
public:
    AudioCapture();
    ~AudioCapture();
    AudioCapture(const AudioCapture&) = delete;
    AudioCapture& operator=(const AudioCapture&) = delete;

    // Interleaved stereo samples in the order mixed.
    const std::vector<float>& samples() const;
    std::int64_t frames() const { return static_cast<std::int64_t>(samples().size() / 2); }
    // The block of one Write call (one engine frame), by index.
    std::vector<float> Block(std::size_t index) const;
    std::size_t BlockCount() const;
    // Largest absolute sample of a block, and its sign changes on the left channel.
    float Peak(std::size_t index) const;
    int ZeroCrossings(std::size_t index) const;
    void Clear();

private:
    struct Sink;
    std::shared_ptr<Sink> sink_;
};

// A clip whose every sample is `level` (stereo, `frames` long).
std::shared_ptr<engine::AudioClip> ConstantClip(const std::string& name, float level, std::int64_t frames = 48000);
// A stereo sine of `hz` with peak `amplitude`, `seconds` long.
std::shared_ptr<engine::AudioClip> ToneClip(const std::string& name, double hz, float amplitude = 1.0f,
                                            double seconds = 2.0);

}  // namespace testsupport
