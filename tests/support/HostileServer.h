#pragma once
// A static resource server on 127.0.0.1 that can misbehave on purpose, for the update tests and
// any later test that needs a broken or hostile server. It serves a folder, records every request
// path in order, and answers chosen paths by a table of behaviours instead:
//
//   Fail      an HTTP error status (`status`) with a short body
//   Corrupt   the file with one byte changed, same length
//   Stall     headers never sent until the client gives up or the server stops
//   Reply     `body` with status 200 instead of the file
//   Trickle   the file at `bytesPerSecond`, its full length announced
//   Truncate  the full length announced, the first `keepBytes` sent, then the connection closed
//   Endless   a chunked body that never ends
//   WholeOnly the whole file with status 200, whatever range was asked for
//   BadRange  the whole file as a 206 whose Content-Range starts at 0, whatever range was asked
//
// The plain file honours a single "Range: bytes=N-" (206 with its Content-Range). The body bytes
// each path was sent are counted.
//
// A behaviour meets the next `times` requests of its path (-1: every one), then the file is
// served again. Everything runs on the server's threads; the table is locked.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace testsupport {

class HostileServer {
public:
    enum class Fault { Fail, Corrupt, Stall, Reply, Trickle, Truncate, Endless, WholeOnly, BadRange };

    struct Behaviour {
        Fault fault = Fault::Fail;
        int status = 500;                // Fail
        std::string body;                // Reply
        std::size_t bytesPerSecond = 8;  // Trickle
        std::size_t keepBytes = 0;       // Truncate
        int times = 1;                   // requests it meets; -1: all
    };

    explicit HostileServer(std::string root);
    ~HostileServer();
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    // "http://127.0.0.1:PORT/"
    std::string Base() const;
    std::string Host() const;  // "127.0.0.1:PORT"

    // `path` is the request path ("/res/data3.assetbundle").
    void Set(const std::string& path, Behaviour behaviour);
    void Clear(const std::string& path);
    // One-shot shorthands.
    void FaultOnce(const std::string& path, Fault fault);
    void ReplyOnce(const std::string& path, std::string body);

    std::vector<std::string> Requests() const;
    // How many requests asked for `path` exactly.
    std::size_t CountOf(const std::string& path) const;
    // The body bytes sent for `path` so far (a range counts what it sent).
    std::uint64_t BytesServed(const std::string& path) const;
    // The Range headers the requests of `path` carried, in order ("" for none).
    std::vector<std::string> RangesAsked(const std::string& path) const;
    void ClearRequests();

private:
    void Answer(const httplib::Request& req, httplib::Response& res);
    // The behaviour the next request of `path` meets, counted; none for the plain file.
    bool Take(const std::string& path, Behaviour& behaviour);
    bool ReadFile(const std::string& path, std::string& body) const;
    // Sleeps up to `ms`, less when the server stops; false once it stops.
    bool Pause(int ms) const;
    // Serves `body` from the requested range, if one, counting what is sent.
    void ServeFile(const httplib::Request& req, httplib::Response& res, std::shared_ptr<std::string> body);
    void CountServed(const std::string& path, std::uint64_t bytes);

    std::string root_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::map<std::string, Behaviour> table_;
    std::map<std::string, std::uint64_t> served_;
    std::map<std::string, std::vector<std::string>> ranges_;
};

}  // namespace testsupport
