#pragma once
// WebTransfer: the state one request shares between the main thread (WebRequest) and the web
// worker. The description is fixed before the worker sees it; progress is atomic; the result is
// written once, under the mutex, by whichever side finishes first (the worker on completion, the
// main thread on abort), and is read by the main thread only after `done` is seen set.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/Hash128.h"

namespace engine {

struct WebTransfer {
    // Description (main thread, before submission).
    std::string url;
    std::string method = "GET";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    long timeoutMs = 0;
    long lowSpeedSeconds = 0;    // 0: a silent transfer may wait forever
    std::uint64_t maxBytes = 0;  // 0: no cap on the body
    // Run on the web worker right after the worker stored the result (never when an abort came
    // first); a batch uses it to check the body and start the next transfer at once.
    std::function<void(WebTransfer&)> onFinished;
    // The body goes to this file instead of memory; empty: memory.
    std::string bodyFile;
    // A file already at bodyFile is the first part of the body, cut off earlier: the request asks
    // only for the rest (an HTTP range) and appends it when the server answers with exactly that
    // range, and downloads the whole body otherwise. A partial of resumeCeiling bytes or more, or a
    // range whose total passes it, is not trusted (0: no ceiling but maxBytes).
    bool resumePartial = false;
    std::uint64_t resumeCeiling = 0;
    // The floor rate: the transfer fails once it has run longer than floorGraceMs plus the larger
    // of expectedBytes and the bytes received over floorBytesPerSecond. 0: no floor.
    std::uint64_t floorBytesPerSecond = 0;
    long floorGraceMs = 0;
    std::uint64_t expectedBytes = 0;

    // Progress (worker writes, anyone reads).
    std::atomic<std::uint64_t> received{0};
    std::atomic<std::uint64_t> total{0};
    std::atomic<bool> cancelled{false};

    // Result.
    std::mutex mutex;
    std::atomic<bool> done{false};
    std::vector<std::uint8_t> bytes;
    std::string error;
    long responseCode = 0;
    std::uint64_t bodySize = 0;  // bytes of the body, in memory or in bodyFile
    Hash128 bodyHash;            // XXH3-128 of the body; none without one
    std::uint64_t resumedBytes = 0;  // bytes of the body kept from the partial; 0: fetched whole

    // Stores the result unless one is there already; false when it came too late.
    bool Finish(std::vector<std::uint8_t> resultBytes, std::string resultError, long code, std::uint64_t size = 0,
                Hash128 hash = {}, std::uint64_t resumed = 0) {
        std::lock_guard lock(mutex);
        if (done.load(std::memory_order_relaxed)) return false;
        resumedBytes = resumed;
        bytes = std::move(resultBytes);
        error = std::move(resultError);
        responseCode = code;
        bodySize = size;
        bodyHash = hash;
        done.store(true, std::memory_order_release);
        return true;
    }

    // The error of a body that outgrew maxBytes.
    std::string TooLargeError() const { return "Response body larger than " + std::to_string(maxBytes) + " bytes"; }
};

}  // namespace engine
