/*
 * Lets the main thread describe a transfer, hand it to the web worker and poll its outcome. The
 * WebTransfer is shared with the worker, so the setters change it only until SendWebRequest, and
 * later calls are ignored without an error. The result getters first test `done` and give empty or
 * zero values until it is set, while the progress calls read atomic counters during the transfer.
 * Abort and Dispose finish the transfer here without waiting for the worker.
 */
#include "engine/web/WebRequest.h"

#include "engine/web/WebTransfer.h"
#include "engine/web/WebWorker.h"

namespace engine {

namespace {

// bytes() and error() return references, so the empty answers given before the end need objects
// that outlive the call.
const std::vector<std::uint8_t> NO_BYTES;
const std::string NO_TEXT;

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

void AppendEncoded(std::string& out, const std::string& s) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    // Unsigned, so that bytes from 0x80 up give table indices of 0 to 15: the UTF-8 bytes C3 A9
    // become %C3%A9. A "+" in the text becomes %2B and so stays distinct from an encoded space.
    for (unsigned char c : s) {
        if (Unreserved(c)) {
            out.push_back(static_cast<char>(c));
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(HEX[c >> 4]);
            out.push_back(HEX[c & 0xF]);
        }
    }
}

}  // namespace

WebRequest::WebRequest(std::string url, std::string method) : transfer_(std::make_shared<WebTransfer>()) {
    transfer_->url = std::move(url);
    transfer_->method = std::move(method);
}

WebRequest::~WebRequest() { Dispose(); }

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(url), "GET"));
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, const Form& form) {
    return Post(std::move(url), EncodeForm(form), "application/x-www-form-urlencoded");
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string body, std::string contentType) {
    std::shared_ptr<WebRequest> request(new WebRequest(std::move(url), "POST"));
    request->transfer_->body = std::move(body);
    request->SetRequestHeader("Content-Type", std::move(contentType));
    return request;
}

std::string WebRequest::EncodeForm(const Form& form) {
    std::string out;
    for (const auto& [name, value] : form) {
        if (!out.empty()) out.push_back('&');
        AppendEncoded(out, name);
        out.push_back('=');
        AppendEncoded(out, value);
    }
    return out;
}

void WebRequest::SetTimeout(double seconds) {
    if (sent_) return;
    // Rounded to the nearest millisecond: 0.0126 s becomes 13 ms. Zero and negative values mean no
    // time-out.
    transfer_->timeoutMs = seconds > 0 ? static_cast<long>(seconds * 1000.0 + 0.5) : 0;
}

void WebRequest::SetLowSpeedLimit(int seconds) {
    if (sent_) return;
    transfer_->lowSpeedSeconds = seconds > 0 ? seconds : 0;
}

void WebRequest::SetMaxResponseBytes(std::uint64_t bytes) {
    if (sent_) return;
    transfer_->maxBytes = bytes;
}

void WebRequest::SetBodyFile(std::string path) {
    if (sent_) return;
    transfer_->bodyFile = std::move(path);
}

void WebRequest::SetFloorRate(std::uint64_t bytesPerSecond, int graceSeconds, std::uint64_t expectedBytes) {
    if (sent_) return;
    transfer_->floorBytesPerSecond = bytesPerSecond;
    // The long factor makes the multiplication run in long instead of int.
    transfer_->floorGraceMs = graceSeconds > 0 ? graceSeconds * 1000L : 0;
    transfer_->expectedBytes = expectedBytes;
}

void WebRequest::SetRequestHeader(std::string name, std::string value) {
    if (sent_) return;
    // Appended, not replaced: setting the same name twice keeps both entries, in order.
    transfer_->headers.emplace_back(std::move(name), std::move(value));
}

void WebRequest::SendWebRequest() {
    if (sent_ || disposed_) return;
    sent_ = true;
    // Tested before Instance() is used. The request still ends with an error, so a caller polling
    // for its end is not left waiting.
    if (WebWorker::IsShutDown()) {
        transfer_->Finish({}, "Request abandoned at shutdown", 0);
        return;
    }
    WebWorker::Instance().Submit(transfer_);
}

// Acquire, so that the result reads after this test are not moved ahead of it.
bool WebRequest::isDone() const { return transfer_->done.load(std::memory_order_acquire); }

float WebRequest::downloadProgress() const {
    if (isDone()) return 1.0f;
    const std::uint64_t total = transfer_->total.load(std::memory_order_relaxed);
    // No size is known, so there is nothing to divide by; downloadedBytes() still shows movement.
    if (total == 0) return 0.0f;
    const std::uint64_t got = transfer_->received.load(std::memory_order_relaxed);
    // 50 of 200 bytes gives 0.25. More bytes than announced stay at 1.
    return got >= total ? 1.0f : static_cast<float>(static_cast<double>(got) / static_cast<double>(total));
}

std::uint64_t WebRequest::downloadedBytes() const { return transfer_->received.load(std::memory_order_relaxed); }

const std::vector<std::uint8_t>& WebRequest::bytes() const { return isDone() ? transfer_->bytes : NO_BYTES; }

std::vector<std::uint8_t> WebRequest::TakeBytes() {
    if (!isDone()) return {};
    // The bytes are moved out, so a second call, bytes() and text() find nothing, while bodySize()
    // and bodyHash() keep their values.
    return std::move(transfer_->bytes);
}

std::uint64_t WebRequest::bodySize() const { return isDone() ? transfer_->bodySize : 0; }

Hash128 WebRequest::bodyHash() const { return isDone() ? transfer_->bodyHash : Hash128{}; }

std::string WebRequest::text() const {
    const auto& b = bytes();
    // The bytes are copied as they came, with no character set conversion.
    return std::string(b.begin(), b.end());
}

const std::string& WebRequest::error() const { return isDone() ? transfer_->error : NO_TEXT; }

long WebRequest::responseCode() const { return isDone() ? transfer_->responseCode : 0; }

const std::string& WebRequest::url() const { return transfer_->url; }

const std::string& WebRequest::method() const { return transfer_->method; }

void WebRequest::Abort() {
    if (isDone()) return;
    // Finished here first, so isDone() does not depend on when the worker handles the cancel. Only
    // a request that was sent is cancelled there.
    transfer_->Finish({}, "Request aborted", 0);
    if (sent_ && !WebWorker::IsShutDown()) WebWorker::Instance().Cancel(transfer_);
}

void WebRequest::Dispose() {
    if (disposed_) return;
    // Set for good: a disposed request can no longer be sent. The bytes are freed below, but the
    // error and status remain readable.
    disposed_ = true;
    Abort();
    std::vector<std::uint8_t>().swap(transfer_->bytes);
}

}  // namespace engine
