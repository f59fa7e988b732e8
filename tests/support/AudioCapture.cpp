/*
 * Registers a sink with the mixer for the lifetime of the capture and stores all it receives in
 * one flat sample list plus the start offset of each write. Blocks are cut from that list on
 * demand, and the peak and zero-crossing readings work on such a cut. The clip makers at the end
 * build stereo clips at the mixer's own sample rate.
 */
#include "tests/support/AudioCapture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/audio/AudioMixer.h"

namespace testsupport {

struct AudioCapture::Sink : engine::AudioOutput {
    std::vector<float> samples;
    std::vector<std::size_t> blockStarts;
    void Write(std::span<const float> frames) override {
        // Noted before appending, so it is the index of the block's first sample. Two writes of
        // 1600 samples give the starts 0 and 1600.
        blockStarts.push_back(samples.size());
        samples.insert(samples.end(), frames.begin(), frames.end());
    }
};

AudioCapture::AudioCapture() : sink_(std::make_shared<Sink>()) { engine::AudioMixer::AddOutput(sink_); }
AudioCapture::~AudioCapture() { engine::AudioMixer::RemoveOutput(sink_); }

const std::vector<float>& AudioCapture::samples() const { return sink_->samples; }
std::size_t AudioCapture::BlockCount() const { return sink_->blockStarts.size(); }

std::vector<float> AudioCapture::Block(std::size_t index) const {
    // An unknown index gives an empty block, for which Peak and ZeroCrossings both return 0.
    if (index >= sink_->blockStarts.size()) return {};
    const std::size_t begin = sink_->blockStarts[index];
    // The last block has no successor and runs to the end of the samples.
    const std::size_t end =
        index + 1 < sink_->blockStarts.size() ? sink_->blockStarts[index + 1] : sink_->samples.size();
    return {sink_->samples.begin() + static_cast<std::ptrdiff_t>(begin),
            sink_->samples.begin() + static_cast<std::ptrdiff_t>(end)};
}

float AudioCapture::Peak(std::size_t index) const {
    float peak = 0;
    for (float v : Block(index)) peak = std::max(peak, std::abs(v));
    return peak;
}

int AudioCapture::ZeroCrossings(std::size_t index) const {
    const auto block = Block(index);
    int crossings = 0;
    // Steps by 2 to stay on the left channel. Zero counts as positive, so 0.5, 0, -0.5 has one
    // crossing.
    for (std::size_t i = 2; i < block.size(); i += 2)
        if ((block[i - 2] < 0) != (block[i] < 0)) ++crossings;
    return crossings;
}

void AudioCapture::Clear() {
    sink_->samples.clear();
    sink_->blockStarts.clear();
}

std::shared_ptr<engine::AudioClip> ConstantClip(const std::string& name, float level, std::int64_t frames) {
    return std::make_shared<engine::AudioClip>(name, std::vector<float>(static_cast<std::size_t>(frames) * 2, level), 2,
                                               engine::AudioMixer::SAMPLE_RATE);
}

std::shared_ptr<engine::AudioClip> ToneClip(const std::string& name, double hz, float amplitude, double seconds) {
    const auto frames = static_cast<std::size_t>(seconds * engine::AudioMixer::SAMPLE_RATE);
    std::vector<float> samples(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        const auto v = static_cast<float>(
            amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / engine::AudioMixer::SAMPLE_RATE));
        samples[2 * i] = samples[2 * i + 1] = v;
    }
    return std::make_shared<engine::AudioClip>(name, std::move(samples), 2, engine::AudioMixer::SAMPLE_RATE);
}

}  // namespace testsupport
