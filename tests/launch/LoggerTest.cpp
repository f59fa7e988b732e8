// The logging facade, the main-thread queue, the engine message hook and the report check.
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <lua.hpp>

#include "binding/LuaEnv.h"
#include "engine/runtime/Debug.h"
#include "engine/runtime/Engine.h"
#include "launch/Logger.h"
#include "launch/LoggerHelper.h"
#include "lua/ShellRegistration.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LuaEval.h"

namespace {

// Covers Logger's direct calls, the queue that LoggerHelper empties on the main thread, and the
// batches of the report check. Logger's state is static and the service lives in the engine, so
// each test resets both and reads the outcome from the captured log lines.
class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        Logger::m_errorList.clear();
        Logger::m_canTakeError = true;
        Logger::counter = 0;
        Logger::sb.clear();
    }
    void TearDown() override { engine::Engine::Reset(); }

    testsupport::LogCapture log;
};

// Placeholders are filled only when arguments are given: "braces {0} stay {}" passes through as it
// is. The date is put before the formatted lines of Log, but not before errors or single values,
// whose text is compared whole; true is written as "True".
TEST_F(LoggerTest, OrdinaryLinesCarryTheDateTimeAndErrorsNothing) {
    Logger::Log("Get url list for args {0} with err : {1}", "a", 7);
    Logger::Log("braces {0} stay {}");
    Logger::LogError("Get url list for args {0} with err : {1}", "a", "b");
    Logger::LogError("plain {0}");
    Logger::LogValue(42);
    Logger::Log(4.5);
    Logger::Log(true);
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 7u);
    const std::regex prefix(R"(^\d\d/\d\d/\d{4} \d\d:\d\d:\d\d -- )");
    EXPECT_TRUE(std::regex_search(lines[0].text, prefix)) << lines[0].text;
    EXPECT_NE(lines[0].text.find(" -- Get url list for args a with err : 7"), std::string::npos);
    EXPECT_NE(lines[1].text.find(" -- braces {0} stay {}"), std::string::npos);
    EXPECT_EQ(lines[2].text, "Get url list for args a with err : b");
    EXPECT_EQ(lines[2].type, engine::LogType::Error);
    EXPECT_EQ(lines[3].text, "plain {0}");
    EXPECT_EQ(lines[4].text, "42");
    EXPECT_EQ(lines[5].text, "4.5");
    EXPECT_EQ(lines[6].text, "True");
}

// One argument fills only {0}, so {1} has no value, and the error reaches the caller.
TEST_F(LoggerTest, MismatchedPlaceholdersRaiseTheFormatError) {
    EXPECT_THROW(Logger::Log("needs {1}", "only one"), fmt::format_error);
}

TEST_F(LoggerTest, AssertWritesOnlyWhenFalseAndIgnoresArgs) {
    Logger::Assert(true, "fine");
    Logger::Assert(false, "broken {0}", 1);
    ASSERT_EQ(log.Errors().size(), 1u);
    // The argument 1 is not put in: {0} stays in the message.
    EXPECT_EQ(log.Errors()[0], "Assert failed! Message:\nbroken {0}");
}

TEST_F(LoggerTest, QueuedLinesAreWrittenAtTheNextFrameAfterDirectOnes) {
    LoggerHelper::Instance()->Startup();
    engine::Engine::Step(0.016);
    // Drops whatever startup and the first frame wrote, so the positions checked below start at
    // zero.
    log.Clear();
    std::thread worker([] {
        Logger::LogToMainThread("from worker {0}", 1);
        Logger::LogErrorToMainThread("worker error");
    });
    // Joining first makes sure both lines are queued before the direct one, which must still come
    // out ahead of them.
    worker.join();
    Logger::Log("direct");
    EXPECT_EQ(log.Count("from worker"), 0u);
    engine::Engine::Step(0.016);
    const auto lines = log.Lines();
    // More than three lines are allowed, since the service may write the error line again with its
    // stack trace.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_NE(lines[0].text.find("direct"), std::string::npos);
    EXPECT_NE(lines[1].text.find(" -- from worker 1"), std::string::npos);
    EXPECT_EQ(lines[2].text, "worker error");
    EXPECT_EQ(LoggerHelper::PendingCount(), 0u);
}

// Scripts queue lines on the service or on the class; a hook of the queueing operation gets the
// service first, like any operation of it.
TEST_F(LoggerTest, ScriptsQueueLinesThroughTheService) {
    binding::LuaEnv env;
    RegisterShellClasses(env);
    std::string error;
    ASSERT_TRUE(env.DoString(R"(
        local helper = native.LoggerHelper.Instance
        helper:LogToMainThread(native.LoggerHelper.LOG_TYPE.LOG_ERR, "lua error line")
        native.LoggerHelper.LogToMainThread(native.LoggerHelper.LOG_TYPE.LOG, "lua plain line")
        native.hotfix("LoggerHelper", "LogToMainThread", function(self, type, msg)
            hooked = tostring(self == helper) .. "/" .. type .. "/" .. msg
        end)
        helper:LogToMainThread(0, "replaced")
        native.hotfix("LoggerHelper", "LogToMainThread", nil)
    )",
                             "queue", &error))
        << error;
    // The hook gets the service as self, then type 0 and the text. Its call does not queue the
    // line, which is why "replaced" must be absent from the log after the frame.
    EXPECT_EQ(testsupport::EvalLua(&env, "hooked"), "true/0/replaced");
    log.Clear();
    engine::Engine::Step(0.016);
    // (the service's engine hook writes the error line once more with its stack trace)
    const auto lines = log.Lines();
    // First and last line are compared because the repeated error line may stand between them.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front().text, "lua error line");
    EXPECT_EQ(lines.front().type, engine::LogType::Error);
    EXPECT_NE(lines.back().text.find(" -- lua plain line"), std::string::npos);
    EXPECT_FALSE(log.Contains("replaced"));
    env.Dispose();
}

TEST_F(LoggerTest, EngineErrorsAreRewrittenOnceWithTheirStackTrace) {
    // Creating the service installs the engine message hook; without it no error would be written
    // again.
    LoggerHelper::Instance();
    engine::Debug::Write(engine::LogType::Error, "engine broke", "at Frame()");
    engine::Debug::Write(engine::LogType::Exception, "thrown", "at Throw()");
    engine::Debug::LogWarning("just a warning");
    engine::Debug::Log("just a line");
    EXPECT_EQ(log.Count("engine broke \nat Frame()"), 1u);
    EXPECT_EQ(log.Count("thrown \nat Throw()"), 1u);
    // The plain text is also part of the re-written line, so two matches mean one of each. A third
    // would mean that the service had handled its own output again.
    EXPECT_EQ(log.Count("engine broke"), 2u) << "the original and one re-written line";
    EXPECT_EQ(log.Count("just a warning"), 1u);
    EXPECT_EQ(log.Count("just a line"), 1u);
}

// A worker logs while a main-thread script holds the Lua lock: the worker must not wait for it
// inside the log event, or the script's own next log line waits for the worker forever.
TEST_F(LoggerTest, AnEngineMessageFromAWorkerReachesTheLuaHookOnTheMainThread) {
    binding::LuaEnv env;
    RegisterShellClasses(env);
    LoggerHelper* helper = LoggerHelper::Instance();
    ASSERT_TRUE(env.DoString(
        "seen = {} native.hotfix(native.LoggerHelper, 'LogHandler', function(self, c) seen[#seen + 1] = c end)",
        "hook"));
    {
        // Plays the part of a running script. The join happens under the lock, so a worker that
        // waited for the lock inside the log event would hang the test here.
        std::lock_guard lock(env.Mutex());
        std::thread worker([] { engine::Debug::LogError("from worker"); });
        worker.join();
        engine::Debug::LogError("from main");
    }
    // Hands over the worker's message, which was kept back; the main thread's own message reached
    // the hook at once and so comes first in the result.
    helper->Update();
    std::string error;
    ASSERT_TRUE(env.DoString("result = table.concat(seen, ',')", "read", &error)) << error;
    // The Lua stack is used directly here, so the lock is taken by hand. The text is compared
    // before the pop, as its pointer is only sure to be valid while the value is on the stack.
    std::lock_guard lock(env.Mutex());
    lua_getglobal(env.L(), "result");
    EXPECT_STREQ(lua_tostring(env.L(), -1), "from main,from worker");
    lua_pop(env.L(), 1);
}

TEST_F(LoggerTest, ReportCheckTakesABatchEveryFifthCallWhileTheGateIsOpen) {
    Logger::AddError("A");
    Logger::AddError("");
    Logger::AddError("B");
    for (int i = 0; i < 4; ++i) Logger::CheckReportError();
    EXPECT_TRUE(Logger::sb.empty());
    // The fifth call takes the batch: the empty error is left out, the counter goes back to 0 and
    // the gate closes.
    Logger::CheckReportError();
    EXPECT_EQ(Logger::sb, "A | \nB | \n");
    EXPECT_FALSE(Logger::m_canTakeError);
    EXPECT_EQ(Logger::counter, 0);

    Logger::AddError("C");
    // With the gate closed, ten calls raise the counter to 10 but leave C in the queue and the old
    // batch as it was.
    for (int i = 0; i < 10; ++i) Logger::CheckReportError();
    EXPECT_EQ(Logger::sb, "A | \nB | \n") << "a closed gate only counts";
    EXPECT_EQ(Logger::counter, 10);
    // Stands for the end of the upload and opens the gate, so C is taken within the next five
    // calls, without A and B.
    Logger::OnUploadStringCompleted();
    for (int i = 0; i < 5; ++i) Logger::CheckReportError();
    EXPECT_EQ(Logger::sb, "C | \n");
}

TEST_F(LoggerTest, StackTraceAndMemoryTexts) {
    Logger::LogStackTrace("where");
    ASSERT_EQ(log.Errors().size(), 1u);
    // Only the start is fixed, as the trace after the line break depends on the build.
    EXPECT_EQ(log.Errors()[0].rfind("where\r\n", 0), 0u);
    EXPECT_TRUE(std::regex_match(Logger::useMemory(), std::regex(R"(\d+ mb)")));
}

}  // namespace
