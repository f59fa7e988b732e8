/*
 * Answers each GET on a pool thread, either with a file from the root folder or with the fault set
 * for its path. Answer first calls Take, which records the request and uses up one turn of the
 * fault, and then picks the reply. Replies that need no file are made first; the rest read the
 * file whole and change how it is sent. Tests set faults and read the records from their own
 * thread, so the table and the records are used only under the mutex. The slow replies watch the
 * stopping flag, which lets the destructor finish early.
 */
#include "tests/support/HostileServer.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <httplib.h>

namespace fs = std::filesystem;

namespace testsupport {

namespace {

constexpr const char* BODY_TYPE = "application/octet-stream";
// The longest a stalled request holds its pool thread; after that it gets a 503.
constexpr int STALL_LIMIT_MS = 20000;

}  // namespace

HostileServer::HostileServer(std::string root) : root_(std::move(root)), server_(std::make_unique<httplib::Server>()) {
    // One request per connection, so an idle client does not keep a pool thread busy.
    server_->set_keep_alive_max_count(1);
    // A stalled, endless or trickled reply holds a thread for as long as it lasts, so there must
    // be enough left for other requests. The library deletes the pool.
    server_->new_task_queue = [] { return new httplib::ThreadPool(16); };
    server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) { Answer(req, res); });
    // Binding comes before the thread starts, so the port is known when the constructor returns.
    // The wait for is_running below matters too: the library's stop does nothing on a server that
    // is not running yet.
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::yield();
}

HostileServer::~HostileServer() {
    // Set before stop, so that handlers in Pause or in an endless body give up. The join then
    // waits for the listening thread, which ends only after its pool, so no handler outlives the
    // members.
    stopping_ = true;
    server_->stop();
    thread_.join();
}

std::string HostileServer::Base() const { return "http://" + Host() + "/"; }

std::string HostileServer::Host() const { return "127.0.0.1:" + std::to_string(port_); }

// Replaces an earlier behaviour of the path, along with the turns it had left.
void HostileServer::Set(const std::string& path, Behaviour behaviour) {
    std::lock_guard lock(mutex_);
    table_[path] = std::move(behaviour);
}

void HostileServer::Clear(const std::string& path) {
    std::lock_guard lock(mutex_);
    table_.erase(path);
}

void HostileServer::FaultOnce(const std::string& path, Fault fault) {
    Behaviour b;
    // The other fields keep their defaults: one turn, and status 500 for Fail.
    b.fault = fault;
    Set(path, b);
}

void HostileServer::ReplyOnce(const std::string& path, std::string body) {
    Behaviour b;
    b.fault = Fault::Reply;
    b.body = std::move(body);
    Set(path, b);
}

// Returns a copy, since the server's threads may add requests as soon as the lock is gone.
std::vector<std::string> HostileServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t HostileServer::CountOf(const std::string& path) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count(requests_.begin(), requests_.end(), path));
}

// Only the plain file and the WholeOnly and BadRange replies add to this count; a path without any
// gives 0.
std::uint64_t HostileServer::BytesServed(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto it = served_.find(path);
    return it == served_.end() ? 0 : it->second;
}

std::vector<std::string> HostileServer::RangesAsked(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto it = ranges_.find(path);
    return it == ranges_.end() ? std::vector<std::string>{} : it->second;
}

// Empties the records only; behaviours still waiting in the table stay.
void HostileServer::ClearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
    served_.clear();
    ranges_.clear();
}

void HostileServer::CountServed(const std::string& path, std::uint64_t bytes) {
    std::lock_guard lock(mutex_);
    served_[path] += bytes;
}

void HostileServer::ServeFile(const httplib::Request& req, httplib::Response& res, std::shared_ptr<std::string> body) {
    // The range is answered here, not by the library: what is sent is counted exactly.
    std::size_t from = 0;
    const std::string range = req.get_header_value("Range");
    auto& request = const_cast<httplib::Request&>(req);
    // The library applies the parsed ranges after the handler returns, which would cut the body a
    // second time.
    request.ranges.clear();
    // Only the open form "bytes=N-" is taken as a range. Anything else, such as "bytes=0-99" or a
    // list, gets the whole file.
    if (range.rfind("bytes=", 0) == 0 && range.back() == '-' && range.find(',') == std::string::npos) {
        const char* digits = range.data() + 6;
        const auto [end, ec] = std::from_chars(digits, range.data() + range.size() - 1, from);
        // The number must fill all the space between '=' and the last '-', and must lie inside the
        // file. For 1000 bytes, "bytes=100-" gives 206 with "bytes 100-999/1000", while
        // "bytes=1000-" gives 416.
        if (ec != std::errc{} || end != range.data() + range.size() - 1 || from >= body->size()) {
            res.status = 416;
            res.set_header("Content-Range", "bytes */" + std::to_string(body->size()));
            return;
        }
        res.status = 206;
        res.set_header("Content-Range", "bytes " + std::to_string(from) + "-" + std::to_string(body->size() - 1) + "/" +
                                            std::to_string(body->size()));
    }
    const std::string path = req.path;
    // The lambda shares ownership of the body, because the library calls it after this method has
    // returned. Its offset counts from the start of the range, so `from` is added to it.
    res.set_content_provider(body->size() - from, BODY_TYPE,
                             [this, body, from, path](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 const std::size_t n = std::min<std::size_t>(length, 64 * 1024);
                                 // Counted before the write, so a client that has received these
                                 // bytes finds them in the count.
                                 CountServed(path, n);
                                 return sink.write(body->data() + from + offset, n);
                             });
}

bool HostileServer::Take(const std::string& path, Behaviour& behaviour) {
    std::lock_guard lock(mutex_);
    requests_.push_back(path);
    const auto it = table_.find(path);
    if (it == table_.end()) return false;
    // Copied first, because the entry may be erased on the next line.
    behaviour = it->second;
    // With times 2 the first request leaves 1 and the second erases the entry. With -1 nothing is
    // counted down and the entry stays.
    if (it->second.times > 0 && --it->second.times == 0) table_.erase(it);
    return true;
}

bool HostileServer::ReadFile(const std::string& path, std::string& body) const {
    // The leading '/' is dropped, since joining an absolute path would replace the root.
    const fs::path file = fs::path(root_) / path.substr(1);
    if (path.find("..") != std::string::npos || !fs::is_regular_file(file)) return false;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    body = text.str();
    return true;
}

bool HostileServer::Pause(int ms) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Sleeps in steps of 5 ms, so a stop is noticed soon even during a long pause.
    while (!stopping_ && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return !stopping_;
}

void HostileServer::Answer(const httplib::Request& req, httplib::Response& res) {
    Behaviour b;
    const bool hostile = Take(req.path, b);
    {
        std::lock_guard lock(mutex_);
        // An empty string is stored when there is no Range header, so the list has one entry per
        // request.
        ranges_[req.path].push_back(req.get_header_value("Range"));
    }
    if (hostile && b.fault == Fault::Reply) return res.set_content(b.body, BODY_TYPE);
    if (hostile && b.fault == Fault::Fail) {
        res.status = b.status;
        return res.set_content("injected failure", BODY_TYPE);
    }
    if (hostile && b.fault == Fault::Stall) {
        Pause(STALL_LIMIT_MS);
        res.status = 503;
        return;
    }
    if (hostile && b.fault == Fault::Endless) {
        res.set_chunked_content_provider(BODY_TYPE, [this](std::size_t, httplib::DataSink& sink) {
            const std::string chunk(64 * 1024, 'x');
            return !stopping_ && sink.write(chunk.data(), chunk.size());
        });
        return;
    }
    auto body = std::make_shared<std::string>();
    // A fault that needs the file has already used its turn when the file turns out to be missing.
    if (!ReadFile(req.path, *body)) {
        res.status = 404;
        return res.set_content("not found", BODY_TYPE);
    }
    if (!hostile) return ServeFile(req, res, body);
    if (b.fault == Fault::WholeOnly || b.fault == Fault::BadRange) {
        auto& request = const_cast<httplib::Request&>(req);
        request.ranges.clear();
        // WholeOnly is a server that ignores ranges; BadRange claims a partial reply but starts at
        // 0, so a client that appends without checking Content-Range would spoil its file.
        res.status = b.fault == Fault::WholeOnly ? 200 : 206;
        if (b.fault == Fault::BadRange) {
            res.set_header("Content-Range",
                           "bytes 0-" + std::to_string(body->size() - 1) + "/" + std::to_string(body->size()));
        }
        CountServed(req.path, body->size());
        return res.set_content(*body, BODY_TYPE);
    }
    if (b.fault == Fault::Corrupt) {
        // XOR with a value other than zero changes the byte whatever it was; in a file of 10 bytes
        // it is the one at index 5. An empty file stays as it is.
        if (!body->empty()) (*body)[body->size() / 2] ^= 0x5a;
        return res.set_content(*body, BODY_TYPE);
    }
    if (b.fault == Fault::Truncate) {
        const std::size_t keep = std::min(b.keepBytes, body->size());
        res.set_content_provider(body->size(), BODY_TYPE,
                                 [body, keep](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     // With 1000 bytes and keep 100, the first call sends 100 and
                                     // the next, at offset 100, fails, though the header has
                                     // announced 1000.
                                     if (offset >= keep) return false;  // closes the connection short of the length
                                     return sink.write(body->data() + offset, keep - offset);
                                 });
        return;
    }
    // Trickle: a tenth of the rate every 100 ms.
    const std::size_t step = std::max<std::size_t>(1, b.bytesPerSecond / 10);
    res.set_content_provider(body->size(), BODY_TYPE,
                             [this, body, step](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 // A false return ends the reply when the server stops, so a slow
                                 // body does not hold up the destructor.
                                 if (!Pause(100)) return false;
                                 const std::size_t n = std::min(step, body->size() - offset);
                                 return sink.write(body->data() + offset, n);
                             });
}

}  // namespace testsupport
