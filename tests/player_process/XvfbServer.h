#pragma once
// A virtual X server (Xvfb) on a free display for the length of a test, with no window manager:
// the player's window meets a real X server that nobody manages. `available()` is false when
// Xvfb is not installed (the test skips) or did not start.
#include <sys/types.h>

#include <string>

namespace testsupport {

class XvfbServer {
public:
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool available() const { return pid_ > 0 && !display_.empty(); }
    // ":N"
    const std::string& display() const { return display_; }
    // Ends the server at once, as a crashed or disconnected display would go.
    void Kill();

private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace testsupport
