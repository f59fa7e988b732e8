#pragma once
// StderrCapture: keeps what libraries print on the process's standard error (SDL's video and
// audio back ends, Wayland, Xlib, ALSA) off the terminal while a scope runs: file descriptor 2 is
// pointed at a temporary file and put back at the end of the scope, and every captured line
// becomes an ordinary log line ("<what>: <line>"), in the log file and on the terminal only with
// --verbose. The player turns it on unless it is verbose; off, the scope does nothing. Main
// thread only; other threads that write to standard error during the scope write to the file.
#include <string>

namespace engine {

class StderrCapture {
public:
    explicit StderrCapture(std::string what);
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Off by default (tests, tools); the player sets it.
    static void SetEnabled(bool enabled);
    static bool enabled();

private:
    std::string what_;
    int saved_ = -1;
    int file_ = -1;
};

}  // namespace engine
