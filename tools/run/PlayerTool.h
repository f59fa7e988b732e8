#pragma once
// The player: `gameshell run APP_DIR [options]`. Configures the application folders from
// APP_DIR/app.json, opens the log file in the persistent folder, loads the launch scene
// (APP_DIR/scenes/<name>.json, "Launch" unless app.json names another under "launchScene") and
// runs the frame loop in real time until the game quits or a limit is reached.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/run/PlayerAudio.h"

namespace tools {

struct PlayerOptions {
    std::string appDir;
    std::string persistentDir;
    std::string cacheDir;
    std::int64_t maxFrames = 0;
    double maxSeconds = 0;
    bool autoConfirm = false;
    int screenshotEvery = 0;  // frames; 0: none
    // Sound: --audio, --record-audio FILE.wav.
    PlayerAudioOptions audio;
    bool window = false;                   // --window: show the screen in an SDL2 window
    std::vector<std::string> clicks;       // --click X,Y@FRAME, as given (PlayerScreen parses)
};

// Parses the words after "run"; false with a message in `error` for a bad command line.
bool ParsePlayerOptions(const std::vector<std::string>& args, PlayerOptions& options, std::string& error);

// Runs the player; returns the process exit code.
int RunPlayer(const PlayerOptions& options);

int RunPlayerCommand(const std::vector<std::string>& args);

}  // namespace tools
