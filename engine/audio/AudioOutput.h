#pragma once
// AudioOutput: where the mixer's finished blocks go. Without any output the mixer still runs
// (headless runs and tests keep the same timing). Two kinds ship:
//   OpenDevice()          the default SDL2 audio device; SDL's audio thread reads the blocks
//                         through a briefly locked queue, the frame loop only writes them;
//   OpenWavRecorder(path) a 32-bit float stereo WAV file of everything mixed, written to
//                         "<path>.part" and renamed onto `path` when it closes.
// Both return none with a logged error when they cannot open. Attach with AudioMixer::AddOutput.
// Write runs on the main thread.
#include <cstddef>
#include <memory>
#include <span>
#include <string>

namespace engine {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Interleaved stereo frames at AudioMixer::SAMPLE_RATE.
    virtual void Write(std::span<const float> frames) = 0;
    // Flushes and releases the output; later writes are ignored. The destructor closes too.
    virtual void Close() {}

    static std::shared_ptr<AudioOutput> OpenDevice();
    static std::shared_ptr<AudioOutput> OpenWavRecorder(const std::string& path);
};

}  // namespace engine
