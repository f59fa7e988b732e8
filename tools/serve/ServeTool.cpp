#include "tools/serve/ServeTool.h"

#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace tools {

namespace {

std::string ContentType(const fs::path& p) {
    const std::string ext = p.extension().string();
    if (ext == ".json") return "application/json";
    if (ext == ".txt") return "text/plain; charset=utf-8";
    if (ext == ".html") return "text/html; charset=utf-8";
    return "application/octet-stream";
}

// The file a request path names, or empty when it would leave the root or is no file.
fs::path Resolve(const fs::path& root, const std::string& requestPath) {
    if (requestPath.empty() || requestPath.front() != '/' || requestPath.find('\\') != std::string::npos ||
        requestPath.find('\0') != std::string::npos) {
        return {};
    }
    const fs::path rel = fs::path(requestPath.substr(1)).lexically_normal();
    if (rel.empty() || rel.is_absolute() || *rel.begin() == "..") return {};
    std::error_code ec;
    const fs::path full = fs::weakly_canonical(root / rel, ec);
    if (ec || !fs::is_regular_file(full, ec)) return {};
    // A link inside the folder that points out of it does not count as inside.
    auto [rootEnd, fullIt] = std::mismatch(root.begin(), root.end(), full.begin(), full.end());
    if (rootEnd != root.end()) return {};
    return full;
}

}  // namespace

ServeTool::ServeTool(ServeOptions options) : options_(std::move(options)) {}

ServeTool::~ServeTool() { Stop(); }

void ServeTool::Answer(const std::string& path, int& status, std::string& body, std::string& type, bool& truncate) {
    const std::size_t n = ++requests_;
    if (options_.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(options_.delayMs));
    bool fail = options_.failEvery > 0 && n % static_cast<std::size_t>(options_.failEvery) == 0;
    for (const std::string& p : options_.failPaths) fail = fail || path.find(p) != std::string::npos;
    if (fail) {
        status = options_.failStatus;
        body = "injected failure\n";
        type = "text/plain";
        return;
    }
    std::error_code ec;
    const fs::path file = Resolve(fs::canonical(options_.root, ec), path);
    std::ifstream in(file, std::ios::binary);
    if (file.empty() || !in) {
        status = 404;
        body = "not found\n";
        type = "text/plain";
        return;
    }
    body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    status = 200;
    type = ContentType(file);
    truncate = options_.truncateEvery > 0 && n % static_cast<std::size_t>(options_.truncateEvery) == 0;
}

bool ServeTool::Start(std::string& error) {
    std::error_code ec;
    if (!fs::is_directory(options_.root, ec)) {
        error = options_.root + " is not a folder";
        return false;
    }
    server_ = std::make_unique<httplib::Server>();
    if (!options_.keepAlive) server_->set_keep_alive_max_count(1);
    server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        int status = 404;
        std::string body, type;
        bool truncate = false;
        Answer(req.path, status, body, type, truncate);
        res.status = status;
        if (!truncate) {
            res.set_content(body, type.c_str());
            return;
        }
        auto shared = std::make_shared<std::string>(std::move(body));
        res.set_content_provider(shared->size(), type.c_str(), [shared](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset == 0 && shared->size() > 1) sink.write(shared->data(), shared->size() / 2);
            return false;  // drop the connection with the rest owed
        });
    });
    port_ = options_.port == 0 ? server_->bind_to_any_port(options_.host.c_str())
                               : (server_->bind_to_port(options_.host.c_str(), options_.port) ? options_.port : -1);
    if (port_ <= 0) {
        error = "cannot listen on " + options_.host + ":" + std::to_string(options_.port);
        server_.reset();
        return false;
    }
    thread_ = std::thread([server = server_.get()] { server->listen_after_bind(); });
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server_->is_running() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    if (!server_->is_running()) {
        error = "the server did not start";
        Stop();
        return false;
    }
    return true;
}

void ServeTool::Stop() {
    if (!server_) return;
    server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
}

int RunServe(const std::vector<std::string>& args) {
    static const char* USAGE =
        "usage: gameshell serve DIR [--host ADDR] [--port N] [--delay MS] [--fail-every N]\n"
        "                       [--fail-status CODE] [--fail-path TEXT]... [--truncate-every N]\n";
    ServeOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        auto number = [&](int& into) {
            if (!hasValue) return false;
            try {
                std::size_t used = 0;
                into = std::stoi(args[++i], &used);
                return used == args[i].size() && into >= 0;
            } catch (...) {
                return false;
            }
        };
        bool ok = true;
        if (a == "--host" && hasValue) o.host = args[++i];
        else if (a == "--port") ok = number(o.port);
        else if (a == "--delay") ok = number(o.delayMs);
        else if (a == "--fail-every") ok = number(o.failEvery);
        else if (a == "--fail-status") ok = number(o.failStatus) && o.failStatus >= 400 && o.failStatus <= 599;
        else if (a == "--fail-path" && hasValue) o.failPaths.push_back(args[++i]);
        else if (a == "--truncate-every") ok = number(o.truncateEvery);
        else if (!a.starts_with("--") && o.root.empty()) o.root = a;
        else ok = false;
        if (!ok) {
            std::fprintf(stderr, "serve: bad argument \"%s\"\n%s", a.c_str(), USAGE);
            return 2;
        }
    }
    if (o.root.empty()) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    // The signals are taken by sigwait below; the server threads inherit the blocked mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    ServeTool server(o);
    std::string error;
    if (!server.Start(error)) {
        std::fprintf(stderr, "serve: %s\n", error.c_str());
        return 1;
    }
    std::printf("serve: http://%s:%d/ -> %s\n", o.host.c_str(), server.port(), o.root.c_str());
    std::fflush(stdout);
    int received = 0;
    sigwait(&signals, &received);
    server.Stop();
    std::printf("serve: stopped after %zu requests\n", server.requestCount());
    return 0;
}

}  // namespace tools
