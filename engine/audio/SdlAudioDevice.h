#pragma once
// SdlAudioDevice: an AudioOutput playing through SDL2's default audio device (32-bit float,
// stereo, 48 kHz). Write, on the main thread, only pushes into the block queue; SDL's audio
// thread pops from it in its callback. The frame loop hands over a frame's block at a time and
// the device takes its own buffer size, so the device waits for a cushion of two of its buffers
// before it plays, and again after the frame loop was late (an underrun): silence instead of a
// crackle on every callback. No SDL type leaves this pair of files.
#include <cstdint>
#include <memory>

#include "engine/audio/AudioBlockQueue.h"
#include "engine/audio/AudioOutput.h"

namespace engine {

class SdlAudioDevice : public AudioOutput {
public:
    // Capacity of the hand-over: a quarter of a second of stereo frames.
    static constexpr std::size_t QUEUE_SAMPLES = 48000 / 4 * 2;
    static constexpr int DEVICE_FRAMES = 1024;
    static constexpr std::size_t CUSHION_SAMPLES = 2 * DEVICE_FRAMES * 2;

    // None with a logged error when SDL has no device to open.
    static std::shared_ptr<SdlAudioDevice> Open();
    ~SdlAudioDevice() override;

    void Write(std::span<const float> frames) override;
    void Close() override;
    const AudioBlockQueue& queue() const { return queue_; }

    SdlAudioDevice();

private:
    static void Callback(void* user, std::uint8_t* stream, int len);

    AudioBlockQueue queue_;
    std::uint32_t device_ = 0;
    bool primedOnAudioThread_ = false;  // the cushion is there; read and written by SDL's thread only
};

}  // namespace engine
