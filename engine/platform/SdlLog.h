#pragma once
// SdlLog: SDL's own log messages go to engine::Debug as ordinary log lines ("SDL: ..."), so they
// reach the log file and stay off the terminal unless the player is verbose. Called by whoever
// starts an SDL subsystem (the window, the audio device). Main thread only.

namespace engine {

void RouteSdlLog();

}  // namespace engine
