#pragma once
// WebRequest: one GET or POST of a URL, or one read of a local file (a plain path or a file://
// URL), carried out on the web worker thread. The main thread creates it, sends it once, and then
// only reads its state; no call here waits for the transfer. `error` is empty for a success and
// holds the transport failure or the HTTP status line (statuses of 400 and above) otherwise; the
// body received is kept either way. Disposing (or dropping) a running request abandons it.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/Hash128.h"

namespace engine {

struct WebTransfer;

class WebRequest {
public:
    using Form = std::vector<std::pair<std::string, std::string>>;

    static std::shared_ptr<WebRequest> Get(std::string url);
    // A form POST: the fields, in order, as an application/x-www-form-urlencoded body.
    static std::shared_ptr<WebRequest> Post(std::string url, const Form& form);
    static std::shared_ptr<WebRequest> Post(std::string url, std::string body, std::string contentType);
    // name=value pairs joined by "&"; letters, digits and "-._~" stay, a space becomes "+",
    // every other byte becomes %XX.
    static std::string EncodeForm(const Form& form);

    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // Before SendWebRequest. A time-out of 0 waits as long as the transfer keeps going.
    void SetTimeout(double seconds);
    // Before SendWebRequest. A transfer that receives no byte for `seconds` (whole seconds, at
    // least 1) fails instead of hanging; 0 turns the check off. The speed is averaged over the
    // last few seconds, so a transfer that stops after a burst fails up to five seconds later.
    void SetLowSpeedLimit(int seconds);
    void SetRequestHeader(std::string name, std::string value);
    // Before SendWebRequest. A body (announced or received) larger than this fails the request
    // with an error and no bytes, so an endless or hostile answer cannot grow without limit.
    // 0, the default, sets no cap.
    void SetMaxResponseBytes(std::uint64_t bytes);
    // Before SendWebRequest. The body is streamed to `path` (created new, its folder made, never
    // through a link) instead of being kept in memory; bytes() stays empty. A failed transfer,
    // a body over the cap included, removes the file.
    void SetBodyFile(std::string path);
    // Before SendWebRequest. The transfer fails once it has run longer than `graceSeconds` plus
    // the larger of `expectedBytes` and the bytes received so far over `bytesPerSecond`, so a
    // body that trickles in ends instead of holding its slot for ever. 0 bytes/s: no floor.
    void SetFloorRate(std::uint64_t bytesPerSecond, int graceSeconds, std::uint64_t expectedBytes);
    // Starts the transfer; later calls do nothing.
    void SendWebRequest();

    bool isDone() const;
    // 0..1: bytes received over the announced size; 1 once done.
    float downloadProgress() const;
    std::uint64_t downloadedBytes() const;
    // Empty until done.
    const std::vector<std::uint8_t>& bytes() const;
    std::vector<std::uint8_t> TakeBytes();
    // Once done: the size and XXH3-128 of the body received (in memory or in the body file).
    std::uint64_t bodySize() const;
    Hash128 bodyHash() const;
    std::string text() const;
    const std::string& error() const;
    // The HTTP status (0 for local files and for transfers that got no answer).
    long responseCode() const;
    const std::string& url() const;
    const std::string& method() const;

    // Ends a running transfer now: done, with the error "Request aborted".
    void Abort();
    // Aborts if running and drops the result.
    void Dispose();

private:
    WebRequest(std::string url, std::string method);

    std::shared_ptr<WebTransfer> transfer_;
    bool sent_ = false;
    bool disposed_ = false;
};

}  // namespace engine
