#pragma once
// DownloadBatch: many downloads run by the web worker itself, so that a list of small files is
// not bound by the frame rate. The items are started in the order given, at most `maxParallel` at
// once; the worker starts the next one the moment a slot frees, runs the caller's check on each
// body as it arrives (on the worker: a hash, a write to disk) and drops the body. After the first
// failure nothing new starts; what runs finishes. The main thread only reads what happened since
// its last look (TakeStarted, TakeFinished) and the progress of what runs, once per frame.
// Connections are reused between the items (keep-alive, HTTP/2 multiplexing where offered).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class DownloadBatch {
public:
    struct Item {
        std::string name;
        std::string url;
        std::uint64_t maxBytes = 0;  // 0: no cap
    };
    // Runs on the web worker with a finished body; returns "" to accept it, or the error. It may
    // take the bytes; they are dropped after it returns.
    using Check = std::function<std::string(const std::string& name, std::vector<std::uint8_t>& bytes)>;

    struct Result {
        std::string name;
        std::string url;
        std::string error;       // empty: fetched and accepted
        std::uint64_t bytes = 0;  // body size
    };
    struct Running {
        std::string name;
        std::string url;
        float progress = 0;  // 0..1
    };

    DownloadBatch(std::vector<Item> items, int maxParallel, int lowSpeedSeconds, Check check);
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
    Progress Take();

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace engine
