#pragma once
// ServeTool: `gameshell serve`: a static file server for development and tests (cpp-httplib),
// serving a folder read-only, with injected faults: a delay before every answer, every n-th
// request failing with an HTTP error, paths that always fail, and every n-th answer cut short
// (the full length announced, half the body sent, the connection dropped). Requests never reach
// outside the folder. Bodies are streamed from the file in chunks (memory per connection stays
// small whatever the file or the ranges); headers must arrive within a time-out and every
// connection has its own thread up to a high limit, so slow clients cannot hold everyone else
// off. Start/Stop from one thread; the server answers on its own threads.
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace tools {

struct ServeOptions {
    std::string root;
    std::string host = "127.0.0.1";
    int port = 8080;  // 0: any free port
    int delayMs = 0;
    int failEvery = 0;  // 0: never
    int failStatus = 500;
    std::vector<std::string> failPaths;  // a request path holding one of these fails
    int truncateEvery = 0;               // 0: never
    bool keepAlive = true;               // off: one request per connection, so that Stop returns at once
    int headerTimeoutMs = 10000;         // a connection's first request headers must be complete by then
    int readTimeoutMs = 5000;            // the longest wait for one read or write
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

    // Ranges per request answered as asked; more are answered with the whole file.
    static constexpr std::size_t MAX_RANGES = 16;
    // Connections served at once, each on its own thread; more wait for a free one.
    static constexpr std::size_t MAX_CONNECTIONS = 256;

private:
    class Server;
    struct Faults {
        bool fail = false;
        bool truncate = false;
    };
    Faults FaultsFor(const std::string& path);
    void Answer(const httplib::Request& req, httplib::Response& res);

    ServeOptions options_;
    std::unique_ptr<Server> server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<std::size_t> requests_{0};
};

// The command line: `args` are the words after "serve". Blocks until SIGINT or SIGTERM.
int RunServe(const std::vector<std::string>& args);

}  // namespace tools
