#pragma once
// Debian's nginx serving a folder on 127.0.0.1, started in the foreground as a child process from
// a configuration written into its own temporary folder (nginx -p DIR -c DIR/nginx.conf -e
// DIR/error.log, "daemon off;", one process), on a free port. Start() says why when nginx cannot
// run here (not installed, refused to start), so a test can skip with that reason.
#include <sys/types.h>
#include <string>

#include "tests/support/TempDir.h"

namespace testsupport {

class NginxServer {
public:
    explicit NginxServer(std::string root);
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    // True once nginx answers on its port; false with the reason in `why`.
    bool Start(std::string& why);
    void Stop();
    int port() const { return port_; }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    std::string root_;
    TempDir dir_;
    int port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace testsupport
