/*
 * Puts two hooks around the routes of an httplib server: the one before routing blocks a request
 * whose path is held, the one after it copies the request into the list that Requests hands out.
 * Server threads and test share that list, the held paths and the release flag under one mutex.
 */
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

namespace testsupport {

LoopbackServer::LoopbackServer() {
    // Keep-alive connections would hold the server's stop for seconds.
    server_.set_keep_alive_max_count(1);
    server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        std::unique_lock lock(mutex_);
        // The wait gives up the mutex while it sleeps, so Hold, Release and Requests still work
        // meanwhile.
        if (held_.count(req.path)) released_.wait(lock, [this] { return releasing_; });
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // After routing the body has been read, and the answer is not written yet.
    server_.set_post_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        std::lock_guard lock(mutex_);
        requests_.push_back({req.method, req.target, req.get_header_value("Content-Type"), req.body});
    });
}

LoopbackServer::~LoopbackServer() {
    // Handlers waiting on a held path must wake first, since the join below waits for the server's
    // work to finish.
    Release();
    server_.stop();
    if (thread_.joinable()) thread_.join();
}

bool LoopbackServer::Start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        ADD_FAILURE() << "no loopback port to listen on";
        return false;
    }
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
    return true;
}

std::string LoopbackServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<LoopbackServer::Request> LoopbackServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void LoopbackServer::Hold(const std::string& path) {
    std::lock_guard lock(mutex_);
    held_.insert(path);
}

void LoopbackServer::Release() {
    {
        std::lock_guard lock(mutex_);
        releasing_ = true;
    }
    released_.notify_all();
}

}  // namespace testsupport
