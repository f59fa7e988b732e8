#pragma once
// The player: `gameshell run APP_DIR [options]`. Configures the application folders from
// APP_DIR/app.json, opens the log file in the persistent folder, loads the launch scene
// (APP_DIR/scenes/<name>.json, "Launch" unless app.json names another under "launchScene"), whose
// GameLaunch component runs the launch chain, and runs the frame loop in real time until the game
// quits or a limit is reached. While bundles download, a progress line goes to the terminal.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/run/PlayerAudio.h"
#include "tools/run/PlayerKeys.h"
#include "tools/run/PlayerScreen.h"
#include "tools/run/PlayerTouches.h"

namespace tools {

// Interface options: a window showing the framebuffer, scripted clicks (PlayerScreen) and
// touches (PlayerTouches), keys and typed text (PlayerKeys).
struct PlayerWindowOptions {
    bool window = false;
    std::vector<PlayerClick> clicks;
    std::vector<PlayerTouch> touches;
    std::vector<PlayerKey> keys;
};

struct PlayerOptions {
    std::string appDir;
    std::string persistentDir;
    std::string cacheDir;
    std::int64_t maxFrames = 0;
    double maxSeconds = 0;
    bool autoConfirm = false;  // notices are answered by clicking their first button
    int screenshotEvery = 0;   // frames; 0: none
    std::string screenshots;   // folder for the run's moments (PlayerConsole::Moments); empty: none
    double gameSeconds = 0;    // stop this long after the game started; 0: no such limit
    bool verbose = false;      // every log line on the terminal too, not only warnings and errors
    PlayerWindowOptions ui;
    // Sound: --audio, --record-audio FILE.wav.
    PlayerAudioOptions audio;
};

// Runs the player; returns the process exit code.
int RunPlayer(const PlayerOptions& options);

}  // namespace tools
