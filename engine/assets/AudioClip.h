#pragma once
// AudioClip: a decoded sound asset. The samples are kept interleaved, as 32-bit floats at the
// mixer's rate (AudioMixer::SAMPLE_RATE), with one or two channels; `frequency` is the rate of the
// encoded file. The sample block is immutable once made and shared with whoever mixes it, so a
// source keeps playing a clip whose owner (a bundle) has let it go. Bundles make clips from the
// stored bytes through AudioDecoder; a clip whose bytes do not decode is an empty clip (it plays
// silence) and the reason is logged. Main thread only.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

class AudioClip : public Object {
    ENGINE_TYPE(AudioClip, Object)
public:
    AudioClip(std::string name, std::vector<float> samples, int channels, int frequency);
    // An empty clip: no samples, one channel.
    explicit AudioClip(std::string name);

    // Frames (samples per channel) at the mixer's rate.
    std::int64_t samples() const { return frames_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    // Seconds.
    double length() const;
    std::span<const float> data() const { return *data_; }
    std::shared_ptr<const std::vector<float>> sharedData() const { return data_; }

private:
    std::shared_ptr<const std::vector<float>> data_;
    int channels_;
    int frequency_;
    std::int64_t frames_;
};

}  // namespace engine
