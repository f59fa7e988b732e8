/*
 * Turns encoded bytes into samples in stages, each of which can stop with a reason. Decode checks
 * the byte size, opens the bytes through the MemoryReader callbacks, checks channels, rate and
 * stated length, then has ReadFrames collect the samples and Resample bring them to the mixer's
 * rate. Those two work on the same DecodedAudio, whose channels and frequency must be set before
 * they run. MakeClip wraps this for assets and replaces a failure with a logged error and an empty
 * clip.
 */
#include "engine/audio/AudioDecoder.h"

#include <samplerate.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/runtime/Debug.h"

namespace engine {

namespace {

constexpr int MAX_SOURCE_RATE = 384000;
constexpr sf_count_t READ_CHUNK_FRAMES = 4096;

// State behind the callbacks below. pos stays within 0..bytes.size(): Seek refuses targets
// outside, and Read advances only by what it copied.
struct MemoryReader {
    std::span<const std::uint8_t> bytes;
    sf_count_t pos = 0;
};

sf_count_t Length(void* user) { return static_cast<sf_count_t>(static_cast<MemoryReader*>(user)->bytes.size()); }

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    auto* r = static_cast<MemoryReader*>(user);
    const auto size = static_cast<sf_count_t>(r->bytes.size());
    // Any whence other than SEEK_SET and SEEK_CUR counts from the end: in 100 bytes, offset -8
    // gives 92. The end itself is a valid target; a refused seek leaves pos unchanged.
    sf_count_t target = whence == SEEK_SET ? offset : whence == SEEK_CUR ? r->pos + offset : size + offset;
    if (target < 0 || target > size) return -1;
    r->pos = target;
    return r->pos;
}

sf_count_t Read(void* out, sf_count_t count, void* user) {
    auto* r = static_cast<MemoryReader*>(user);
    const auto size = static_cast<sf_count_t>(r->bytes.size());
    // Reads are short near the end: at pos 90 of 100, a request for 64 copies 10 and the next one
    // returns 0.
    const sf_count_t n = std::clamp<sf_count_t>(size - r->pos, 0, std::max<sf_count_t>(count, 0));
    if (n > 0) std::memcpy(out, r->bytes.data() + r->pos, static_cast<std::size_t>(n));
    r->pos += n;
    return n;
}

sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
sf_count_t Tell(void* user) { return static_cast<MemoryReader*>(user)->pos; }

// A float file can hold NaN, infinities or huge values: one of them would deafen the whole mix.
float Sanitised(float v) { return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f; }

struct SndFileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
using SndFilePtr = std::unique_ptr<SNDFILE, SndFileCloser>;

// Reads every frame, keeping the first one or two channels, and fails once more than maxFrames
// arrive: the header's frame count is not trusted for the bound.
bool ReadFrames(SNDFILE* file, const SF_INFO& info, sf_count_t maxFrames, DecodedAudio& out, std::string& error) {
    const int keep = out.channels;
    if (info.frames > 0 && info.frames <= maxFrames) out.samples.reserve(static_cast<std::size_t>(info.frames) * keep);
    // A read delivers whole frames with all the file's channels, so the chunk is sized by
    // info.channels, not keep: six channels take 24576 floats, and frame f keeps those at 6f and
    // 6f + 1.
    std::vector<float> chunk(static_cast<std::size_t>(READ_CHUNK_FRAMES) * info.channels);
    sf_count_t total = 0;
    for (;;) {
        const sf_count_t got = sf_readf_float(file, chunk.data(), READ_CHUNK_FRAMES);
        if (got <= 0) break;
        total += got;
        // Tested before the chunk is appended, so samples never holds more than maxFrames frames.
        if (total > maxFrames) {
            error = "the clip is longer than the decode limit";
            return false;
        }
        for (sf_count_t f = 0; f < got; ++f)
            for (int c = 0; c < keep; ++c) out.samples.push_back(Sanitised(chunk[f * info.channels + c]));
    }
    // The loop ends alike at the end of the data and on a decoding error; the error state tells
    // them apart.
    if (sf_error(file) != SF_ERR_NO_ERROR) {
        error = std::string("the sound data does not decode: ") + sf_strerror(file);
        return false;
    }
    return true;
}

// Replaces the samples but leaves frequency at the file's rate, so it must run only once on a
// DecodedAudio.
bool Resample(DecodedAudio& audio, std::string& error) {
    if (audio.frequency == AudioMixer::SAMPLE_RATE || audio.samples.empty()) return true;
    const double ratio = static_cast<double>(AudioMixer::SAMPLE_RATE) / audio.frequency;
    const long inFrames = static_cast<long>(audio.samples.size() / audio.channels);
    // Rounded up plus one spare frame: 1000 frames at 24000 Hz have ratio 2 and get room for 2001.
    // The resize below cuts this to the frames really produced.
    std::vector<float> out(static_cast<std::size_t>(std::ceil(inFrames * ratio) + 1) * audio.channels);
    SRC_DATA data{};
    data.data_in = audio.samples.data();
    data.input_frames = inFrames;
    data.data_out = out.data();
    data.output_frames = static_cast<long>(out.size() / audio.channels);
    data.src_ratio = ratio;
    if (int rc = src_simple(&data, SRC_SINC_FASTEST, audio.channels); rc != 0) {
        error = std::string("the clip does not resample: ") + src_strerror(rc);
        return false;
    }
    out.resize(static_cast<std::size_t>(data.output_frames_gen) * audio.channels);
    // The filter rings past full scale on a sharp edge.
    for (float& v : out) v = Sanitised(v);
    audio.samples = std::move(out);
    return true;
}

}  // namespace

std::optional<DecodedAudio> AudioDecoder::Decode(std::span<const std::uint8_t> bytes, const AudioDecodeLimits& limits,
                                                 std::string& error) {
    if (bytes.empty()) {
        error = "the clip is empty";
        return std::nullopt;
    }
    if (bytes.size() > limits.maxClipBytes) {
        error = "the clip is larger than the decode limit";
        return std::nullopt;
    }
    SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
    // The file keeps a pointer to reader, so reader is declared first and destroyed after the file
    // is closed.
    MemoryReader reader{bytes};
    SF_INFO info{};
    SndFilePtr file(sf_open_virtual(&io, SFM_READ, &info, &reader));
    if (!file) {
        error = std::string("not a sound file: ") + sf_strerror(nullptr);
        return std::nullopt;
    }
    if (info.channels < 1 || info.samplerate < 1 || info.samplerate > MAX_SOURCE_RATE) {
        error = "the clip has no usable channels or rate";
        return std::nullopt;
    }
    DecodedAudio audio;
    audio.channels = std::min(info.channels, 2);
    audio.frequency = info.samplerate;
    // The time limit becomes frames at the file's own rate, before resampling: 300 seconds at
    // 44100 Hz are 13230000 frames.
    const auto maxFrames = static_cast<sf_count_t>(limits.maxClipSeconds * info.samplerate);
    // SF_COUNT_MAX stands for a length the file does not state; ReadFrames bounds it.
    if (info.frames != SF_COUNT_MAX && info.frames > maxFrames) {
        error = "the clip is longer than the decode limit";
        return std::nullopt;
    }
    if (!ReadFrames(file.get(), info, maxFrames, audio, error) || !Resample(audio, error)) return std::nullopt;
    return audio;
}

std::shared_ptr<AudioClip> AudioDecoder::MakeClip(std::string name, std::span<const std::uint8_t> bytes,
                                                  const AudioDecodeLimits& limits) {
    std::string error;
    auto audio = Decode(bytes, limits, error);
    if (!audio) {
        Debug::LogError("audio clip " + name + ": " + error + "; it plays silence");
        return std::make_shared<AudioClip>(std::move(name));
    }
    return std::make_shared<AudioClip>(std::move(name), std::move(audio->samples), audio->channels, audio->frequency);
}

}  // namespace engine
