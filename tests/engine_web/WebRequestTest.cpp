// Web requests against a real HTTP server on 127.0.0.1 and real files. The test thread plays the
// main thread: it only polls the request, with a bounded wait.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/web/WebRequest.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

using namespace std::chrono_literals;

// Checks the condition before the clock, so it is tried at least once even with a zero limit. A
// false return means a check failed and the limit had then passed. The steady clock keeps the
// limit independent of changes to the system time.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Callers assert on the result: a request that never finishes fails the test after ten seconds
// instead of hanging the run.
bool WaitDone(const std::shared_ptr<WebRequest>& r) {
    return WaitUntil([&] { return r->isDone(); });
}

// The zeroed address asks for port 0, so the kernel picks a free port. The socket is bound but
// never listens, and it is closed before the number is returned.
int ClosedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    // The order matters: getsockname overwrites addr with the port that bind was given, and the
    // return line reads it from there. A failing step short-circuits the ones after it.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ADD_FAILURE() << "no free port";
    }
    ::close(fd);
    return ntohs(addr.sin_port);
}

// A gate the slow endpoint waits on, so a test can hold a transfer half-way.
class Gate {
public:
    // Nothing closes the gate again, so a handler that arrives after this passes straight through.
    // notify_all is needed because two slow transfers can be waiting at once.
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        cv_.notify_all();
    }
    // Returns at once if the gate is already open, and false if it stays shut for ten seconds, so
    // a server thread is not held forever by a test that never opens it.
    bool WaitOpen() {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, 10s, [&] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
};

class WebRequestTest : public ::testing::Test {
protected:
    // Served as two halves of 2000 bytes, which makes the half-way progress exactly 0.5.
    static constexpr std::size_t SLOW_SIZE = 4000;
    // Lies above the 4096 cap used in the tests and is a multiple of the 1000-byte chunks of
    // /chunked, so that endpoint sends exactly five of them.
    static constexpr std::size_t CAPPED_SIZE = 5000;

    void SetUp() override {
        // Keep-alive connections would hold the server's stop for seconds.
        server_.routes().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello world", "text/plain");
        });
        server_.routes().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("nope", "text/plain");
        });
        server_.routes().Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("", "text/plain");
        });
        server_.routes().Get("/moved",
                             [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
        // Returns the content type and the body joined by a bar, so one string comparison checks
        // both.
        server_.routes().Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
        });
        server_.routes().Get("/truncated", [](const httplib::Request&, httplib::Response& res) {
            // Announces 100 bytes but delivers 10. The status line is sent as usual, so the client
            // can notice the failure only by comparing the received length with the announced one.
            res.set_content_provider(100, "application/octet-stream",
                                     [](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset > 0) return false;
                                         sink.write("0123456789", 10);
                                         return false;  // the server drops the connection with 90 bytes owed
                                     });
        });
        server_.routes().Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(SLOW_SIZE, "application/octet-stream",
                                     [this](size_t offset, size_t, httplib::DataSink& sink) {
                                         // The first call (offset 0) sends its half without
                                         // waiting. The second (offset 2000) blocks here until the
                                         // gate opens, and returning false on a timeout breaks off
                                         // the response.
                                         if (offset == SLOW_SIZE / 2 && !gate_.WaitOpen()) return false;
                                         // The halves differ in their letter so that a test can
                                         // check the seam: bytes 1999 and 2000 must read "ab".
                                         std::string half(SLOW_SIZE / 2, offset == 0 ? 'a' : 'b');
                                         sink.write(half.data(), half.size());
                                         return true;
                                     });
        });
        server_.routes().Get("/silent", [this](const httplib::Request&, httplib::Response& res) {
            // Blocks before the handler returns, so the client gets no status line or headers
            // meanwhile. The result is ignored: after a timeout the late answer is still sent.
            gate_.WaitOpen();
            res.set_content("late", "text/plain");
        });
        server_.routes().Get("/sized", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(CAPPED_SIZE, 's'), "application/octet-stream");
        });
        // No announced length: only the bytes received can tell the body is too large.
        server_.routes().Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
                // The offset counts the bytes already sent: calls at 0 to 4000 write a chunk, and
                // the call at 5000 ends the body.
                if (offset >= CAPPED_SIZE) {
                    sink.done();
                    return true;
                }
                std::string chunk(1000, 'c');
                sink.write(chunk.data(), chunk.size());
                return true;
            });
        });
        // The routes are in place before the server accepts requests. A fatal failure here skips
        // the test body, but TearDown still runs.
        ASSERT_TRUE(server_.Start());
    }

    void TearDown() override {
        // Must come before Stop: a handler still waiting at the gate would otherwise stay blocked
        // for up to ten seconds while the server shuts down.
        gate_.Open();
        server_.Stop();
    }

    std::string Url(const std::string& path) const { return server_.Url(path); }

    testsupport::LoopbackHttpServer server_;
    Gate gate_;
};

TEST_F(WebRequestTest, GetAnswersAndStatuses) {
    // The redirect row expects the final status and body, not those of the redirect. The 404 row
    // shows that an HTTP error still keeps its response body.
    const struct {
        const char* path;
        long code;
        const char* body;
        const char* error;  // empty: success
    } cases[] = {
        {"/hello", 200, "hello world", ""},
        {"/moved", 200, "hello world", ""},
        {"/missing", 404, "nope", "HTTP/1.1 404 Not Found"},
        {"/broken", 500, "", "HTTP/1.1 500 Internal Server Error"},
    };
    for (const auto& c : cases) {
        auto r = WebRequest::Get(Url(c.path));
        // Creating the request does not complete it; it has to be sent first.
        EXPECT_FALSE(r->isDone());
        r->SendWebRequest();
        ASSERT_TRUE(WaitDone(r)) << c.path;
        EXPECT_EQ(r->responseCode(), c.code) << c.path;
        EXPECT_EQ(r->text(), c.body) << c.path;
        EXPECT_EQ(r->error(), c.error) << c.path;
        // Progress must reach 1 for failed statuses too, and for the empty body of /broken, where
        // there are no bytes to divide by.
        EXPECT_FLOAT_EQ(r->downloadProgress(), 1.0f) << c.path;
    }
}

TEST_F(WebRequestTest, ATransferSilentPastTheLowSpeedLimitFails) {
    // The silent endpoint answers nothing until the gate opens.
    auto r = WebRequest::Get(Url("/silent"));
    // Has to trip well before the gate's own ten-second timeout, after which the endpoint would
    // answer normally and the request would succeed.
    r->SetLowSpeedLimit(1);
    r->SendWebRequest();
    ASSERT_TRUE(WaitDone(r));
    EXPECT_NE(r->error().find("too slow"), std::string::npos) << r->error();
}

TEST_F(WebRequestTest, FormPostSendsAnEncodedBody) {
    // The values cover the characters that would break the format: a space becomes +, while a
    // literal +, = and & become %2B, %3D and %26. The two UTF-8 bytes of the last value are
    // escaped one by one.
    auto r = WebRequest::Post(Url("/echo"), {{"name", "a b"}, {"sum", "1+1=2&x"}, {"utf", "\xC3\xA9"}});
    r->SendWebRequest();
    ASSERT_TRUE(WaitDone(r));
    EXPECT_EQ(r->error(), "");
    EXPECT_EQ(r->text(), "application/x-www-form-urlencoded|name=a+b&sum=1%2B1%3D2%26x&utf=%C3%A9");
    // An empty form is still sent as a form: the content type is there and nothing follows the
    // bar.
    auto empty = WebRequest::Post(Url("/echo"), WebRequest::Form{});
    empty->SendWebRequest();
    ASSERT_TRUE(WaitDone(empty));
    EXPECT_EQ(empty->text(), "application/x-www-form-urlencoded|");
}

TEST_F(WebRequestTest, TransportFailuresAreErrors) {
    // A port that was bound and closed again refuses connections.
    const int closedPort = ClosedPort();
    const std::string urls[] = {
        "http://127.0.0.1:" + std::to_string(closedPort) + "/x", Url("/truncated"),
        "ftp://127.0.0.1/x",  // only http and https are fetched
    };
    for (const auto& url : urls) {
        auto r = WebRequest::Get(url);
        r->SendWebRequest();
        ASSERT_TRUE(WaitDone(r)) << url;
        EXPECT_NE(r->error(), "") << url;
    }
}

TEST_F(WebRequestTest, ProgressFollowsTheBodyAndDisposeAbandonsARunningTransfer) {
    auto r = WebRequest::Get(Url("/slow"));
    EXPECT_FLOAT_EQ(r->downloadProgress(), 0.0f);
    r->SendWebRequest();
    // With the gate shut no byte past 2000 can arrive, so the checks below see a stable state:
    // 2000 of 4000 bytes, not done.
    ASSERT_TRUE(WaitUntil([&] { return r->downloadedBytes() >= SLOW_SIZE / 2; }));
    EXPECT_FALSE(r->isDone());
    EXPECT_FLOAT_EQ(r->downloadProgress(), 0.5f);
    EXPECT_TRUE(r->bytes().empty()) << "the body is handed over when done";

    // Runs beside the first transfer, which must be unaffected by the disposal. Waiting for a
    // first byte ensures that the transfer is really under way when it is disposed.
    auto abandoned = WebRequest::Get(Url("/slow"));
    abandoned->SendWebRequest();
    ASSERT_TRUE(WaitUntil([&] { return abandoned->downloadedBytes() > 0; }));
    abandoned->Dispose();
    // Checked without waiting: Dispose itself has to leave the request done and with its error
    // set.
    EXPECT_TRUE(abandoned->isDone());
    EXPECT_EQ(abandoned->error(), "Request aborted");
    abandoned.reset();

    gate_.Open();
    ASSERT_TRUE(WaitDone(r));
    EXPECT_EQ(r->error(), "");
    EXPECT_EQ(r->bytes().size(), SLOW_SIZE);
    EXPECT_EQ(r->text().substr(SLOW_SIZE / 2 - 1, 2), "ab");
    EXPECT_FLOAT_EQ(r->downloadProgress(), 1.0f);

    // The worker goes on serving.
    auto after = WebRequest::Get(Url("/hello"));
    after->SendWebRequest();
    ASSERT_TRUE(WaitDone(after));
    EXPECT_EQ(after->text(), "hello world");
}

TEST_F(WebRequestTest, DroppingRequestsMidFlightIsSafe) {
    // Each request loses its last reference in the test at the end of its turn, finished or not.
    // Odd turns use /slow, which cannot complete with the gate shut, and every third turn also
    // aborts: 0 aborts a /hello, 3 a /slow, and 1 just drops a /slow.
    for (int i = 0; i < 20; ++i) {
        auto r = WebRequest::Get(Url(i % 2 ? "/slow" : "/hello"));
        r->SendWebRequest();
        if (i % 3 == 0) r->Abort();
    }
    // Sixteen requests at once must still succeed after that, so the dropped ones may not use up
    // whatever the worker needs to serve others.
    std::vector<std::shared_ptr<WebRequest>> many;
    for (int i = 0; i < 16; ++i) {
        many.push_back(WebRequest::Get(Url("/hello")));
        many.back()->SendWebRequest();
    }
    for (auto& r : many) {
        ASSERT_TRUE(WaitDone(r));
        EXPECT_EQ(r->text(), "hello world");
    }
}

TEST_F(WebRequestTest, ABodyOverTheCapFailsWithoutItsBytes) {
    // The process id keeps test processes running side by side from sharing the file.
    auto file = std::filesystem::temp_directory_path() / ("gs_web_cap_" + std::to_string(::getpid()));
    // The temporary stream is closed at the end of this statement, so the content is on file
    // before a request reads it.
    std::ofstream(file, std::ios::binary) << std::string(CAPPED_SIZE, 'f');
    const struct {
        std::string url;
        std::uint64_t cap;
        std::size_t size;  // 0: fails
    } cases[] = {
        {Url("/sized"), 4096, 0},
        {Url("/chunked"), 4096, 0},
        {file.string(), 4096, 0},
        {Url("/sized"), CAPPED_SIZE, CAPPED_SIZE},  // exactly the cap is allowed
        {Url("/chunked"), 0, CAPPED_SIZE},          // no cap
        {file.string(), CAPPED_SIZE, CAPPED_SIZE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url + " cap " + std::to_string(c.cap));
        auto r = WebRequest::Get(c.url);
        r->SetMaxResponseBytes(c.cap);
        r->SendWebRequest();
        ASSERT_TRUE(WaitDone(r));
        EXPECT_EQ(r->bytes().size(), c.size);
        // The fixed number in the message holds because the failing rows all use a cap of 4096.
        EXPECT_EQ(r->error(), c.size ? "" : "Response body larger than 4096 bytes");
    }
    std::filesystem::remove(file);
}

TEST_F(WebRequestTest, ABodyFileTakesTheBodyWithItsHashAndAFailureLeavesNoFile) {
    testsupport::TempDir dir;
    const auto local = dir / "local.bytes";
    std::ofstream(local, std::ios::binary) << std::string(CAPPED_SIZE, 'f');
    const struct {
        std::string url;
        std::uint64_t cap;
        std::string body;  // empty: fails, no file
    } cases[] = {
        {Url("/sized"), 0, std::string(CAPPED_SIZE, 's')},
        {Url("/chunked"), 0, std::string(CAPPED_SIZE, 'c')},
        {local.string(), 0, std::string(CAPPED_SIZE, 'f')},
        {Url("/moved"), 0, "hello world"},  // the redirect's own body is not kept
        {Url("/sized"), 4096, ""},
        {Url("/chunked"), 4096, ""},
        {Url("/missing"), 0, ""},
        {Url("/truncated"), 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url + " cap " + std::to_string(c.cap));
        // The test does not create the two folders, so the request has to. The path is the same
        // for each row: the first failing row finds the "hello world" file of the row before it,
        // which must be gone afterwards.
        const auto target = dir / "staged" / "sub" / "body.bin";
        auto r = WebRequest::Get(c.url);
        r->SetMaxResponseBytes(c.cap);
        r->SetBodyFile(target.string());
        r->SendWebRequest();
        ASSERT_TRUE(WaitDone(r));
        // Holds for successes as well: with a body file set, the bytes go to the file and not to
        // memory.
        EXPECT_TRUE(r->bytes().empty());
        if (c.body.empty()) {
            EXPECT_NE(r->error(), "");
            EXPECT_FALSE(std::filesystem::exists(target));
            continue;
        }
        EXPECT_EQ(r->error(), "");
        std::ifstream in(target, std::ios::binary);
        const std::string stored{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(stored, c.body);
        EXPECT_EQ(r->bodySize(), c.body.size());
        // The expected hash is computed from the table's body, not from the stored file, so a
        // wrong write and a wrong hash cannot hide each other.
        EXPECT_EQ(r->bodyHash(),
                  Hash128::Compute({reinterpret_cast<const std::uint8_t*>(c.body.data()), c.body.size()}));
    }
    // A file that cannot be made is a failed request, not a lost body.
    std::ofstream(dir / "plain") << "x";
    auto r = WebRequest::Get(Url("/hello"));
    // The parent of the target is a regular file, so neither the folder nor the body file can be
    // created.
    r->SetBodyFile((dir / "plain" / "body.bin").string());
    r->SendWebRequest();
    ASSERT_TRUE(WaitDone(r));
    EXPECT_NE(r->error().find("Cannot write"), std::string::npos) << r->error();
}

TEST_F(WebRequestTest, ATransferBelowItsFloorRateFails) {
    // /slow sends half its body, then waits for the gate: below 4000 bytes/s after two seconds.
    auto slow = WebRequest::Get(Url("/slow"));
    slow->SetFloorRate(4000, 1, SLOW_SIZE);
    slow->SendWebRequest();
    ASSERT_TRUE(WaitDone(slow));
    // The configured rate appears in the message, which tells this failure apart from the low
    // speed limit's "too slow".
    EXPECT_NE(slow->error().find("Transfer slower than 4000 bytes/s"), std::string::npos) << slow->error();
    // A transfer that keeps up finishes.
    auto quick = WebRequest::Get(Url("/sized"));
    quick->SetFloorRate(1000, 1, CAPPED_SIZE);
    quick->SendWebRequest();
    ASSERT_TRUE(WaitDone(quick));
    EXPECT_EQ(quick->error(), "");
    EXPECT_EQ(quick->bytes().size(), CAPPED_SIZE);
}

TEST(WebRequestFiles, PathsAndFileUrlsAreRead) {
    auto dir = std::filesystem::temp_directory_path() / ("gs_web_" + std::to_string(::getpid()));
    // The space in the folder name ends up unescaped in the file URL below, so both forms have to
    // accept it as it is.
    std::filesystem::create_directories(dir / "sub dir");
    auto path = dir / "sub dir" / "data.bytes";
    std::string content(700 * 1024, 'z');  // several read chunks
    // The distinct tail gives 716803 bytes, so a lost or repeated last chunk shows up in the
    // comparison.
    content += "end";
    std::ofstream(path, std::ios::binary) << content;

    for (const std::string& url : {path.string(), "file://" + path.string()}) {
        auto r = WebRequest::Get(url);
        r->SendWebRequest();
        ASSERT_TRUE(WaitDone(r)) << url;
        EXPECT_EQ(r->error(), "") << url;
        EXPECT_EQ(r->text(), content) << url;
    }
    // The last entry is the folder itself: it exists, but reading it must fail like a missing
    // file.
    for (const std::string& url : {(dir / "missing").string(), "file://" + (dir / "missing").string(), dir.string()}) {
        auto r = WebRequest::Get(url);
        r->SendWebRequest();
        ASSERT_TRUE(WaitDone(r)) << url;
        EXPECT_NE(r->error(), "") << url;
        EXPECT_TRUE(r->bytes().empty()) << url;
    }
    std::filesystem::remove_all(dir);
}

TEST(WebRequestForm, Encoding) {
    EXPECT_EQ(WebRequest::EncodeForm({}), "");
    // An empty key or value keeps its equals sign, and the pairs stay in the order given.
    EXPECT_EQ(WebRequest::EncodeForm({{"a", ""}, {"", "b"}}), "a=&=b");
    // The marks ~ - . _ pass through unchanged, while / ? # are escaped with upper-case hex
    // digits.
    EXPECT_EQ(WebRequest::EncodeForm({{"k~-._", "/?#"}}), "k~-._=%2F%3F%23");
}

}  // namespace
}  // namespace engine
