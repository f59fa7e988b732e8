/*
 * Runs a list of downloads over a fixed number of slots, with one mutex-guarded State shared by
 * the main thread and the web worker. Start fills the slots; from then on each finished transfer
 * calls OnFinished on the worker, which checks the body, records a Result and starts the next
 * waiting item. Bodies over the check limit go to the main thread instead and hold their slot
 * until Take, after which Refill must be called to use it. New transfers are collected under the
 * lock and submitted after it is released.
 */
#include "engine/web/DownloadBatch.h"

#include <deque>
#include <mutex>
#include <utility>

#include "engine/web/WebTransfer.h"
#include "engine/web/WebWorker.h"

namespace engine {

// Held by shared_ptr so that a hook running on the worker keeps it alive even when the
// DownloadBatch is destroyed meanwhile.
struct DownloadBatch::State : std::enable_shared_from_this<DownloadBatch::State> {
    // Fixed at construction.
    int maxParallel = 5;
    long lowSpeedSeconds = 0;
    Check check;
    std::uint64_t workerCheckLimit = NO_LIMIT;

    // Guards the queues, counters and flags below. The check runs without it, so a slow check does
    // not block Take on the main thread.
    mutable std::mutex mutex;
    std::deque<Item> waiting;  // front: next to start
    struct Live {
        Item item;
        std::shared_ptr<WebTransfer> transfer;
    };
    std::vector<Live> running;
    std::vector<std::string> started;
    std::vector<Result> finished;
    int heldSlots = 0;  // handed-over bodies not yet taken by the main thread
    bool failed = false;
    bool stopped = false;

    // Under `mutex`: fills free slots unless a failure or a stop ended the starts. The transfers
    // are handed to the worker after the lock is released.
    void FillSlots(std::vector<std::shared_ptr<WebTransfer>>& submit) {
        // Bodies waiting for the main thread count like running transfers: with maxParallel 5,
        // three running and one held, one more item starts. This bounds how many large bodies can
        // pile up in memory.
        while (!failed && !stopped && !waiting.empty() && static_cast<int>(running.size()) + heldSlots < maxParallel) {
            Item item = std::move(waiting.front());
            waiting.pop_front();
            auto transfer = MakeTransfer(item);
            started.push_back(item.name);
            running.push_back({std::move(item), transfer});
            submit.push_back(std::move(transfer));
        }
    }

    std::shared_ptr<WebTransfer> MakeTransfer(const Item& item) {
        auto transfer = std::make_shared<WebTransfer>();
        transfer->url = item.url;
        transfer->maxBytes = item.maxBytes;
        transfer->lowSpeedSeconds = lowSpeedSeconds;
        transfer->bodyFile = item.bodyFile;
        transfer->resumePartial = item.resumePartial;
        transfer->resumeCeiling = item.resumeCeiling;
        transfer->floorBytesPerSecond = item.floorBytesPerSecond;
        transfer->floorGraceMs = item.floorGraceSeconds > 0 ? item.floorGraceSeconds * 1000L : 0;
        transfer->expectedBytes = item.expectedBytes;
        // A weak pointer, because State holds the transfer in `running` and the transfer holds
        // this hook: a shared one would close a cycle and neither would be freed.
        std::weak_ptr<State> self = weak_from_this();
        transfer->onFinished = [self](WebTransfer& t) {
            if (auto state = self.lock()) state->OnFinished(t);
        };
        return transfer;
    }

    // Under `mutex`: a resumed body that failed its check is asked for once more, whole, in the
    // same slot (the check removed the file). False when there is nothing to retry.
    bool RetryWhole(WebTransfer& t, std::vector<std::shared_ptr<WebTransfer>>& submit) {
        if (stopped) return false;
        for (Live& live : running) {
            // The flag is cleared on the retry below, so an item that fails again finds nothing
            // here and its error is reported.
            if (live.transfer.get() != &t || !live.item.resumePartial) continue;
            live.item.resumePartial = false;
            live.transfer = MakeTransfer(live.item);
            submit.push_back(live.transfer);
            return true;
        }
        return false;
    }

    static void Submit(std::vector<std::shared_ptr<WebTransfer>>& transfers) {
        if (WebWorker::IsShutDown()) return;
        for (auto& t : transfers) WebWorker::Instance().Submit(std::move(t));
    }

    // On the web worker: the transfer's result is stored and nobody else touches its bytes.
    void OnFinished(WebTransfer& t) {
        std::string name;
        std::string url;
        {
            // Name and url are copied, not referenced: Refill on the main thread can grow
            // `running` and move its elements while the check runs unlocked.
            std::lock_guard lock(mutex);
            for (const Live& live : running) {
                if (live.transfer.get() == &t) {
                    name = live.item.name;
                    url = live.item.url;
                }
            }
        }
        std::string error = t.error;
        const bool inFile = !t.bodyFile.empty();
        const std::uint64_t size = inFile ? t.bodySize : t.bytes.size();
        std::vector<std::uint8_t> handOver;
        // Only a body in memory is handed over; one streamed to a file is checked here whatever
        // its size. With a limit of 1000, a body of 1000 bytes is still checked here and one of
        // 1001 goes to the main thread.
        if (error.empty() && !inFile && size > workerCheckLimit) {
            handOver = std::move(t.bytes);
        } else if (error.empty() && check) {
            Body body{t.bytes, size, inFile ? t.bodyHash : Hash128::Compute(t.bytes)};
            error = check(name, body);
        }
        // Whatever the check left is released now, before the next transfers start.
        std::vector<std::uint8_t>().swap(t.bytes);
        std::vector<std::shared_ptr<WebTransfer>> submit;
        {
            std::lock_guard lock(mutex);
            // Any error of a resumed body leads to the retry, whether it came from the transfer or
            // from the check. A retried item keeps its entry in `running`, adds no Result and does
            // not set `failed`.
            if (error.empty() || t.resumedBytes == 0 || !RetryWhole(t, submit)) {
                std::erase_if(running, [&](const Live& live) { return live.transfer.get() == &t; });
                // A handed-over body keeps its slot until the main thread takes it.
                if (!handOver.empty()) ++heldSlots;
                finished.push_back({std::move(name), std::move(url), error, size, std::move(handOver)});
                // Set before FillSlots, so the slot this failure freed starts nothing.
                if (!error.empty()) failed = true;
                FillSlots(submit);
            }
        }
        Submit(submit);
    }
};

DownloadBatch::DownloadBatch(std::vector<Item> items, int maxParallel, int lowSpeedSeconds, Check check,
                             std::uint64_t workerCheckLimit)
    : state_(std::make_shared<State>()) {
    state_->workerCheckLimit = workerCheckLimit;
    // At least one slot, since with zero FillSlots would never start an item.
    state_->maxParallel = maxParallel > 0 ? maxParallel : 1;
    state_->lowSpeedSeconds = lowSpeedSeconds;
    state_->check = std::move(check);
    for (auto& item : items) state_->waiting.push_back(std::move(item));
}

DownloadBatch::~DownloadBatch() {
    std::vector<std::shared_ptr<WebTransfer>> abort;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopped = true;
        // The transfers are copied so that the lock is not held while Finish and Cancel run.
        // `stopped` is already set, so a hook still running on the worker neither retries nor
        // starts another item.
        for (auto& live : state_->running) abort.push_back(live.transfer);
    }
    for (auto& t : abort) {
        // Finished here first, the worker's result comes too late and runs no hook.
        t->Finish({}, "Request aborted", 0);
        if (!WebWorker::IsShutDown()) WebWorker::Instance().Cancel(t);
    }
}

void DownloadBatch::Start() {
    std::vector<std::shared_ptr<WebTransfer>> submit;
    {
        std::lock_guard lock(state_->mutex);
        state_->FillSlots(submit);
    }
    State::Submit(submit);
}

DownloadBatch::Progress DownloadBatch::Take() {
    std::lock_guard lock(state_->mutex);
    Progress p;
    p.started = std::exchange(state_->started, {});
    p.finished = std::exchange(state_->finished, {});
    for (const auto& r : p.finished) {
        // The same test as in OnFinished, where a non-empty body raised the count, so each held
        // slot is given back once.
        if (!r.body.empty()) --state_->heldSlots;
    }
    p.inFlight.reserve(state_->running.size());
    for (const auto& live : state_->running) {
        const std::uint64_t total = live.transfer->total.load(std::memory_order_relaxed);
        const std::uint64_t received = live.transfer->received.load(std::memory_order_relaxed);
        // A total of 0 gives progress 0. More bytes than announced are capped: 150 of 100 gives 1,
        // not 1.5.
        const double fraction = total > 0 ? static_cast<double>(received) / static_cast<double>(total) : 0.0;
        p.inFlight.push_back({live.item.name, live.item.url, static_cast<float>(fraction > 1 ? 1 : fraction)});
    }
    // Items left waiting after a failure or a stop do not count, as they will never start. The
    // look that hands over the last bodies can already be idle, so the caller handles `finished`
    // before acting on it.
    p.idle = state_->running.empty() && state_->heldSlots == 0 &&
             (state_->failed || state_->stopped || state_->waiting.empty());
    return p;
}

// Needed after Take has freed held slots: if no transfer is running, no OnFinished will come to
// start the waiting items. Calling Stop first, when the main thread rejects a body, makes this
// start nothing.
void DownloadBatch::Refill() {
    std::vector<std::shared_ptr<WebTransfer>> submit;
    {
        std::lock_guard lock(state_->mutex);
        state_->FillSlots(submit);
    }
    State::Submit(submit);
}

void DownloadBatch::Stop() {
    std::lock_guard lock(state_->mutex);
    state_->stopped = true;
}

}  // namespace engine
