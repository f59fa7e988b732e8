#pragma once
// A real HTTP server on 127.0.0.1 for the tests: routes or a mounted folder are set up on
// `routes()` before Start; it listens on a free port on its own thread until destroyed.
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace testsupport {

class LoopbackHttpServer {
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    httplib::Server& routes() { return *server_; }
    // Answers the files of `folder` under "/".
    bool Mount(const std::string& folder);
    // Binds a free port and starts answering; false when it could not.
    bool Start();
    void Stop();
    int port() const { return port_; }
    std::string Url(const std::string& path = "/") const;

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace testsupport
