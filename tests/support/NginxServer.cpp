/*
 * Starts nginx as a child process on a free loopback port and ends it again. Start writes the
 * configuration into the temporary folder, spawns the program and polls until a connection
 * succeeds, the child exits or ten seconds pass. pid_ carries the state between the methods: above
 * zero while there is a child to stop and reap, -1 otherwise.
 */
#include "tests/support/NginxServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace testsupport {

namespace {

constexpr const char* NGINX = "/usr/sbin/nginx";

// Binds to port 0, which makes the system pick an unused port, and reads back its choice. A failed
// bind or lookup gives 0.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        port = ntohs(addr.sin_port);
    }
    ::close(fd);
    return port;
}

bool Answers(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    ::close(fd);
    return ok;
}

std::string Config(const std::string& dir, const std::string& root, int port) {
    std::ostringstream c;
    // With no daemon and no master process, the spawned pid is the one that serves, so signalling
    // it and waiting for it covers the whole server.
    c << "daemon off;\nmaster_process off;\nworker_processes 1;\npid " << dir << "/nginx.pid;\n"
      << "error_log " << dir << "/error.log;\nevents { worker_connections 256; }\n"
      << "http {\n  access_log " << dir << "/access.log;\n"
      << "  client_body_temp_path " << dir << "/body;\n  proxy_temp_path " << dir << "/proxy;\n"
      << "  fastcgi_temp_path " << dir << "/fastcgi;\n  uwsgi_temp_path " << dir << "/uwsgi;\n"
      << "  scgi_temp_path " << dir << "/scgi;\n  default_type application/octet-stream;\n"
      << "  server {\n    listen 127.0.0.1:" << port << ";\n    root " << root << ";\n  }\n}\n";
    return c.str();
}

}  // namespace

NginxServer::NginxServer(std::string root) : root_(std::move(root)) {}

NginxServer::~NginxServer() { Stop(); }

bool NginxServer::Start(std::string& why) {
    if (::access(NGINX, X_OK) != 0) {
        why = std::string(NGINX) + " is not installed";
        return false;
    }
    port_ = FreePort();
    const std::string dir = dir_.str();
    std::ofstream(dir + "/nginx.conf") << Config(dir, root_, port_);
    std::vector<std::string> args = {NGINX, "-p", dir, "-c", dir + "/nginx.conf", "-e", dir + "/error.log"};
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must stay unchanged until the spawn is
    // done.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, NGINX, nullptr, nullptr, argv.data(), environ) != 0) {
        pid_ = -1;
        why = "nginx could not be spawned";
        return false;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        if (Answers(port_)) return true;
        int status = 0;
        // WNOHANG gives 0 while the child still runs. Once it gives the pid, the child is reaped,
        // and clearing pid_ keeps Stop from signalling a number the system may have handed to
        // another process.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            std::ifstream log(dir + "/error.log");
            std::ostringstream text;
            text << log.rdbuf();
            why = "nginx exited at start: " + text.str();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Stop();
    why = "nginx did not answer on port " + std::to_string(port_);
    return false;
}

void NginxServer::Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    // Waiting reaps the child, and the temporary folder is removed only after nginx has ended.
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

}  // namespace testsupport
