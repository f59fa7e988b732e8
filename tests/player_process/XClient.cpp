/*
 * Opens its own connection to an X server, finds a visible window by title and destroys it by the
 * id found. Without a connection FindWindow gives 0 and DestroyWindow does nothing. Disconnect has
 * to come before the server is ended, because Xlib ends the process when it meets a broken
 * connection.
 */
#include "tests/player_process/XClient.h"

#include <X11/Xlib.h>

namespace testsupport {

struct XClient::Connection {
    Display* display = nullptr;
};

namespace {
// A window may go between finding and asking about it; Xlib's default handler would end the test.
int IgnoreError(Display*, XErrorEvent*) { return 0; }
}  // namespace

XClient::XClient(const std::string& display) : connection_(std::make_unique<Connection>()) {
    // The handler holds for the whole process and stays set after this object is gone.
    XSetErrorHandler(&IgnoreError);
    connection_->display = XOpenDisplay(display.c_str());
}

XClient::~XClient() { Disconnect(); }

bool XClient::connected() const { return connection_->display != nullptr; }

void XClient::Disconnect() {
    if (connection_->display) XCloseDisplay(connection_->display);
    connection_->display = nullptr;
}

unsigned long XClient::FindWindow(const std::string& title) {
    Display* d = connection_->display;
    if (!d) return 0;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    // Only direct children of the root are searched: with no window manager to put it in a frame,
    // a top-level window is one of them.
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes{};
        if (XFetchName(d, children[i], &name) && name && title == name &&
            XGetWindowAttributes(d, children[i], &attributes) && attributes.map_state == IsViewable) {
            found = children[i];
        }
        if (name) XFree(name);
    }
    if (children) XFree(children);
    return found;
}

void XClient::DestroyWindow(unsigned long window) {
    if (!connection_->display) return;
    XDestroyWindow(connection_->display, window);
    // Xlib queues requests; without this the destroy could stay in its buffer.
    XSync(connection_->display, False);
}

}  // namespace testsupport
