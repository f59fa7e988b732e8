#pragma once
// A real HTTP server on 127.0.0.1 at a free port, on its own thread, that records every request
// it receives. Routes are added on server() before Start(). A held path keeps its requests
// waiting (the connection open, nothing answered) until Release() or the end of the server, so a
// test can make a request that never answers. Only requests that reach a route are recorded.
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

namespace testsupport {

class LoopbackServer {
public:
    struct Request {
        std::string method;
        std::string target;  // path and query as sent
        std::string contentType;
        std::string body;
    };

    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& server() { return server_; }
    // Binds and starts serving; false (and a test failure) when it cannot.
    bool Start();
    int port() const { return port_; }
    std::string Url(const std::string& path) const;

    std::vector<Request> Requests() const;
    // Requests to `path` (any method) wait until Release.
    void Hold(const std::string& path);
    void Release();

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::set<std::string> held_;
    bool releasing_ = false;
    std::vector<Request> requests_;
};

}  // namespace testsupport
