#pragma once
// SdlAudioDevice: an AudioOutput playing through SDL2's default audio device (32-bit float,
// stereo, 48 kHz). Write, on the main thread, only pushes into the block queue; SDL's audio
// thread pops from it in its callback. The device plays every mixed sample once, in order:
//   - it is started when it opens, before the frame loop mixes its first block;
//   - the queue holds the device's buffer several times over plus the longest frame the frame
//     loop accounts for (Time::maximumDeltaTime) twice, so a long frame's block fits whole;
//   - the device waits for a cushion of two of its buffers before it plays, and when the frame
//     loop is late it plays silence (an underrun: counted, logged at most once a second) and
//     waits for the cushion again, instead of a crackle on every callback;
//   - Close drains the queue (what is left plays, cushion or not) before the device closes.
// No SDL type leaves this pair of files.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

#include "engine/audio/AudioBlockQueue.h"
#include "engine/audio/AudioOutput.h"

namespace engine {

class SdlAudioDevice : public AudioOutput {
public:
    static constexpr int DEVICE_FRAMES = 1024;

    // None with a logged error when SDL has no device to open.
    static std::shared_ptr<SdlAudioDevice> Open();
    ~SdlAudioDevice() override;

    void Write(std::span<const float> frames) override;
    void Close() override;
    const AudioBlockQueue& queue() const { return queue_; }
    // Callbacks that found less than they needed and played silence for the rest.
    std::uint64_t underruns() const { return underruns_.load(); }

    SdlAudioDevice();

private:
    static void Callback(void* user, std::uint8_t* stream, int len);
    void Drain();
    void LogUnderruns();

    AudioBlockQueue queue_;
    std::uint32_t device_ = 0;
    std::size_t bufferSamples_ = 0;  // one callback's worth of samples, both channels
    std::size_t cushionSamples_ = 0;
    bool primedOnAudioThread_ = false;  // the cushion is there; read and written by SDL's thread only
    std::atomic<bool> draining_{false};
    std::atomic<std::uint64_t> underruns_{0};
    std::atomic<std::uint64_t> callbacks_{0};
    std::uint64_t underrunsLogged_ = 0;
    std::chrono::steady_clock::time_point lastUnderrunLog_{};
};

}  // namespace engine
