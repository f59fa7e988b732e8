/*
 * Runs an httplib server on a thread of its own. Start binds in the calling thread, so the port is
 * known before the listening thread exists, and then waits until the server reports that it runs.
 */
#include "tests/support/LoopbackHttpServer.h"

#include <httplib.h>

#include <chrono>

namespace testsupport {

LoopbackHttpServer::LoopbackHttpServer() : server_(std::make_unique<httplib::Server>()) {
    // One request per connection, so that Stop never waits on a client's idle keep-alive.
    server_->set_keep_alive_max_count(1);
}

LoopbackHttpServer::~LoopbackHttpServer() { Stop(); }

bool LoopbackHttpServer::Mount(const std::string& folder) { return server_->set_mount_point("/", folder); }

bool LoopbackHttpServer::Start() {
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return false;
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // The limit turns a server that never gets to run into a false result instead of a hanging
    // test.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_->is_running() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    return server_->is_running();
}

void LoopbackHttpServer::Stop() {
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string LoopbackHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace testsupport
