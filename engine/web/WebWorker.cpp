#include "engine/web/WebWorker.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>
#include <vector>

#include "engine/web/BodySink.h"
#include "engine/web/WebTransfer.h"

namespace engine {

namespace {

constexpr std::size_t FILE_CHUNK = 256 * 1024;
constexpr long CONNECT_TIMEOUT_MS = 30000;
constexpr int IDLE_POLL_MS = 1000;
// What one read from a connection may take, and so the size of each body chunk written out. The
// default (16 KiB) makes a large body cost one socket read, one write and one progress callback
// per 16 KiB, all on this one thread: with five 1 MiB bodies at once the worker, not the network,
// bounded the update. The buffer is only touched as far as a body fills it.
constexpr long RECEIVE_BUFFER_BYTES = 512 * 1024;

using Clock = std::chrono::steady_clock;

// A network transfer as the worker sees it; the body grows here (in memory or in its file), off
// the shared state, and moves there once at the end.
struct NetJob {
    std::shared_ptr<WebTransfer> transfer;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    BodySink body;
    std::string statusLine;
    bool tooLarge = false;
    bool cannotStore = false;
    bool tooSlow = false;
    // A resumed body: Pending until the final answer's headers show whether the server sent the
    // range asked for (Appending) or not (the whole body; or retryWhole: asked again without one).
    enum class Resume { None, Pending, Appending } resume = Resume::None;
    bool retryWhole = false;
    long headerCode = 0;
    std::string contentRange;
    Clock::time_point started = Clock::now();
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

struct FileJob {
    std::shared_ptr<WebTransfer> transfer;
    std::string path;
    std::FILE* file = nullptr;
    BodySink body;
};

// Runs the transfer's completion hook after the worker stored its result (which may submit the
// next transfer of a batch); an abort that came first keeps its own result and runs no hook.
void Completed(WebTransfer& t, bool stored) {
    if (stored && t.onFinished) t.onFinished(t);
}

// Opens the transfer's body file, if it has one; false (the transfer finished with the reason)
// when it cannot be made.
bool OpenBody(WebTransfer& t, BodySink& body, bool mayResume) {
    if (t.bodyFile.empty()) return true;
    const bool opened =
        mayResume && t.resumePartial ? body.OpenPartial(t.bodyFile, t.resumeCeiling) : body.OpenFile(t.bodyFile);
    if (opened) return true;
    Completed(t, t.Finish({}, body.error(), 0));
    return false;
}

// Ends a transfer with what its sink holds, or with `error` (the sink's file removed).
void FinishWith(WebTransfer& t, BodySink& body, std::string error, long code) {
    if (error.empty() && !body.Close()) error = body.error();
    if (!error.empty()) {
        body.Discard();
        Completed(t, t.Finish({}, std::move(error), code));
        return;
    }
    const std::uint64_t size = body.size();
    const Hash128 hash = body.hash();
    const bool stored = t.Finish(body.TakeBytes(), {}, code, size, hash, body.resumed());
    if (!stored) body.Discard();
    Completed(t, stored);
}

// The floor rate: the time a body of its size may take.
bool BelowFloor(const NetJob& job) {
    const WebTransfer& t = *job.transfer;
    if (t.floorBytesPerSecond == 0) return false;
    const std::uint64_t size = std::max(t.expectedBytes, job.body.size());
    const double allowedMs = static_cast<double>(t.floorGraceMs) +
                             1000.0 * static_cast<double>(size) / static_cast<double>(t.floorBytesPerSecond);
    const auto elapsed = std::chrono::duration<double, std::milli>(Clock::now() - job.started).count();
    return elapsed > allowedMs;
}

std::string SlowError(const NetJob& job) {
    const auto seconds = std::chrono::duration<double>(Clock::now() - job.started).count();
    return "Transfer slower than " + std::to_string(job.transfer->floorBytesPerSecond) +
           " bytes/s: " + std::to_string(job.body.size()) + " bytes in " +
           std::to_string(static_cast<long long>(seconds)) + " s";
}

bool IsFileUrl(const std::string& url) { return url.rfind("file://", 0) == 0; }

bool HasScheme(const std::string& url) {
    auto pos = url.find("://");
    if (pos == std::string::npos || pos == 0) return false;
    for (std::size_t i = 0; i < pos; ++i) {
        char c = url[i];
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.')) return false;
    }
    return true;
}

std::string FilePathOf(const std::string& url) {
    if (!IsFileUrl(url)) return url;
    std::string path = url.substr(7);
    if (path.rfind("localhost/", 0) == 0) path = path.substr(9);
    return path;
}

// A maxBytes of 0 means no cap, and a size equal to the cap still passes.
bool OverCap(const WebTransfer& t, std::uint64_t size) { return t.maxBytes > 0 && size > t.maxBytes; }

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* job = static_cast<NetJob*>(user);
    const size_t n = size * count;
    // The body of an answer before the final one (a redirect) never reaches a kept partial.
    if (job->resume == NetJob::Resume::Pending) return n;
    if (OverCap(*job->transfer, job->body.size() + n)) {
        job->tooLarge = true;
        return 0;
    }
    if (!job->body.Append(data, n)) {
        job->cannotStore = true;
        return 0;
    }
    job->transfer->received.store(job->body.size(), std::memory_order_relaxed);
    return job->transfer->cancelled.load(std::memory_order_relaxed) ? 0 : n;
}

bool IsDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::uint64_t ToNumber(std::string_view digits) {
    std::uint64_t value = 0;
    for (char c : digits) {
        if (value > (~std::uint64_t{0} - 9) / 10) return ~std::uint64_t{0};
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

// Whether `value` ("bytes FIRST-LAST/TOTAL") is the rest of the body from `from` on, with a
// total within `ceiling` (0: any) when it names one.
bool IsRangeFrom(std::string_view value, std::uint64_t from, std::uint64_t ceiling) {
    if (value.size() < 6 || !std::equal(value.begin(), value.begin() + 6, "bytes ",
                                        [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; }))
        return false;
    value.remove_prefix(6);
    const auto dash = value.find('-');
    const auto slash = value.find('/');
    if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) return false;
    const std::string_view first = value.substr(0, dash);
    const std::string_view last = value.substr(dash + 1, slash - dash - 1);
    const std::string_view total = value.substr(slash + 1);
    if (!IsDigits(first) || !IsDigits(last) || ToNumber(first) != from || ToNumber(last) < from) return false;
    if (total == "*") return true;
    if (!IsDigits(total)) return false;
    const std::uint64_t whole = ToNumber(total);
    return ToNumber(last) + 1 == whole && (ceiling == 0 || whole <= ceiling);
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

bool HeaderIs(std::string_view line, std::string_view name) {
    return line.size() > name.size() && line[name.size()] == ':' &&
           std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

// At the end of the final answer's headers: does the kept partial go on? False aborts the answer
// so that it is asked for again, whole.
bool DecideResume(NetJob& job) {
    const std::uint64_t from = job.body.resumed();
    const std::uint64_t ceiling = job.transfer->resumeCeiling > 0 ? job.transfer->resumeCeiling : job.transfer->maxBytes;
    if (job.headerCode == 206 && IsRangeFrom(job.contentRange, from, ceiling)) {
        job.resume = NetJob::Resume::Appending;
        return true;
    }
    job.resume = NetJob::Resume::None;
    job.body.Reset();
    job.transfer->received.store(0, std::memory_order_relaxed);
    if (job.headerCode == 200) return true;  // the whole body follows
    job.retryWhole = true;
    return false;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* job = static_cast<NetJob*>(user);
    const size_t n = size * count;
    std::string_view line(data, n);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        job->statusLine = line;
        const auto space = line.find(' ');
        job->headerCode = space == std::string_view::npos ? 0 : std::atol(std::string(line.substr(space + 1, 3)).c_str());
        job->contentRange.clear();
        if (job->resume == NetJob::Resume::Pending) return n;
        job->body.Reset();  // a redirect's body is not the answer
        job->transfer->received.store(0, std::memory_order_relaxed);
    } else if (HeaderIs(line, "content-range")) {
        job->contentRange = Trimmed(line.substr(14));
    } else if (line.empty() && job->resume == NetJob::Resume::Pending) {
        // Informational answers and followed redirects come before the final one.
        const bool interim = job->headerCode < 200 || (job->headerCode >= 300 && job->headerCode < 400 &&
                                                        job->headerCode != 304);
        if (!interim && !DecideResume(*job)) return 0;
    }
    return n;
}

int OnProgress(void* user, curl_off_t dlTotal, curl_off_t, curl_off_t, curl_off_t) {
    auto* job = static_cast<NetJob*>(user);
    // A range's announced size is what follows the kept partial.
    const std::uint64_t kept = job->resume == NetJob::Resume::Appending ? job->body.resumed() : 0;
    const std::uint64_t announced = dlTotal > 0 ? static_cast<std::uint64_t>(dlTotal) + kept : 0;
    if (announced > 0) job->transfer->total.store(announced, std::memory_order_relaxed);
    // An announced size over the cap ends the transfer before its body arrives.
    if (announced > 0 && OverCap(*job->transfer, announced)) {
        job->tooLarge = true;
        return 1;
    }
    if (BelowFloor(*job)) {
        job->tooSlow = true;
        return 1;
    }
    return job->transfer->cancelled.load(std::memory_order_relaxed) ? 1 : 0;
}

}  // namespace

struct WebWorker::Impl {
    // Shared with the main thread, under `mutex`.
    std::mutex mutex;
    std::vector<std::shared_ptr<WebTransfer>> submitted;
    // A cancelled transfer may be in `submitted` too, in the same round; Run handles starts first
    // so that Drop can find the job.
    std::vector<std::shared_ptr<WebTransfer>> cancelled;
    bool stopping = false;

    // Worker thread only.
    CURLM* multi = nullptr;
    std::map<CURL*, std::unique_ptr<NetJob>> netJobs;
    std::vector<std::unique_ptr<FileJob>> fileJobs;
    std::vector<std::uint8_t> chunk;  // read buffer of the file jobs
    std::thread thread;

    void Run();
    void StartNet(std::shared_ptr<WebTransfer> t);
    void StartFile(std::shared_ptr<WebTransfer> t);
    void Drop(const std::shared_ptr<WebTransfer>& t);
    void FinishNet(CURL* easy, CURLcode result);
    void StepFiles();
    void ReleaseNet(NetJob& job);
    // Asks for the whole body again on the same handle; false when it cannot.
    bool RestartWhole(NetJob& job);
};

void WebWorker::Impl::StartNet(std::shared_ptr<WebTransfer> t) {
    auto job = std::make_unique<NetJob>();
    job->transfer = std::move(t);
    CURL* easy = curl_easy_init();
    if (!easy) {
        Completed(*job->transfer, job->transfer->Finish({}, "cannot create a transfer", 0));
        return;
    }
    WebTransfer& tr = *job->transfer;
    if (!OpenBody(tr, job->body, true)) {
        curl_easy_cleanup(easy);
        return;
    }
    job->easy = easy;
    if (job->body.resumed() > 0) {
        job->resume = NetJob::Resume::Pending;
        job->transfer->received.store(job->body.resumed(), std::memory_order_relaxed);
        curl_easy_setopt(easy, CURLOPT_RANGE, (std::to_string(job->body.resumed()) + "-").c_str());
    }
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, RECEIVE_BUFFER_BYTES);
    curl_easy_setopt(easy, CURLOPT_URL, tr.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    // HTTP/2 where a TLS server offers it (several transfers share one connection); HTTP/1.1
    // connections stay open between transfers (keep-alive, the multi handle's connection cache).
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, CONNECT_TIMEOUT_MS);
    if (tr.timeoutMs > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, tr.timeoutMs);
    if (tr.lowSpeedSeconds > 0) {
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, tr.lowSpeedSeconds);
    }
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, job->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, job.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, job.get());
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, job.get());
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    if (tr.method == "POST") {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(tr.body.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, tr.body.c_str());
    }
    for (const auto& [name, value] : tr.headers) {
        std::string line = name + ": " + value;
        job->headers = curl_slist_append(job->headers, line.c_str());
    }
    if (job->headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, job->headers);
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
        FinishWith(*job->transfer, job->body, "cannot start the transfer", 0);
        ReleaseNet(*job);
        return;
    }
    netJobs.emplace(easy, std::move(job));
}

bool WebWorker::Impl::RestartWhole(NetJob& job) {
    curl_multi_remove_handle(multi, job.easy);
    job.retryWhole = false;
    job.resume = NetJob::Resume::None;
    job.body.Reset();
    job.statusLine.clear();
    job.transfer->received.store(0, std::memory_order_relaxed);
    job.errorBuffer[0] = '\0';
    job.started = Clock::now();  // the floor rate counts from the whole request
    curl_easy_setopt(job.easy, CURLOPT_RANGE, nullptr);
    return job.body.error().empty() && curl_multi_add_handle(multi, job.easy) == CURLM_OK;
}

// The easy handle goes before the header list it refers to. A handle already added to the multi
// must be removed from it first.
void WebWorker::Impl::ReleaseNet(NetJob& job) {
    if (job.easy) curl_easy_cleanup(job.easy);
    if (job.headers) curl_slist_free_all(job.headers);
    job.easy = nullptr;
    job.headers = nullptr;
}

void WebWorker::Impl::FinishNet(CURL* easy, CURLcode result) {
    auto it = netJobs.find(easy);
    if (it == netJobs.end()) return;
    NetJob& job = *it->second;
    if (job.retryWhole || (result == CURLE_OK && job.resume == NetJob::Resume::Pending)) {
        // The server did not answer the range as asked: the whole body, into the emptied file.
        if (RestartWhole(job)) return;
        result = CURLE_WRITE_ERROR;
    }
    long code = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    std::string error;
    if (job.tooLarge) {
        error = job.transfer->TooLargeError();
    } else if (job.cannotStore) {
        error = job.body.error();
    } else if (job.tooSlow) {
        error = SlowError(job);
    } else if (result != CURLE_OK) {
        error = job.errorBuffer[0] ? job.errorBuffer : curl_easy_strerror(result);
    } else if (code >= 400) {
        error = job.statusLine.empty() ? "HTTP error " + std::to_string(code) : job.statusLine;
    }
    if (!error.empty() && (job.body.toFile() || job.tooLarge)) {
        // Neither an oversized body nor a failed one in a file is kept; the body of an error
        // status in memory is, for the caller to read.
        FinishWith(*job.transfer, job.body, std::move(error), code);
    } else if (!error.empty()) {
        job.body.Close();
        Completed(*job.transfer,
                  job.transfer->Finish(job.body.TakeBytes(), std::move(error), code, job.body.size(), job.body.hash()));
    } else {
        FinishWith(*job.transfer, job.body, {}, code);
    }
    curl_multi_remove_handle(multi, easy);
    ReleaseNet(job);
    netJobs.erase(it);
}

void WebWorker::Impl::StartFile(std::shared_ptr<WebTransfer> t) {
    auto job = std::make_unique<FileJob>();
    job->transfer = std::move(t);
    job->path = FilePathOf(job->transfer->url);
    std::error_code ec;
    if (std::filesystem::is_directory(job->path, ec)) {
        Completed(*job->transfer, job->transfer->Finish({}, "Cannot read file " + job->path + ": is a folder", 0));
        return;
    }
    job->file = std::fopen(job->path.c_str(), "rb");
    if (!job->file) {
        Completed(*job->transfer,
                  job->transfer->Finish({}, "Cannot read file " + job->path + ": " + std::strerror(errno), 0));
        return;
    }
    auto size = std::filesystem::file_size(job->path, ec);
    if (!ec && OverCap(*job->transfer, size)) {
        std::fclose(job->file);
        Completed(*job->transfer, job->transfer->Finish({}, job->transfer->TooLargeError(), 0));
        return;
    }
    if (!OpenBody(*job->transfer, job->body, false)) {
        std::fclose(job->file);
        return;
    }
    if (!ec) {
        job->transfer->total.store(size, std::memory_order_relaxed);
        job->body.Reserve(size);
    }
    fileJobs.push_back(std::move(job));
}

void WebWorker::Impl::StepFiles() {
    chunk.resize(FILE_CHUNK);
    for (std::size_t i = 0; i < fileJobs.size();) {
        FileJob& job = *fileJobs[i];
        const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), job.file);
        std::string error;
        if (OverCap(*job.transfer, job.body.size() + n)) {
            // The file grew past the cap after it was opened.
            error = job.transfer->TooLargeError();
        } else if (!job.body.Append(chunk.data(), n)) {
            error = job.body.error();
        }
        job.transfer->received.store(job.body.size(), std::memory_order_relaxed);
        const bool more = error.empty() && n == chunk.size();
        if (more) {
            ++i;
            continue;
        }
        if (error.empty() && std::ferror(job.file)) error = "Cannot read file " + job.path;
        std::fclose(job.file);
        FinishWith(*job.transfer, job.body, std::move(error), 0);
        fileJobs.erase(fileJobs.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void WebWorker::Impl::Drop(const std::shared_ptr<WebTransfer>& t) {
    for (auto it = netJobs.begin(); it != netJobs.end(); ++it) {
        if (it->second->transfer != t) continue;
        curl_multi_remove_handle(multi, it->first);
        ReleaseNet(*it->second);
        it->second->body.Discard();
        netJobs.erase(it);
        return;
    }
    for (auto it = fileJobs.begin(); it != fileJobs.end(); ++it) {
        if ((*it)->transfer != t) continue;
        std::fclose((*it)->file);
        (*it)->body.Discard();
        fileJobs.erase(it);
        return;
    }
}

void WebWorker::Impl::Run() {
    while (true) {
        std::vector<std::shared_ptr<WebTransfer>> starts, cancels;
        {
            std::lock_guard lock(mutex);
            if (stopping) break;
            starts.swap(submitted);
            cancels.swap(cancelled);
        }
        // Cancels first: an abandoned transfer lets go of its body file before a new one to the
        // same file starts.
        for (auto& t : cancels) Drop(t);
        for (auto& t : starts) {
            if (t->cancelled.load()) continue;
            if (IsFileUrl(t->url) || !HasScheme(t->url)) {
                StartFile(std::move(t));
            } else {
                StartNet(std::move(t));
            }
        }
        StepFiles();
        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg == CURLMSG_DONE) FinishNet(msg->easy_handle, msg->data.result);
        }
        curl_multi_poll(multi, nullptr, 0, fileJobs.empty() ? IDLE_POLL_MS : 0, nullptr);
    }
    for (auto& [easy, job] : netJobs) {
        job->body.Discard();
        job->transfer->Finish({}, "Request abandoned at shutdown", 0);
        curl_multi_remove_handle(multi, easy);
        ReleaseNet(*job);
    }
    netJobs.clear();
    for (auto& job : fileJobs) {
        job->body.Discard();
        job->transfer->Finish({}, "Request abandoned at shutdown", 0);
        std::fclose(job->file);
    }
    fileJobs.clear();
}

namespace {
// Kept outside the worker so it can still be read after the instance is destroyed.
std::atomic<bool> workerShutDown{false};
}

bool WebWorker::IsShutDown() { return workerShutDown.load(); }

WebWorker& WebWorker::Instance() {
    static WebWorker worker;
    return worker;
}

WebWorker::WebWorker() : impl_(std::make_unique<Impl>()) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    impl_->multi = curl_multi_init();
    curl_multi_setopt(impl_->multi, CURLMOPT_PIPELINING, static_cast<long>(CURLPIPE_MULTIPLEX));
    impl_->thread = std::thread([impl = impl_.get()] { impl->Run(); });
}

// The join must come before the multi is freed, since Run removes its remaining handles from it on
// the way out.
WebWorker::~WebWorker() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    curl_multi_wakeup(impl_->multi);
    impl_->thread.join();
    curl_multi_cleanup(impl_->multi);
    workerShutDown.store(true);
}

void WebWorker::Submit(std::shared_ptr<WebTransfer> transfer) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->submitted.push_back(std::move(transfer));
    }
    curl_multi_wakeup(impl_->multi);
}

void WebWorker::Cancel(std::shared_ptr<WebTransfer> transfer) {
    // Set before the queue entry so running callbacks can abort without waiting for Drop, and
    // before the pointer is moved away.
    transfer->cancelled.store(true);
    {
        std::lock_guard lock(impl_->mutex);
        impl_->cancelled.push_back(std::move(transfer));
    }
    curl_multi_wakeup(impl_->multi);
}

}  // namespace engine
