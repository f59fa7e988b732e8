// Download batches against a real HTTP server on 127.0.0.1: the worker keeps at most N transfers
// running and refills a slot the moment it frees, starts in the order given, runs the check on the
// worker with the body, stops starting after the first failure, and can be dropped mid-way. The
// test thread plays the main thread and only looks at the batch's progress.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include "engine/web/DownloadBatch.h"
#include "tests/support/LoopbackHttpServer.h"

namespace engine {
namespace {

using namespace std::chrono_literals;

class DownloadBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.routes().Get(R"(/f/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            const int now = ++running;
            for (int seen = maxRunning.load(); now > seen && !maxRunning.compare_exchange_weak(seen, now);) {}
            std::this_thread::sleep_for(2ms);
            const std::string n = req.matches[1];
            --running;
            if (failing.contains(n)) {
                res.status = 500;
                return;
            }
            res.set_content("body " + n, "application/octet-stream");
        });
        ASSERT_TRUE(server.Start());
    }

    std::vector<DownloadBatch::Item> Items(int count) const {
        std::vector<DownloadBatch::Item> items;
        items.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            DownloadBatch::Item item;
            item.name = "f" + std::to_string(i);
            item.url = server.Url("/f/" + std::to_string(i));
            items.push_back(std::move(item));
        }
        return items;
    }

    // Looks until idle (bounded), collecting everything.
    void Drain(DownloadBatch& batch) {
        const auto end = std::chrono::steady_clock::now() + 20s;
        for (;;) {
            auto p = batch.Take();
            EXPECT_LE(p.inFlight.size(), 5u);
            started.insert(started.end(), p.started.begin(), p.started.end());
            for (auto& r : p.finished) {
                EXPECT_NE(std::find(started.begin(), started.end(), r.name), started.end()) << r.name;
                finished.push_back(std::move(r));
            }
            if (p.idle) return;
            batch.Refill();
            ASSERT_LT(std::chrono::steady_clock::now(), end);
            std::this_thread::sleep_for(1ms);
        }
    }

    testsupport::LoopbackHttpServer server;
    std::atomic<int> running{0};
    std::atomic<int> maxRunning{0};
    std::set<std::string> failing;
    std::vector<std::string> started;
    std::vector<DownloadBatch::Result> finished;
};

TEST_F(DownloadBatchTest, FetchesEveryItemInOrderWithAtMostFiveRunningAndChecksEachBodyOnTheWorker) {
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> checked;
    const auto testThread = std::this_thread::get_id();
    bool offThread = true;
    DownloadBatch batch(Items(40), 5, 30, [&](const std::string& name, DownloadBatch::Body& body) {
        std::lock_guard lock(mutex);
        offThread = offThread && std::this_thread::get_id() != testThread;
        checked.emplace_back(name, std::string(body.bytes.begin(), body.bytes.end()));
        return std::string();
    });
    batch.Start();
    Drain(batch);
    std::vector<std::string> expected;
    expected.reserve(40);
    for (int i = 0; i < 40; ++i) expected.push_back("f" + std::to_string(i));
    EXPECT_EQ(started, expected);
    ASSERT_EQ(finished.size(), 40u);
    for (const auto& r : finished) {
        EXPECT_EQ(r.error, "") << r.name;
        EXPECT_EQ(r.bytes, ("body " + r.name.substr(1)).size()) << r.name;
    }
    std::lock_guard lock(mutex);
    ASSERT_EQ(checked.size(), 40u);
    for (const auto& [name, body] : checked) EXPECT_EQ(body, "body " + name.substr(1));
    EXPECT_TRUE(offThread);
    EXPECT_LE(maxRunning.load(), 5);
    EXPECT_GE(maxRunning.load(), 2);  // the slots run side by side
}

TEST_F(DownloadBatchTest, AFailureOrARefusedBodyStopsNewStartsAndTheRunningOnesFinish) {
    const struct Case {
        const char* what;
        std::string failingItem;
        std::string refusedItem;
        std::string error;
    } cases[] = {
        {"HTTP error", "3", "", "500"},
        {"refused by the check", "", "f3", "refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        failing = {};
        if (!c.failingItem.empty()) failing.insert(c.failingItem);
        started.clear();
        finished.clear();
        DownloadBatch batch(Items(30), 5, 30, [&](const std::string& name, DownloadBatch::Body&) {
            return name == c.refusedItem ? std::string("refused") : std::string();
        });
        batch.Start();
        Drain(batch);
        const auto failed = std::find_if(finished.begin(), finished.end(), [](auto& r) { return !r.error.empty(); });
        ASSERT_NE(failed, finished.end());
        EXPECT_EQ(failed->name, "f3");
        EXPECT_NE(failed->error.find(c.error), std::string::npos) << failed->error;
        // Every start came before the failure was seen: at most the five slots' worth after it.
        EXPECT_LT(started.size(), 30u);
        EXPECT_LE(started.size(), 4u + 5u + 5u);
        EXPECT_EQ(finished.size(), started.size());
    }
}

TEST_F(DownloadBatchTest, LargeBodiesComeToTheMainThreadAndHoldTheirSlotUntilTaken) {
    std::atomic<int> checks{0};
    // "body 0" .. "body 9" have 6 bytes, "body 10" on 7: only the first ten stay on the worker.
    DownloadBatch batch(
        Items(20), 5, 30,
        [&](const std::string&, DownloadBatch::Body&) {
            ++checks;
            return std::string();
        },
        6);
    batch.Start();
    // Without a look from the main thread, the handed-over bodies keep the five slots: the batch
    // stalls with everything held.
    std::this_thread::sleep_for(300ms);
    auto first = batch.Take();
    std::size_t held = 0;
    for (const auto& r : first.finished) held += !r.body.empty();
    EXPECT_LE(first.started.size(), 15u);
    EXPECT_LE(held, 5u);
    started = first.started;
    for (auto& r : first.finished) finished.push_back(std::move(r));
    batch.Refill();
    Drain(batch);
    ASSERT_EQ(finished.size(), 20u);
    EXPECT_EQ(checks.load(), 10);
    for (const auto& r : finished) {
        const bool large = r.name.size() > 2;  // f10 .. f19
        EXPECT_EQ(r.body.empty(), !large) << r.name;
        if (large) {
            EXPECT_EQ(std::string(r.body.begin(), r.body.end()), "body " + r.name.substr(1));
        }
    }
}

TEST_F(DownloadBatchTest, AStopFromTheMainThreadEndsTheStarts) {
    DownloadBatch batch(Items(30), 5, 30, {}, 0);
    batch.Start();
    auto p = batch.Take();
    batch.Stop();
    started = p.started;
    for (auto& r : p.finished) finished.push_back(std::move(r));
    Drain(batch);
    EXPECT_LE(started.size(), 10u);
    EXPECT_EQ(finished.size(), started.size());
}

TEST_F(DownloadBatchTest, ABatchDroppedWhileItRunsAbortsItsTransfers) {
    for (int round = 0; round < 5; ++round) {
        auto batch = std::make_unique<DownloadBatch>(Items(50), 5, 30,
                                                     [](const std::string&, DownloadBatch::Body&) { return ""; });
        batch->Start();
        std::this_thread::sleep_for(std::chrono::milliseconds(round * 3));
        batch.reset();
    }
    // The worker goes on serving new work.
    DownloadBatch next(Items(3), 5, 30, {});
    next.Start();
    Drain(next);
    EXPECT_EQ(finished.size(), 3u);
}

}  // namespace
}  // namespace engine
