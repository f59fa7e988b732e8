#pragma once
// PlayerStop: the ways a run of the player ends, and the exit status each gives. SIGINT and
// SIGTERM are taken the way closing the window is: the flag is raised in the handler, the
// frame under way finishes, the frame loop quits at the frame's end (so the update stops
// between two of its steps, where its journal holds), and the player writes its summary and the
// recording before it exits 0. A second signal while the first is being handled ends the process
// at once (status 128 + signal), for a run that hangs in its shutdown. Main thread, apart from
// the signal handler, which only stores into a lock-free atomic.
#include <memory>
#include <string>

namespace tools {

// The exit statuses of `gameshell run` (documented in the README).
enum PlayerStatus : int {
    PLAYER_OK = 0,            // the game quit, the user stopped it, or a limit ended a started game
    PLAYER_FAILED = 1,        // the run could not start: no application, no launch scene, no recording
    PLAYER_USAGE = 2,         // a bad command line
    PLAYER_NOT_STARTED = 3,   // --frames or --seconds ended the run before the game started
    PLAYER_DISPLAY_LOST = 4,  // the window's display went away
};

class PlayerStop {
public:
    // Installs the handlers and a frame callback that quits once a signal came; the destructor
    // puts the previous handlers back.
    PlayerStop();
    ~PlayerStop();
    PlayerStop(const PlayerStop&) = delete;
    PlayerStop& operator=(const PlayerStop&) = delete;

    // The signal that stopped the run, 0 for none.
    int signal() const;
    // "SIGINT", "SIGTERM" or empty.
    std::string signalName() const;

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
    int frameCallback_ = -1;
};

}  // namespace tools
