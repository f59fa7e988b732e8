#pragma once
// ServeTool: `gameshell serve`: a static file server for development and tests (cpp-httplib),
// serving a folder read-only, with injected faults: a delay before every answer, every n-th
// request failing with an HTTP error, paths that always fail, and every n-th answer cut short
// (the full length announced, half the body sent, the connection dropped). Requests never reach
// outside the folder. Start/Stop from one thread; the server answers on its own threads.
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace tools {

struct ServeOptions {
    std::string root;
    std::string host = "127.0.0.1";
    int port = 8080;  // 0: any free port
    int delayMs = 0;
    int failEvery = 0;  // 0: never
    int failStatus = 500;
    std::vector<std::string> failPaths;  // a request path holding one of these fails
    int truncateEvery = 0;  // 0: never
    bool keepAlive = true;  // off: one request per connection, so that Stop returns at once
};

class ServeTool {
public:
    explicit ServeTool(ServeOptions options);
    ~ServeTool();

    // Binds and starts answering; false with the reason in `error`.
    bool Start(std::string& error);
    void Stop();
    int port() const { return port_; }
    std::size_t requestCount() const { return requests_.load(); }

private:
    void Answer(const std::string& path, int& status, std::string& body, std::string& type, bool& truncate);

    ServeOptions options_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<std::size_t> requests_{0};
};

// The command line: `args` are the words after "serve". Blocks until SIGINT or SIGTERM.
int RunServe(const std::vector<std::string>& args);

}  // namespace tools
