// The HTTP helper against a real HTTP server on 127.0.0.1: what each kind sends, what the callback
// gets, the time-out in frame time, exceptions from callbacks, the JSON form and the body cap.
// The test thread plays the main thread; frames of no time are stepped while the web worker
// moves the bytes, so only frames stepped on purpose count towards a time-out.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "binding/LuaEnv.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Engine.h"
#include "engine/web/WebRequest.h"
#include "launch/SimpleHttp.h"
#include "lua/ShellRegistration.h"
#include "tests/support/FrameSteps.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/LuaEval.h"
#include "tests/support/TempDir.h"

namespace {

using testsupport::StepUntil;
using Request = std::shared_ptr<engine::WebRequest>;

// What a callback saw, copied while the request was still alive.
struct Delivery {
    // Counted rather than flagged, so that a second delivery for the same request shows up as 2.
    int calls = 0;
    // Stays false when the callback is called with null, which is how a time-out is reported.
    bool gotRequest = false;
    std::string error;
    std::string text;
    // Stays 0 when no HTTP status arrived, as with a refused connection.
    long code = 0;
};

class SimpleHttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        Configure("");
        server.server().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello world", "text/plain");
        });
        // Answers with the request target exactly as received, query included, so a test can see
        // whether the URL was altered on the way.
        server.server().Get("/target", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.target, "text/plain");
        });
        server.server().Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.body, "text/plain");
        });
        server.server().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("nope", "text/plain");
        });
        server.server().Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(2000, 'x'), "application/octet-stream");
        });
        // Requests to this path get no answer while a test waits, which the time-out cases depend
        // on.
        server.Hold("/hang");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without a
        // server.
        ASSERT_TRUE(server.Start());
    }
    void TearDown() override { engine::Engine::Reset(); }

    void Configure(const std::string& appJson) { testsupport::ConfigureApp(dir, appJson); }

    // The callback keeps a reference to `d`, so the Delivery must outlive the request; the tests
    // wait for the call before theirs goes out of scope. A null request is counted, and the text
    // fields keep their defaults.
    static SimpleHttp::Callback Record(Delivery& d) {
        return [&d](const Request& r) {
            ++d.calls;
            d.gotRequest = r != nullptr;
            if (!r) return;
            d.error = r->error();
            d.text = r->text();
            d.code = r->responseCode();
        };
    }

    // Counts the live SimpleHttp components. It drops to 0 once each request has ended, which also
    // lets tests wait without using a callback.
    static std::size_t Runners() { return engine::Object::FindObjectsOfType<SimpleHttp>(true).size(); }

    testsupport::TempDir dir;
    testsupport::LoopbackServer server;
    testsupport::LogCapture log;
};

TEST_F(SimpleHttpTest, EachKindSendsWhatItShouldAndTheRunnerGoesAfterTheAnswer) {
    // Each row gives the input and what the server must have seen. Form encoding turns a space
    // into "+" and a literal plus into "%2B", so "a b" and "1+1" arrive as "a+b" and "1%2B1".
    const struct {
        const char* name;
        HTTP_TYPE type;
        const char* path;
        SimpleHttp::FormData form;
        const char* method;
        const char* target;
        const char* body;
        const char* answer;
    } cases[] = {
        // A GET sends neither its form nor its bytes, and uses the URL as given.
        {"get",
         HTTP_TYPE::GET,
         "/target?a=1&b=%20",
         {{"form", "ignored"}},
         "GET",
         "/target?a=1&b=%20",
         "",
         "/target?a=1&b=%20"},
        // A field without a value is left out; the others keep their order.
        {"post",
         HTTP_TYPE::POST,
         "/echo",
         {{"name", "a b"}, {"gone", std::nullopt}, {"sum", "1+1"}},
         "POST",
         "/echo",
         "name=a+b&sum=1%2B1",
         "name=a+b&sum=1%2B1"},
        {"empty post", HTTP_TYPE::POST, "/echo", {}, "POST", "/echo", "", ""},
    };
    std::size_t seen = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Delivery d;
        // Every case passes these bytes, yet no expected body contains them: a POST sends its form
        // alone, and an empty form gives an empty body.
        const SimpleHttp::Bytes bytes{1, 2, 3};
        if (c.type == HTTP_TYPE::GET) {
            SimpleHttp::HttpGet(server.Url(c.path), c.form, bytes, Record(d), 5);
        } else {
            SimpleHttp::HttpPost(server.Url(c.path), c.form, bytes, Record(d), 5);
        }
        EXPECT_EQ(Runners(), 1u);
        ASSERT_TRUE(StepUntil([&] { return d.calls > 0; }));
        EXPECT_EQ(d.calls, 1);
        EXPECT_EQ(d.error, "");
        EXPECT_EQ(d.text, c.answer);
        EXPECT_EQ(Runners(), 0u);  // destroyed at once, not at the end of the frame
        const auto requests = server.Requests();
        // The server's list grows over the whole loop, so the expected size is 1, 2 and then 3,
        // and back() is the request of the current case.
        ASSERT_EQ(requests.size(), ++seen);
        EXPECT_EQ(requests.back().method, c.method);
        EXPECT_EQ(requests.back().target, c.target);
        EXPECT_EQ(requests.back().body, c.body);
        // The empty POST must carry the form content type too, though it has no fields.
        if (c.type == HTTP_TYPE::POST) {
            EXPECT_EQ(requests.back().contentType, "application/x-www-form-urlencoded");
        }
    }
}

TEST_F(SimpleHttpTest, TransferFailuresReachTheCallbackAsTheRequestsError) {
    // An HTTP error status counts as a failure, but its code and body still reach the callback.
    // The refused connection has no status, so its code is 0; its expected error start is empty,
    // which matches any text, because the wording depends on the system.
    const struct {
        std::string url;
        long code;
        const char* error;  // the error's start
        const char* text;
    } cases[] = {
        {server.Url("/missing"), 404, "HTTP/1.1 404 Not Found", "nope"},
        {"http://127.0.0.1:1/refused", 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        Delivery d;
        SimpleHttp::HttpGet(c.url, {}, {}, Record(d), 5);
        EXPECT_EQ(d.calls, 0) << "a refusal the worker sees at once still waits for a frame";
        ASSERT_TRUE(StepUntil([&] { return d.calls > 0; }));
        EXPECT_TRUE(d.gotRequest);
        // Needed beside the prefix check, which an empty error would pass in the second case.
        EXPECT_FALSE(d.error.empty());
        EXPECT_EQ(d.error.rfind(c.error, 0), 0u) << d.error;
        EXPECT_EQ(d.code, c.code);
        EXPECT_EQ(d.text, c.text);
        EXPECT_EQ(Runners(), 0u);
    }
}

// The limit is counted in frame time: 2 s takes eight frames of 0.25 s and 0.75 s takes three. A
// limit of zero or less ends at the first frame. These values are exact in binary, so the sums do
// not drift past a boundary.
TEST_F(SimpleHttpTest, NoAnswerTimesOutOnceAfterItsFrameTime) {
    const struct {
        float timeOut;
        int frames;  // of 0.25 s, up to and including the one that times out
    } cases[] = {{2, 8}, {0.75f, 3}, {0, 1}, {-1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timeOut);
        Delivery d;
        SimpleHttp::HttpGet(server.Url("/hang"), {}, {}, Record(d), c.timeOut);
        // Runs one frame fewer than the limit needs. For 2 s that is seven frames, or 1.75 s,
        // after which the request must still be waiting.
        for (int frame = 1; frame < c.frames; ++frame) engine::Engine::Step(0.25);
        EXPECT_EQ(d.calls, 0);
        EXPECT_EQ(Runners(), 1u);
        engine::Engine::Step(0.25);
        EXPECT_EQ(d.calls, 1);
        EXPECT_FALSE(d.gotRequest);
        EXPECT_EQ(Runners(), 0u);
        // Further frames must not call the callback a second time.
        for (int frame = 0; frame < 3; ++frame) engine::Engine::Step(0.25);
        EXPECT_EQ(d.calls, 1);
    }
    // A time-out by itself is not logged as an error; only an exception from the callback is.
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(SimpleHttpTest, AThrowingCallbackIsLoggedAndLaterRequestsStillRun) {
    SimpleHttp::HttpGet(
        server.Url("/hello"), {}, {}, [](const Request&) { throw std::runtime_error("boom"); }, 5);
    // The callback throws and so records nothing, which leaves the runner's disappearance as the
    // sign that the request has ended. It also shows that the exception did not keep the runner
    // alive.
    ASSERT_TRUE(StepUntil([] { return Runners() == 0; }));
    const std::string lead = "http complete callback got exception boom\n";
    const auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind(lead, 0), 0u) << errors[0];
    EXPECT_EQ(log.Count(" -- " + lead), 1u);  // and once more as an ordinary line

    log.Clear();
    SimpleHttp::HttpGet(
        server.Url("/hang"), {}, {}, [](const Request&) { throw std::runtime_error("late"); }, 0.25f);
    // One frame of 0.25 s uses up the whole limit, so the callback throws during this step.
    engine::Engine::Step(0.25);
    EXPECT_EQ(Runners(), 0u);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0].rfind("http timeout callback got exception late\n", 0), 0u);
    // An exception on the time-out path is logged as an error only, without the second ordinary
    // line that the completion path writes.
    EXPECT_EQ(log.Count(" -- http timeout"), 0u);

    Delivery d;
    SimpleHttp::HttpGet(server.Url("/hello"), {}, {}, Record(d), 5);
    ASSERT_TRUE(StepUntil([&] { return d.calls > 0; }));
    EXPECT_EQ(d.text, "hello world");
}

TEST_F(SimpleHttpTest, WithoutACallbackTheRequestStillRunsToItsEnd) {
    // A null callback must not be called, and the request still has to be sent and its runner
    // removed.
    SimpleHttp::HttpPost(server.Url("/echo"), {{"a", "1"}}, {}, nullptr, 5);
    ASSERT_TRUE(StepUntil([] { return Runners() == 0; }));
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].body, "a=1");
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(SimpleHttpTest, ARunnerServesOneRequestOnly) {
    Delivery first, second;
    SimpleHttp* runner = SimpleHttp::newInstance();
    // Starting with no request does not use the runner up: the real start below still succeeds.
    runner->StartHttp(nullptr);
    auto info = std::make_shared<HttpInfo>();
    info->url = server.Url("/hello");
    info->callbackDel = Record(first);
    runner->StartHttp(info);
    // A copy of the same request with a different callback, so any call that reaches `second` can
    // only come from the refused start.
    auto again = std::make_shared<HttpInfo>(*info);
    again->callbackDel = Record(second);
    runner->StartHttp(again);
    // A count of one shows that the warning came from the repeated start alone, not from the null
    // start or the first real one.
    EXPECT_EQ(log.Count("already serves a request"), 1u);
    ASSERT_TRUE(StepUntil([&] { return first.calls > 0; }));
    EXPECT_EQ(second.calls, 0);
    EXPECT_EQ(server.Requests().size(), 1u);
}

// Values become text by their kind: booleans turn into "True" and "False", 5.0 into "5", 1e3 into
// "1000" and -0.0 into "0", while nested objects and arrays stay as compact JSON. The number
// 18446744073709551615 is the largest unsigned 64-bit integer and would lose digits if it passed
// through a double.
TEST_F(SimpleHttpTest, JsonFormsTurnMembersIntoFieldsInOrder) {
    std::string error;
    const auto form = SimpleHttp::JsonToForm(
        R"({"s":"x y","i":42,"neg":-7,"big":18446744073709551615,"t":true,"f":false,"d":1.5,"w":5.0,"e":1e3,"nz":-0.0,"o":{"a":1},"arr":[1,"b"]})",
        error);
    ASSERT_TRUE(form) << error;
    const SimpleHttp::FormData expected{
        {"s", "x y"},  {"i", "42"},    {"neg", "-7"},       {"big", "18446744073709551615"},
        {"t", "True"}, {"f", "False"}, {"d", "1.5"},        {"w", "5"},
        {"e", "1000"}, {"nz", "0"},    {"o", R"({"a":1})"}, {"arr", R"([1,"b"])"}};
    EXPECT_EQ(*form, expected);

    Delivery d;
    // An empty return value means that the request was sent; otherwise the string holds the
    // reason. The field "b" stands before "a" to show that the fields are not sorted by name.
    EXPECT_EQ(SimpleHttp::HttpPostForJson(server.Url("/echo"), R"({"b":true,"a":"1"})", {}, Record(d), 5), "");
    ASSERT_TRUE(StepUntil([&] { return d.calls > 0; }));
    EXPECT_EQ(d.text, "b=True&a=1");
}

TEST_F(SimpleHttpTest, JsonThatIsNotAnObjectOfValuesSendsNothing) {
    // Broken JSON gives the same reason as valid JSON of the wrong kind. In the last row a single
    // null refuses the whole form, although "a" is usable; this differs from HttpPost, which
    // leaves out a field without a value.
    const struct {
        const char* json;
        const char* reason;
    } cases[] = {
        {"", "empty"},
        {"[1,2]", "not a JSON object"},
        {"\"text\"", "not a JSON object"},
        {"{\"a\":", "not a JSON object"},
        {R"({"a":"1","b":null})", "\"b\" is null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        Delivery d;
        const std::string why = SimpleHttp::HttpPostForJson(server.Url("/echo"), c.json, {}, Record(d), 5);
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        // The reason is logged as well as returned, so a caller that ignores the result still
        // leaves a trace.
        EXPECT_TRUE(log.Contains(why));
        EXPECT_EQ(Runners(), 0u);
    }
    // Gives a request that was started by mistake a frame to run before the server's list is
    // checked.
    engine::Engine::Step(0.25);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(SimpleHttpTest, AnAnswerOverTheAppJsonCapFailsTheRequest) {
    // Replaces the empty configuration from SetUp. The cap of 1000 bytes is half of the 2000 that
    // /big sends.
    Configure(R"({"http": {"maxResponseBytes": 1000}})");
    Delivery d;
    SimpleHttp::HttpGet(server.Url("/big"), {}, {}, Record(d), 5);
    ASSERT_TRUE(StepUntil([&] { return d.calls > 0; }));
    EXPECT_EQ(d.error, "Response body larger than 1000 bytes");
    // Nothing of the oversized body is passed on, not even the part that fitted under the cap.
    EXPECT_EQ(d.text, "");
}

// The script-facing surface: callbacks get the request object (or nil on a time-out), a form that
// is not JSON is a Lua error, and a request described by a script's own HttpInfo runs too.
TEST_F(SimpleHttpTest, LuaScriptsSendAndReadTheirAnswers) {
    binding::LuaEnv env;
    RegisterShellClasses(env);
    std::string error;
    // The raw strings are joined with the server's URLs, which are known only at run time. `got`
    // is global so that later evaluations can read it. The /hang callback stores tostring(r):
    // assigning a plain nil would leave the entry absent, and the wait below could not see that
    // the call had happened.
    ASSERT_TRUE(env.DoString(R"(
        local Http = native.SimpleHttp
        got = {}
        Http.HttpGet(")" + server.Url("/hello") +
                                 R"(", {ignored = "1"}, nil, function(r)
            got.hello = r.error .. "|" .. r.text .. "|" .. #r.bytes .. "|" .. r.responseCode
        end, 5)
        Http.HttpGet(")" + server.Url("/missing") +
                                 R"(", nil, nil, function(r) got.missing = r.error end, 5)
        Http.HttpGet(")" + server.Url("/hang") +
                                 R"(", nil, nil, function(r) got.hang = tostring(r) end, 0)
        local info = native.HttpInfo()
        info.url = ")" + server.Url("/echo") +
                                 R"("
        info.type = native.HTTP_TYPE.POST
        info.formData = {k = "v w"}
        info.callbackDel = function(r) got.info = r.text end
        Http.newInstance:StartHttp(info)
        local ok, why = pcall(Http.HttpPostForJson, ")" +
                                 server.Url("/echo") + R"(", "[1]", nil, nil, 5)
        got.json = tostring(ok) .. "|" .. tostring(why)
    )",
                             "http", &error))
        << error;
    // The expression becomes true once the four entries are set. The limit of 0 ends the /hang
    // request at its first frame, while the frames stepped here add no time towards the five
    // seconds of the others.
    const bool answered = StepUntil([&] {
        return testsupport::EvalLua(&env, "got.hello and got.missing and got.info and got.hang and true") == "true";
    });
    // On a failure this prints what did arrive, with "-" in place of each answer still missing.
    EXPECT_TRUE(answered) << testsupport::EvalLua(
        &env, "(got.hello or '-')..(got.missing or '-')..(got.info or '-')..(got.hang or '-')");
    // The leading bar follows an empty error. After the text come its 11 bytes and the status 200.
    EXPECT_EQ(testsupport::EvalLua(&env, "got.hello"), "|hello world|11|200");
    EXPECT_EQ(testsupport::EvalLua(&env, "got.missing"), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(testsupport::EvalLua(&env, "got.hang"), "nil");
    EXPECT_EQ(testsupport::EvalLua(&env, "got.info"), "k=v+w");
    const std::string json = testsupport::EvalLua(&env, "got.json");
    // pcall returned false, so the refused JSON surfaces in Lua as a raised error, where the C++
    // call returns the reason as a string.
    EXPECT_EQ(json.rfind("false|", 0), 0u) << json;
    EXPECT_NE(json.find("not a JSON object"), std::string::npos) << json;
    // Disposed while the engine is still running; TearDown resets the engine only after the test
    // body ends.
    env.Dispose();
}

}  // namespace
