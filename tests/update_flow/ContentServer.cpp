/*
 * Runs an HTTP server on its own thread and answers each GET from memory or from a file. The
 * handler passes the path to Answer, which records it, then uses a queued reply, a queued fault or
 * the file under root_, in that order. mutex_ guards the request log and both queues, because
 * handlers run on the server's threads while the test thread queues faults and reads counts.
 */
#include "tests/update_flow/ContentServer.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <httplib.h>

namespace fs = std::filesystem;

namespace updateflow {

ContentServer::ContentServer(std::string root) : root_(std::move(root)), server_(std::make_unique<httplib::Server>()) {
    server_->set_keep_alive_max_count(1);
    server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        int status = 200;
        std::string body;
        Answer(req.path, status, body);
        res.status = status;
        res.set_content(body, "application/octet-stream");
    });
    // Binds before the thread starts, so port_ is final before Base or Host can read it.
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::yield();
}

ContentServer::~ContentServer() {
    // Set before stop(), because a stalled handler polls this flag and the join could otherwise
    // wait out its 20 seconds.
    stopping_ = true;
    server_->stop();
    thread_.join();
}

std::string ContentServer::Base() const { return "http://" + Host() + "/"; }

std::string ContentServer::Host() const { return "127.0.0.1:" + std::to_string(port_); }

void ContentServer::FaultOnce(const std::string& path, Fault fault) {
    std::lock_guard lock(mutex_);
    faults_[path] = fault;
}

void ContentServer::ReplyOnce(const std::string& path, std::string body) {
    std::lock_guard lock(mutex_);
    replies_[path] = std::move(body);
}

std::vector<std::string> ContentServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t ContentServer::CountOf(const std::string& path) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count(requests_.begin(), requests_.end(), path));
}

void ContentServer::ClearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

void ContentServer::Answer(const std::string& path, int& status, std::string& body) {
    std::optional<Fault> fault;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(path);
        // A queued reply returns before faults_ is looked at, so a fault on the same path waits
        // for the next request.
        if (auto it = replies_.find(path); it != replies_.end()) {
            body = std::move(it->second);
            replies_.erase(it);
            return;
        }
        if (auto it = faults_.find(path); it != faults_.end()) {
            fault = it->second;
            faults_.erase(it);
        }
    }
    if (fault == Fault::Stall) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!stopping_ && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        status = 503;
        return;
    }
    if (fault == Fault::Fail) {
        status = 500;
        body = "injected failure";
        return;
    }
    const fs::path file = fs::path(root_) / path.substr(1);
    // A path with two dots anywhere gets the 404, so no such request reads above root_.
    if (path.find("..") != std::string::npos || !fs::is_regular_file(file)) {
        status = 404;
        body = "not found";
        return;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    body = text.str();
    // XOR with a nonzero mask always changes the byte: of 3000 bytes, the one at index 1500
    // differs and the length stays.
    if (fault == Fault::Corrupt && !body.empty()) body[body.size() / 2] ^= 0x5a;
}

}  // namespace updateflow
