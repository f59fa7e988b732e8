/*
 * Forks an Xvfb process and reads the display number it reports through a pipe. The constructor
 * returns once the number has arrived or reading has failed, so a client can connect right after
 * it. Kill, which the destructor also calls, ends and reaps the process.
 */
#include "tests/player_process/XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace testsupport {

namespace {
constexpr const char* XVFB = "/usr/bin/Xvfb";
}  // namespace

XvfbServer::XvfbServer() {
    if (::access(XVFB, X_OK) != 0) return;
    int fds[2];
    if (::pipe(fds) != 0) return;
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
        // Xvfb picks a free display itself and writes its number to the descriptor.
        ::dup2(fds[1], 3);
        const int devnull = ::open("/dev/null", O_RDWR);
        ::dup2(devnull, STDOUT_FILENO);
        ::dup2(devnull, STDERR_FILENO);
        ::execl(XVFB, XVFB, "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "640x480x24", nullptr);
        ::_exit(127);
    }
    ::close(fds[1]);
    // The parent's write end is closed by now, so a child that dies ends the read and leaves this
    // empty. "99" and a newline give ":99".
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (::poll(&p, 1, 20000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
}

XvfbServer::~XvfbServer() { Kill(); }

void XvfbServer::Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    // A second Kill, such as the destructor's, then does nothing.
    pid_ = -1;
}

}  // namespace testsupport
