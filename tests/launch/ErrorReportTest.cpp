// Error reports over a real HTTP server on 127.0.0.1 standing for the log endpoint of app.json:
// what SendToHttpSvr writes and posts, its time-out, and the report check's batch and gate.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "engine/runtime/Engine.h"
#include "launch/Logger.h"
#include "launch/LoggerHelper.h"
#include "launch/SimpleHttp.h"
#include "tests/support/FrameSteps.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDir.h"

namespace {

using testsupport::StepUntil;

// Runs error reports against a loopback server that answers at /report and leaves /held open.
// Logger keeps its queue, gate, counter and batch text in statics, so each test resets them before
// it starts. Tests watch a report's progress through the number of live SimpleHttp objects.
class ErrorReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.server().Post(
            "/report", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
        server.Hold("/held");
        ASSERT_TRUE(server.Start());
        Logger::m_errorList.clear();
        Logger::m_canTakeError = true;
        Logger::counter = 0;
        Logger::sb.clear();
        // Comes after Start, so the configuration gets the port of the running server.
        UseEndpoint(server.port(), "/report");
    }
    void TearDown() override { engine::Engine::Reset(); }

    void UseEndpoint(int port, const std::string& path) {
        testsupport::ConfigureApp(dir, R"({"log": {"host": "127.0.0.1", "port": )" + std::to_string(port) +
                                           R"(, "path": ")" + path + R"("}})");
    }

    // A post in flight shows up as one SimpleHttp object, so zero means the post has ended,
    // whether answered, refused or timed out.
    static std::size_t Runners() { return engine::Object::FindObjectsOfType<SimpleHttp>(true).size(); }

    testsupport::TempDir dir;
    testsupport::LoopbackServer server;
    testsupport::LogCapture log;
};

TEST_F(ErrorReportTest, SendToHttpSvrWritesTheFieldsThenPostsThemAsAForm) {
    Logger::SendToHttpSvr({{"uid", "42"}, {"error", "a b | \n"}});
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 4u);
    const char* expected[] = {" -- uid", " -- 42", " -- error", " -- a b | \n"};
    for (std::size_t i = 0; i < 4; ++i) {
        const std::string& text = lines[i].text;
        // Only the end of the line is compared, since an ordinary log line starts with the current
        // date and time.
        EXPECT_EQ(text.substr(text.size() - std::string(expected[i]).size()), expected[i]);
    }
    ASSERT_TRUE(StepUntil([] { return Runners() == 0; }));
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/report");
    // Form encoding turns a space into +, the bar into %7C and the line break into %0A.
    EXPECT_EQ(requests[0].body, "uid=42&error=a+b+%7C+%0A");
}

TEST_F(ErrorReportTest, AnUnansweredReportIsDroppedAfterTenSecondsOfFrames) {
    UseEndpoint(server.port(), "/held");
    Logger::SendToHttpSvr({{"k", "v"}});
    // 39 steps of 0.25 s make 9.75 s, just under the limit; the next step reaches exactly 10 s and
    // must drop the report without an error line.
    for (int frame = 1; frame < 40; ++frame) engine::Engine::Step(0.25);
    EXPECT_EQ(Runners(), 1u);
    engine::Engine::Step(0.25);
    EXPECT_EQ(Runners(), 0u);
    EXPECT_TRUE(log.Errors().empty());
}

// The gate opens again when the post ends, whether the endpoint answered or not; otherwise the
// first report of a run would be its last.
TEST_F(ErrorReportTest, TheReportCheckPostsTheBatchAndReopensTheGateWhenThePostEnds) {
    for (bool reachable : {true, false}) {
        SCOPED_TRACE(reachable ? "answered" : "refused");
        if (!reachable) UseEndpoint(1, "/report");
        Logger::m_canTakeError = true;
        LoggerHelper* helper = LoggerHelper::Instance();
        // The server keeps its requests over both rounds, so the second round compares with this
        // count.
        const std::size_t before = server.Requests().size();
        Logger::AddError("A");
        Logger::AddError("B");
        // Four calls only raise the counter; the fifth takes the batch, closes the gate and starts
        // the post.
        for (int i = 0; i < 4; ++i) helper->CheckReport();
        EXPECT_EQ(Runners(), 0u);
        helper->CheckReport();
        EXPECT_FALSE(Logger::m_canTakeError);
        EXPECT_EQ(Runners(), 1u);
        ASSERT_TRUE(StepUntil([] { return Logger::m_canTakeError; }));
        EXPECT_EQ(Runners(), 0u);
        const auto requests = server.Requests();
        ASSERT_EQ(requests.size(), before + (reachable ? 1 : 0));
        if (reachable) {
            const std::string& body = requests.back().body;
            EXPECT_EQ(body.rfind("clientVerstion=clientVerstion&loginUid=loginUid&", 0), 0u) << body;
            // Each queued error is followed by " | " and a line break, so A and B arrive as one
            // field.
            EXPECT_NE(body.find("&error=A+%7C+%0AB+%7C+%0A"), std::string::npos) << body;
        }
    }
}

}  // namespace
