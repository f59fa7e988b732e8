#pragma once
// AudioMixer: mixes every playing source into stereo 48 kHz float frames, once per frame, at the
// end of the frame loop (after the frame's scripts have set volumes and started or stopped
// sources). It keeps a sample clock: after a frame it has mixed exactly round(t * SAMPLE_RATE)
// frames, t being the sum of the frames' unscaled delta times, so a stepped run mixes exactly
// the samples of its game time whatever the frame lengths. Sounds are heard through the active
// AudioListener. Finished blocks go to the attached outputs. Main thread only.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace engine {

class AudioOutput;
class AudioSource;

class AudioMixer {
public:
    static constexpr int SAMPLE_RATE = 48000;
    static constexpr int CHANNELS = 2;

    // Frame loop side: mixes the frames due after `seconds` more of game time.
    static void MixFrame(double seconds);
    // Mixes `frames` stereo frames of every enabled source into `out` (which it zeroes first)
    // and advances them.
    static void Mix(std::span<float> out, std::int64_t frames);

    static void AddOutput(std::shared_ptr<AudioOutput> output);
    static void RemoveOutput(const std::shared_ptr<AudioOutput>& output);
    // Closes and drops every output (the player's end of run).
    static void CloseOutputs();

    // Frames mixed since the start or the last Reset.
    static std::int64_t mixedFrames();
    // The sample clock back to 0 (Engine::Reset); outputs stay attached.
    static void Reset();

    // AudioSource side: the enabled sources, in the order they were enabled.
    static void Register(AudioSource* source);
    static void Unregister(AudioSource* source);
};

}  // namespace engine
