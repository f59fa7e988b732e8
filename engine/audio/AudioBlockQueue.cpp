/*
 * Moves float samples between two threads through a fixed ring, described by the index of the
 * oldest sample and a count. Push makes room by advancing past old samples, while Pop takes from
 * the same end and pads with silence. Every access to the shared state holds the mutex.
 */
#include "engine/audio/AudioBlockQueue.h"

#include <algorithm>

namespace engine {

// At least one slot, because the index arithmetic divides by the ring's size.
AudioBlockQueue::AudioBlockQueue(std::size_t capacitySamples) : ring_(std::max<std::size_t>(capacitySamples, 1)) {}

void AudioBlockQueue::Push(std::span<const float> samples) {
    std::lock_guard lock(mutex_);
    const std::size_t cap = ring_.size();
    // Only the newest `cap` samples can ever be heard.
    if (samples.size() > cap) {
        dropped_ += samples.size() - cap;
        samples = samples.last(cap);
    }
    // With 8 slots, head 2 and count 5, pushing 4 overflows by 1: head becomes 3, count 4 and tail
    // 7. One sample then goes to slot 7 and three wrap to slots 0 to 2.
    const std::size_t overflow = count_ + samples.size() > cap ? count_ + samples.size() - cap : 0;
    head_ = (head_ + overflow) % cap;
    count_ -= overflow;
    dropped_ += overflow;
    std::size_t tail = (head_ + count_) % cap;
    const std::size_t first = std::min(samples.size(), cap - tail);
    std::copy_n(samples.begin(), first, ring_.begin() + static_cast<std::ptrdiff_t>(tail));
    std::copy(samples.begin() + static_cast<std::ptrdiff_t>(first), samples.end(), ring_.begin());
    count_ += samples.size();
}

std::size_t AudioBlockQueue::Pop(std::span<float> out) {
    std::size_t got = 0;
    {
        std::lock_guard lock(mutex_);
        got = std::min(out.size(), count_);
        CopyOutLocked(out.data(), got);
    }
    // Padding touches only the caller's buffer, so it is done after the lock is released.
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(got), out.end(), 0.0f);
    return got;
}

// The caller must hold the mutex and ask for no more than count_ samples.
void AudioBlockQueue::CopyOutLocked(float* out, std::size_t count) {
    const std::size_t cap = ring_.size();
    const std::size_t first = std::min(count, cap - head_);
    std::copy_n(ring_.begin() + static_cast<std::ptrdiff_t>(head_), first, out);
    std::copy_n(ring_.begin(), count - first, out + first);
    head_ = (head_ + count) % cap;
    count_ -= count;
}

std::size_t AudioBlockQueue::size() const {
    std::lock_guard lock(mutex_);
    return count_;
}

std::size_t AudioBlockQueue::capacity() const {
    std::lock_guard lock(mutex_);
    return ring_.size();
}

void AudioBlockQueue::SetCapacity(std::size_t capacitySamples) {
    std::lock_guard lock(mutex_);
    ring_.assign(std::max<std::size_t>(capacitySamples, 1), 0.0f);
    // Queued samples discarded here are not added to dropped_, which keeps its running total.
    head_ = count_ = 0;
}

std::size_t AudioBlockQueue::dropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

}  // namespace engine
