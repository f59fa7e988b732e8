#pragma once
// DownloadBatch: many downloads run by the web worker itself, so that a list of small files is
// not bound by the frame rate. The items are started in the order given, at most `maxParallel` at
// once; the worker starts the next one the moment a slot frees, runs the caller's check on each
// body as it arrives (on the worker: a hash, a write to disk) and drops the body. A body larger
// than `workerCheckLimit` is not checked on the worker (writing it there would hold up every other
// transfer): it comes to the main thread with its result and keeps its slot until taken. After the
// first failure nothing new starts; what runs finishes. The main thread only reads what happened
// since its last look (Take) and the progress of what runs, once per frame.
// Connections are reused between the items (keep-alive, HTTP/2 multiplexing where offered).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Hash128.h"

namespace engine {

class DownloadBatch {
public:
    struct Item {
        std::string name;
        std::string url;
        std::uint64_t maxBytes = 0;  // 0: no cap
        std::string bodyFile;        // the body streams to this file; empty: memory
        // The floor rate (WebTransfer): 0 bytes per second, none.
        std::uint64_t floorBytesPerSecond = 0;
        int floorGraceSeconds = 0;
        std::uint64_t expectedBytes = 0;
        // A file already at bodyFile is continued with an HTTP range (WebTransfer::resumePartial);
        // when the body it makes fails the check, the item is fetched once more, whole.
        bool resumePartial = false;
        std::uint64_t resumeCeiling = 0;
    };
    // A finished body as the check sees it: in memory (`bytes`) or in the item's file, with its
    // size and XXH3-128 either way.
    struct Body {
        std::vector<std::uint8_t>& bytes;
        std::uint64_t size;
        Hash128 hash;
    };
    // Runs on the web worker with a finished body; returns "" to accept it, or the error. It may
    // take the bytes; they are dropped after it returns.
    using Check = std::function<std::string(const std::string& name, Body& body)>;

    struct Result {
        std::string name;
        std::string url;
        std::string error;        // empty: fetched and accepted
        std::uint64_t bytes = 0;  // body size
        // The body of a success larger than the worker's check limit, for the main thread to check.
        std::vector<std::uint8_t> body;
    };
    struct Running {
        std::string name;
        std::string url;
        float progress = 0;  // 0..1
    };

    static constexpr std::uint64_t NO_LIMIT = ~std::uint64_t{0};

    DownloadBatch(std::vector<Item> items, int maxParallel, int lowSpeedSeconds, Check check,
                  std::uint64_t workerCheckLimit = NO_LIMIT);
    ~DownloadBatch();  // aborts what still runs
    DownloadBatch(const DownloadBatch&) = delete;
    DownloadBatch& operator=(const DownloadBatch&) = delete;

    // What happened since the last look, read at one moment.
    struct Progress {
        std::vector<std::string> started;  // in start order
        std::vector<Result> finished;      // in completion order; each was in `started` of this
                                           // look or an earlier one
        std::vector<Running> inFlight;
        bool idle = false;  // nothing runs and nothing more will start
    };

    void Start();
    // Frees the slots of the bodies handed over; starts nothing (see Refill).
    Progress Take();
    // After the main thread has checked what Take handed over: fills the free slots.
    void Refill();
    // Nothing new starts (a failure the main thread found); what runs finishes.
    void Stop();

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace engine
