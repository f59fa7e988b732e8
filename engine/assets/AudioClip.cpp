/*
 * Moves decoded samples into a shared immutable block and derives the frame count and the length
 * from it.
 */
#include "engine/assets/AudioClip.h"

#include "engine/audio/AudioMixer.h"

namespace engine {

// frames_ is computed from data_ and channels_, so it must stay declared after them. Any channel
// count but 2 becomes 1, which keeps the divisor nonzero; 2000 stereo floats give 1000 frames.
AudioClip::AudioClip(std::string name, std::vector<float> samples, int channels, int frequency)
    : Object(std::move(name)),
      data_(std::make_shared<const std::vector<float>>(std::move(samples))),
      channels_(channels == 2 ? 2 : 1),
      frequency_(frequency),
      frames_(static_cast<std::int64_t>(data_->size()) / channels_) {}

AudioClip::AudioClip(std::string name) : AudioClip(std::move(name), {}, 1, AudioMixer::SAMPLE_RATE) {}

// Divides by the mixer's rate, not frequency_, because frames_ counts samples at that rate.
double AudioClip::length() const { return static_cast<double>(frames_) / AudioMixer::SAMPLE_RATE; }

}  // namespace engine
