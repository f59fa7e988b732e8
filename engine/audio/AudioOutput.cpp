/*
 * Forwards each factory to its concrete output, so callers can open one knowing only the
 * AudioOutput interface.
 */
#include "engine/audio/AudioOutput.h"

#include "engine/audio/SdlAudioDevice.h"
#include "engine/audio/WavRecorder.h"

namespace engine {

std::shared_ptr<AudioOutput> AudioOutput::OpenDevice() { return SdlAudioDevice::Open(); }

std::shared_ptr<AudioOutput> AudioOutput::OpenWavRecorder(const std::string& path) { return WavRecorder::Open(path); }

}  // namespace engine
