#pragma once
// WavRecorder: an AudioOutput that writes what was mixed to a 32-bit float stereo WAV file
// (WAVE_FORMAT_EXTENSIBLE fmt chunk with the IEEE float sub-format, a fact chunk). The
// samples go to "<path>.part" while the run lasts; Close renames it onto `path`, so a file at
// `path` is always a whole recording. Main thread only.
#include <memory>
#include <string>

#include "engine/audio/AudioOutput.h"

struct sf_private_tag;

namespace engine {

class WavRecorder : public AudioOutput {
public:
    // None with a logged error when the file cannot be created.
    static std::shared_ptr<WavRecorder> Open(const std::string& path);
    ~WavRecorder() override;

    void Write(std::span<const float> frames) override;
    void Close() override;

    WavRecorder(std::string path, sf_private_tag* file);

private:
    std::string path_;
    sf_private_tag* file_;
};

}  // namespace engine
