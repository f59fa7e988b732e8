#pragma once
// AudioBlockQueue: the hand-over of mixed samples from the frame loop to an audio device's own
// thread. A bounded ring under a lock held only for a copy: the producer never waits for the
// device, and when the device falls behind by more than the capacity the oldest samples are
// dropped, so latency stays bounded. The consumer gets silence for what is missing. One producer
// thread, one consumer thread.
#include <cstddef>
#include <mutex>
#include <span>
#include <vector>

namespace engine {

class AudioBlockQueue {
public:
    explicit AudioBlockQueue(std::size_t capacitySamples);

    void Push(std::span<const float> samples);
    // Fills `out` with the oldest samples, zeroes after them; returns the number of real samples.
    std::size_t Pop(std::span<float> out);
    std::size_t size() const;
    std::size_t capacity() const;
    // Empties the queue and gives it room for `capacitySamples`.
    void SetCapacity(std::size_t capacitySamples);
    // Samples dropped because the consumer fell behind.
    std::size_t dropped() const;

private:
    void CopyOutLocked(float* out, std::size_t count);

    mutable std::mutex mutex_;
    std::vector<float> ring_;
    std::size_t head_ = 0;  // oldest sample
    std::size_t count_ = 0;
    std::size_t dropped_ = 0;
};

}  // namespace engine
