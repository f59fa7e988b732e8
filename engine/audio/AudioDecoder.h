#pragma once
// AudioDecoder: encoded sound bytes (WAV, FLAC, Ogg Vorbis/Opus, anything libsndfile reads) to
// interleaved float samples at the mixer's rate, with one or two channels (a file of more keeps
// its first two). The bytes are read in place through libsndfile's virtual I/O, and the frame
// count is checked against the limits before the samples are allocated and while they are read
// (a stream may not know its length). Any thread; no shared state.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/AudioDecodeLimits.h"

namespace engine {

class AudioClip;

struct DecodedAudio {
    std::vector<float> samples;  // interleaved, at AudioMixer::SAMPLE_RATE
    int channels = 1;
    int frequency = 0;  // rate of the encoded file
};

class AudioDecoder {
public:
    // None with the reason in `error` when the bytes are not sound or break a limit.
    static std::optional<DecodedAudio> Decode(std::span<const std::uint8_t> bytes, const AudioDecodeLimits& limits,
                                              std::string& error);
    // The clip of an asset: a decoded clip, or an empty one with the reason logged.
    static std::shared_ptr<AudioClip> MakeClip(std::string name, std::span<const std::uint8_t> bytes,
                                               const AudioDecodeLimits& limits);
};

}  // namespace engine
