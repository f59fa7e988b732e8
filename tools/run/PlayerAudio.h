#pragma once
// The player's sound: `--audio` plays the mix through the default SDL2 audio device, and
// `--record-audio FILE.wav` writes it to a WAV file; both may be given. Without either the mixer
// still runs, heard by no one. Main thread only.
#include <string>

namespace tools {

struct PlayerAudioOptions {
    bool device = false;
    std::string recordPath;  // empty: no recording
};

// Attaches the outputs asked for. A device that does not open is logged and the run goes on
// silent; a recording that cannot be created fails the run (the caller asked for a file).
bool AttachPlayerAudio(const PlayerAudioOptions& options);
// Closes the outputs: the recording is complete on disk afterwards.
void DetachPlayerAudio();

}  // namespace tools
