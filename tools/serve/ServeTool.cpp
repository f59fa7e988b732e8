#include "tools/serve/ServeTool.h"

#include <httplib.h>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>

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

// The file a request path names, or empty when it would leave the root or is no file. `root` is
// the canonical root; an empty root (it could not be resolved) names nothing.
fs::path Resolve(const fs::path& root, const std::string& requestPath) {
    if (root.empty() || requestPath.empty() || requestPath.front() != '/' ||
        requestPath.find('\\') != std::string::npos || requestPath.find('\0') != std::string::npos) {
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

// An open file streamed to one response in chunks: memory per response is one chunk, whatever
// the file's size or the ranges asked for.
class FileBody {
public:
    static std::shared_ptr<FileBody> Open(const fs::path& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return nullptr;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return nullptr;
        }
        return std::make_shared<FileBody>(fd, static_cast<std::size_t>(st.st_size));
    }
    // Takes ownership of `fd`.
    FileBody(int fd, std::size_t size) : fd_(fd), size_(size), chunk_(CHUNK) {}
    ~FileBody() { ::close(fd_); }
    FileBody(const FileBody&) = delete;
    FileBody& operator=(const FileBody&) = delete;

    std::size_t size() const { return size_; }
    // Sends up to `length` bytes from `offset` (at most one chunk per call, as the library asks).
    bool Send(std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        const std::size_t want = std::min({length, chunk_.size(), size_ - std::min(offset, size_)});
        if (want == 0) return false;
        const ssize_t n = ::pread(fd_, chunk_.data(), want, static_cast<off_t>(offset));
        if (n <= 0) return false;  // the file shrank or failed: the connection is dropped, never padded
        return sink.write(chunk_.data(), static_cast<std::size_t>(n));
    }

private:
    static constexpr std::size_t CHUNK = 64 * 1024;
    int fd_;
    std::size_t size_;
    std::vector<char> chunk_;
};

// Many ranges, or ranges that add up to more than the file (overlaps), turn one request into an
// amplified answer; such a request is answered whole, as a server may ignore a Range header.
bool ReasonableRanges(const httplib::Ranges& ranges, std::size_t size) {
    if (ranges.size() > ServeTool::MAX_RANGES) return false;
    std::size_t total = 0;
    for (const auto& [first, last] : ranges) {
        const std::size_t from = first < 0 ? size - std::min<std::size_t>(size, std::size_t(last)) : std::size_t(first);
        const std::size_t to = (first < 0 || last < 0) ? size : std::min(size, std::size_t(last) + 1);
        total += to > from ? to - from : 0;
    }
    return total <= size;
}

// Every connection gets its own thread, up to a limit far above what slow clients can hold
// (each is dropped when its headers do not arrive in time); past the limit connections wait
// for a free thread. Stopping waits for every thread.
class ConnectionThreads : public httplib::TaskQueue {
public:
    explicit ConnectionThreads(std::size_t limit) : limit_(limit) {}

    void enqueue(std::function<void()> fn) override {
        std::lock_guard lock(mutex_);
        waiting_.push_back(std::move(fn));
        if (running_ < limit_) StartLocked();
    }

    void shutdown() override {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [&] { return running_ == 0 && waiting_.empty(); });
    }

private:
    void StartLocked() {
        ++running_;
        std::thread([this] {
            std::unique_lock lock(mutex_);
            while (!waiting_.empty()) {
                auto fn = std::move(waiting_.front());
                waiting_.pop_front();
                lock.unlock();
                fn();
                lock.lock();
            }
            --running_;
            // Notified under the lock: shutdown cannot return and destroy this queue before
            // the thread is done with it.
            idle_.notify_all();
        }).detach();
    }

    std::size_t limit_;
    std::size_t running_ = 0;
    std::deque<std::function<void()>> waiting_;
    std::mutex mutex_;
    std::condition_variable idle_;
};

// Resolves `host` and binds a socket to it the way the server will, to name the reason when
// that fails ("port 8080 is in use", the resolver's or the system's text).
bool ProbeListen(const std::string& host, int port, std::string& error) {
    const std::string where = host + ":" + std::to_string(port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (rc != 0) {
        error = "cannot listen on " + where + ": " + host + " is no address (" + ::gai_strerror(rc) + ")";
        return false;
    }
    int lastErrno = 0;
    bool bound = false;
    for (addrinfo* a = found; a && !bound; a = a->ai_next) {
        const int sock = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (sock < 0) {
            lastErrno = errno;
            continue;
        }
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        bound = ::bind(sock, a->ai_addr, a->ai_addrlen) == 0 && ::listen(sock, 1) == 0;
        if (!bound) lastErrno = errno;
        ::close(sock);
    }
    ::freeaddrinfo(found);
    if (bound) return true;
    if (lastErrno == EADDRINUSE) error = "port " + std::to_string(port) + " is in use (on " + host + ")";
    else error = "cannot listen on " + where + ": " + std::strerror(lastErrno);
    return false;
}

}  // namespace

// A connection as the library's request parser sees it, with time limits the library's own
// stream lacks: every read waits at most the read time-out, and all reads of one request share a
// deadline (the header time-out from its first byte), so a client that sends one byte every few
// seconds is dropped instead of holding its thread for ever. Writes wait at most the read
// time-out each.
class DeadlineStream : public httplib::Stream {
public:
    using Clock = std::chrono::steady_clock;
    DeadlineStream(int sock, const ServeOptions& o) : sock_(sock), options_(o) {}

    void BeginRequest() { deadline_ = Clock::now() + std::chrono::milliseconds(options_.headerTimeoutMs); }

    bool is_readable() const override { return Wait(POLLIN, ReadLimit()); }
    bool is_writable() const override {
        return Wait(POLLOUT, Clock::now() + std::chrono::milliseconds(options_.readTimeoutMs));
    }
    ssize_t read(char* ptr, size_t size) override {
        if (!Wait(POLLIN, ReadLimit())) return -1;
        ssize_t n;
        do n = ::recv(sock_, ptr, size, 0);
        while (n < 0 && errno == EINTR);
        return n;
    }
    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) return -1;
        ssize_t n;
        do n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
        while (n < 0 && errno == EINTR);
        return n;
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(::getpeername, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { Address(::getsockname, ip, port); }
    socket_t socket() const override { return sock_; }

    // Waits for the next request of a kept-alive connection; false when the client stays silent.
    bool NextRequestArrives(const httplib::Server& server, int seconds) const {
        const auto limit = Clock::now() + std::chrono::seconds(seconds);
        while (server.is_running() && Clock::now() < limit) {
            if (Wait(POLLIN, std::min(limit, Clock::now() + std::chrono::milliseconds(100)))) return true;
        }
        return false;
    }

private:
    Clock::time_point ReadLimit() const {
        return std::min(deadline_, Clock::now() + std::chrono::milliseconds(options_.readTimeoutMs));
    }
    bool Wait(short events, Clock::time_point limit) const {
        while (true) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - Clock::now()).count();
            if (left <= 0) return false;
            pollfd p{sock_, events, 0};
            const int ready = ::poll(&p, 1, static_cast<int>(left));
            if (ready > 0) return true;
            if (ready == 0 || errno != EINTR) return false;
        }
    }
    template <class Query>
    void Address(Query query, std::string& ip, int& port) const {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        if (query(sock_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return;
        char host[NI_MAXHOST];
        char serv[NI_MAXSERV];
        if (::getnameinfo(reinterpret_cast<sockaddr*>(&addr), len, host, sizeof host, serv, sizeof serv,
                          NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
            ip = host;
            port = std::atoi(serv);
        }
    }

    int sock_;
    const ServeOptions& options_;
    Clock::time_point deadline_ = Clock::now();
};

// The library's server with its connection loop taken over, to read through DeadlineStream.
class ServeTool::Server : public httplib::Server {
public:
    explicit Server(const ServeOptions& options) : options_(options) {}

private:
    bool process_and_close_socket(socket_t sock) override {
        // Headers and body go out in separate writes: without this, each answer after the
        // first on a kept-alive connection waits for the client's delayed acknowledgement.
        int yes = 1;
        ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        DeadlineStream stream(sock, options_);
        bool ok = true;
        for (std::size_t left = keep_alive_max_count_; ok && left > 0; --left) {
            const bool first = left == keep_alive_max_count_;
            if (!stream.NextRequestArrives(
                    *this, first ? options_.readTimeoutMs / 1000 + 1 : static_cast<int>(keep_alive_timeout_sec_))) {
                break;
            }
            stream.BeginRequest();
            bool closed = false;
            ok = process_request(stream, left == 1, closed, nullptr) && !closed;
        }
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return ok;
    }

    const ServeOptions& options_;
};

ServeTool::ServeTool(ServeOptions options) : options_(std::move(options)) {}

ServeTool::~ServeTool() { Stop(); }

ServeTool::Faults ServeTool::FaultsFor(const std::string& path) {
    const std::size_t n = ++requests_;
    if (options_.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(options_.delayMs));
    Faults f;
    f.fail = options_.failEvery > 0 && n % static_cast<std::size_t>(options_.failEvery) == 0;
    for (const std::string& p : options_.failPaths) f.fail = f.fail || path.find(p) != std::string::npos;
    f.truncate = options_.truncateEvery > 0 && n % static_cast<std::size_t>(options_.truncateEvery) == 0;
    return f;
}

void ServeTool::Answer(const httplib::Request& req, httplib::Response& res) {
    const Faults faults = FaultsFor(req.path);
    if (faults.fail) {
        res.status = options_.failStatus;
        res.set_content("injected failure\n", "text/plain");
        return;
    }
    std::error_code ec;
    const fs::path root = fs::canonical(options_.root, ec);
    if (ec || !fs::is_directory(root, ec)) {
        res.status = 500;
        res.set_content("the served folder is not available\n", "text/plain");
        return;
    }
    const fs::path file = Resolve(root, req.path);
    auto body = file.empty() ? nullptr : FileBody::Open(file);
    if (!body) {
        res.status = 404;
        res.set_content("not found\n", "text/plain");
        return;
    }
    if (!ReasonableRanges(req.ranges, body->size())) {
        // The library applies whatever ranges the request holds; answering whole means dropping them.
        const_cast<httplib::Request&>(req).ranges.clear();
    }
    res.status = req.ranges.empty() ? 200 : 206;
    const std::string type = ContentType(file);
    if (!faults.truncate) {
        res.set_content_provider(body->size(), type.c_str(),
                                 [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                     return body->Send(offset, length, sink);
                                 });
        return;
    }
    // Announces the whole length, sends half, then drops the connection with the rest owed.
    res.set_content_provider(body->size(), type.c_str(),
                             [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 const std::size_t half = body->size() / 2;
                                 if (offset >= half) return false;
                                 return body->Send(offset, half - offset, sink);
                             });
}

bool ServeTool::Start(std::string& error) {
    std::error_code ec;
    if (!fs::is_directory(options_.root, ec)) {
        error = options_.root + " is not a folder";
        return false;
    }
    server_ = std::make_unique<Server>(options_);
    if (!options_.keepAlive) server_->set_keep_alive_max_count(1);
    server_->set_read_timeout(std::chrono::milliseconds(options_.readTimeoutMs));
    server_->set_write_timeout(std::chrono::milliseconds(options_.readTimeoutMs));
    server_->set_keep_alive_timeout(std::max(1, options_.readTimeoutMs / 1000));
    // The library owns and deletes the queue it is handed.
    server_->new_task_queue = [] { return std::make_unique<ConnectionThreads>(MAX_CONNECTIONS).release(); };
    server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) { Answer(req, res); });
    // The library's own socket options add SO_REUSEPORT, with which a second server shares a
    // port already in use instead of failing; the address may be reused, the port not shared.
    server_->set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    server_->set_tcp_nodelay(true);
    // The library says only that binding failed; the probe says why.
    if (!ProbeListen(options_.host, options_.port, error)) {
        server_.reset();
        return false;
    }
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
