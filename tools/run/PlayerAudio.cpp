/*
 * Turns the sound options into mixer outputs, device first and recorder second, and closes them
 * all again after the run.
 */
#include "tools/run/PlayerAudio.h"

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioOutput.h"
#include "engine/runtime/Debug.h"

namespace tools {

bool AttachPlayerAudio(const PlayerAudioOptions& options) {
    if (options.device) {
        if (auto device = engine::AudioOutput::OpenDevice()) engine::AudioMixer::AddOutput(std::move(device));
        else engine::Debug::LogWarning("run: no audio device; the run goes on without sound");
    }
    if (!options.recordPath.empty()) {
        auto recorder = engine::AudioOutput::OpenWavRecorder(options.recordPath);
        // A device attached above stays with the mixer on this path, since nothing is closed here
        // before returning.
        if (!recorder) return false;
        engine::AudioMixer::AddOutput(std::move(recorder));
    }
    return true;
}

void DetachPlayerAudio() { engine::AudioMixer::CloseOutputs(); }

}  // namespace tools
