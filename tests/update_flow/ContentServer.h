#pragma once
// A static resource server on 127.0.0.1 for the update tests: serves a folder, records every
// request path in order, and injects one-shot faults per exact path: an HTTP error, a body with
// one byte changed (same length), or a stall (headers never sent) that lasts until the client
// gives up or the server stops.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace updateflow {

class ContentServer {
public:
    enum class Fault { Fail, Corrupt, Stall };

    explicit ContentServer(std::string root);
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    // "http://127.0.0.1:PORT/"
    std::string Base() const;
    std::string Host() const;  // "127.0.0.1:PORT"

    // The next request of `path` ("/res/data3.assetbundle") meets the fault; later ones do not.
    void FaultOnce(const std::string& path, Fault fault);
    // The next request of `path` gets `body` (status 200) instead of the file.
    void ReplyOnce(const std::string& path, std::string body);
    std::vector<std::string> Requests() const;
    // How many requests asked for `path` exactly.
    std::size_t CountOf(const std::string& path) const;
    void ClearRequests();

private:
    void Answer(const std::string& path, int& status, std::string& body);

    std::string root_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::map<std::string, Fault> faults_;
    std::map<std::string, std::string> replies_;
};

}  // namespace updateflow
