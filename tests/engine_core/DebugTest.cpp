/*
 * Checks how Debug passes messages on to log captures, an optional log file and subscribed
 * callbacks. Subscribers are known by the id returned when they are added. The log file and the
 * subscriptions are shared by the whole process, so each test detaches what it attached before it
 * ends.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/runtime/Debug.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Received {
    std::string condition;
    std::string stackTrace;
    LogType type;
};

}  // namespace

TEST(DebugTest, EveryKindReachesSinksAndTheEvent) {
    testsupport::LogCapture capture;
    std::vector<Received> received;
    // The callback gets string views, so it copies the text to compare it after the call has
    // returned.
    int id = Debug::AddLogMessageReceived([&](std::string_view c, std::string_view st, LogType t) {
        received.push_back({std::string(c), std::string(st), t});
    });
    struct Case {
        void (*log)(std::string_view);
        LogType type;
    };
    for (Case c : {Case{Debug::Log, LogType::Log}, Case{Debug::LogWarning, LogType::Warning},
                   Case{Debug::LogError, LogType::Error}, Case{Debug::LogAssertion, LogType::Assert},
                   Case{Debug::LogException, LogType::Exception}}) {
        c.log(LogTypeName(c.type));
    }
    Debug::Write(LogType::Error, "with trace", "at Foo()\n");
    Debug::RemoveLogMessageReceived(id);
    Debug::Log("after removal");

    ASSERT_EQ(received.size(), 6u);
    const LogType order[] = {LogType::Log, LogType::Warning, LogType::Error, LogType::Assert, LogType::Exception};
    // The messages were the type names themselves, so this checks the order of arrival and that
    // each function logs under its own type.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(received[i].type, order[i]);
        EXPECT_EQ(received[i].condition, LogTypeName(order[i]));
    }
    EXPECT_EQ(received[5].stackTrace, "at Foo()\n");
    // Five kinds, the one with a trace and the one after removal make seven; the subscriber saw
    // only the first six.
    EXPECT_EQ(capture.Lines().size(), 7u);
    EXPECT_TRUE(capture.Contains("after removal"));
    // The usual numbering of log types.
    EXPECT_EQ(static_cast<int>(LogType::Error), 0);
    EXPECT_EQ(static_cast<int>(LogType::Exception), 4);
}

TEST(DebugTest, LogFileGetsTypedLinesAndCanBeDetached) {
    testsupport::TempDir dir;
    const std::string path = dir / "logs/player.log";  // the folder is made on demand
    ASSERT_TRUE(Debug::SetLogFile(path));
    Debug::Log("plain line");
    Debug::LogWarning("careful");
    // An empty path detaches the file, which is then read back complete.
    ASSERT_TRUE(Debug::SetLogFile(""));
    Debug::Log("not in the file");
    // Plain messages are written bare; the other types shown here get their name and a colon in
    // front.
    EXPECT_EQ(ReadFile(path), "plain line\nWarning: careful\n");
    // Appends on the next attach.
    ASSERT_TRUE(Debug::SetLogFile(path));
    Debug::LogError("again");
    Debug::SetLogFile("");
    EXPECT_EQ(ReadFile(path), "plain line\nWarning: careful\nError: again\n");

    testsupport::LogCapture capture;
    std::ofstream(dir / "blocker") << "a file where a folder should be";
    // The path needs a folder called blocker, but a file has that name, so the folder cannot be
    // made. The call returns false, logs an error and leaves no log file set.
    EXPECT_FALSE(Debug::SetLogFile(dir / "blocker/x.log"));
    EXPECT_FALSE(capture.Errors().empty());
    EXPECT_EQ(Debug::GetLogFile(), "");
}

TEST(DebugTest, SubscribersMayLogAgainAndUnsubscribeThemselves) {
    testsupport::LogCapture capture;
    // Declared before the subscription because the callback captures it by reference and needs the
    // id that the call returns only later.
    int id = 0;
    int calls = 0;
    id = Debug::AddLogMessageReceived([&](std::string_view c, std::string_view, LogType t) {
        ++calls;
        if (t == LogType::Error) {
            // Removal has to take effect at once, while this callback is still running. Otherwise
            // the nested Log would call it again and the count would be 2.
            Debug::RemoveLogMessageReceived(id);
            Debug::Log("re-written: " + std::string(c));  // would recurse forever if still subscribed
        }
    });
    Debug::LogError("first");
    Debug::LogError("second");
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(capture.Contains("re-written: first"));
    EXPECT_FALSE(capture.Contains("re-written: second"));
}

TEST(DebugTest, LoggingFromManyThreads) {
    testsupport::TempDir dir;
    ASSERT_TRUE(Debug::SetLogFile(dir / "threads.log"));
    testsupport::LogCapture capture;
    std::atomic<int> events{0};
    std::thread::id mainId = std::this_thread::get_id();
    std::atomic<int> onOtherThreads{0};
    // Runs on whichever thread logs, several at a time, so both counters are atomic.
    int id = Debug::AddLogMessageReceived([&](std::string_view, std::string_view, LogType) {
        ++events;
        if (std::this_thread::get_id() != mainId) ++onOtherThreads;
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                Debug::LogWarning("thread " + std::to_string(t) + " line " + std::to_string(i));
        });
    // Subscribing and unsubscribing while others log.
    for (int i = 0; i < 50; ++i) Debug::RemoveLogMessageReceived(Debug::AddLogMessageReceived([](auto, auto, auto) {}));
    // All threads must be done before the subscriber goes, since its callback uses counters local
    // to this test and has to see every message.
    for (auto& th : threads) th.join();
    Debug::RemoveLogMessageReceived(id);
    Debug::SetLogFile("");
    // 4 threads with 200 lines each. The equal count for other threads shows that events are
    // delivered where they are logged, not handed to the main thread.
    EXPECT_EQ(events.load(), 800);
    EXPECT_EQ(onOtherThreads.load(), 800);
    EXPECT_EQ(capture.Lines().size(), 800u);
    // Whole lines in the file, none torn.
    std::istringstream file(ReadFile(dir / "threads.log"));
    std::string line;
    int lines = 0;
    while (std::getline(file, line)) {
        ++lines;
        // Two lines written into each other would break this prefix or change the count of 800.
        EXPECT_EQ(line.rfind("Warning: thread ", 0), 0u) << line;
    }
    EXPECT_EQ(lines, 800);
}
