#pragma once
// Another client on the test's X server, as a user's tool (xdotool, xkill) would be one: finds
// the player's window and destroys it. Xlib stays inside the source file (its macros clash with
// the test framework's names).
#include <memory>
#include <string>

namespace testsupport {

class XClient {
public:
    explicit XClient(const std::string& display);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool connected() const;
    // A mapped top-level window with this title, 0 when there is none.
    unsigned long FindWindow(const std::string& title);
    void DestroyWindow(unsigned long window);
    void Disconnect();

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
};

}  // namespace testsupport
