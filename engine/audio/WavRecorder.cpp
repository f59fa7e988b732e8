/*
 * Streams the mixer's float frames to disk through libsndfile. Open creates the part file and
 * hands its handle to a new recorder, Write appends blocks, and Close puts the finished file in
 * place. A null file_ marks a recorder that is closed or has failed, and turns both later calls
 * into no-ops.
 */
#include "engine/audio/WavRecorder.h"

#include <sndfile.h>

#include <filesystem>

#include "engine/audio/AudioMixer.h"
#include "engine/runtime/Debug.h"

namespace engine {

namespace {
std::string PartPath(const std::string& path) { return path + ".part"; }
}  // namespace

std::shared_ptr<WavRecorder> WavRecorder::Open(const std::string& path) {
    SF_INFO info{};
    info.samplerate = AudioMixer::SAMPLE_RATE;
    info.channels = AudioMixer::CHANNELS;
    // Float samples need the extended fmt chunk (WAVE_FORMAT_EXTENSIBLE, with its fact chunk):
    // the plain 16-byte form is for integer PCM only, and readers warn about it.
    info.format = SF_FORMAT_WAVEX | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(PartPath(path).c_str(), SFM_WRITE, &info);
    if (!file) {
        // No handle exists after a failed open, so the reason is asked for with null.
        Debug::LogError("cannot record audio to " + path + ": " + sf_strerror(nullptr));
        return nullptr;
    }
    return std::make_shared<WavRecorder>(path, file);
}

WavRecorder::WavRecorder(std::string path, SNDFILE* file) : path_(std::move(path)), file_(file) {}

WavRecorder::~WavRecorder() { Close(); }

void WavRecorder::Write(std::span<const float> frames) {
    if (!file_) return;
    // libsndfile counts frames here, not floats: 960 floats make 480 stereo frames.
    const auto count = static_cast<sf_count_t>(frames.size() / AudioMixer::CHANNELS);
    if (sf_writef_float(file_, frames.data(), count) != count) {
        Debug::LogError("audio recording " + path_ + ": write failed: " + sf_strerror(file_));
        // Closed without the rename, so a broken recording stays under its part name.
        sf_close(file_);
        file_ = nullptr;
    }
}

void WavRecorder::Close() {
    if (!file_) return;
    const int rc = sf_close(file_);
    file_ = nullptr;
    std::error_code ec;
    // The error code overload does not throw, which matters as the destructor runs this too.
    if (rc == 0) std::filesystem::rename(PartPath(path_), path_, ec);
    if (rc != 0 || ec) Debug::LogError("audio recording " + path_ + ": cannot finish the file");
}

}  // namespace engine
