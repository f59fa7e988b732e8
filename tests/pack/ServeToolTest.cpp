// `gameshell serve` on 127.0.0.1: files, the folder boundary and each injected fault, seen
// through the engine's web requests.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/web/WebRequest.h"
#include "tools/serve/ServeTool.h"

namespace fs = std::filesystem;

namespace tools {
namespace {

using namespace std::chrono_literals;

// Runs a server over a temporary folder and checks status codes, bodies and connection handling
// from the client side. The fixture builds the folder before each test, and Start puts a server on
// it and yields the base URL. Ordinary checks go through Fetch, which polls an engine request
// until it finishes, while Exchange and Connect use raw sockets where exact header bytes or slow
// sending matter. Start has to run before server_->port() is read, and the server goes before its
// folder does.
std::shared_ptr<engine::WebRequest> Fetch(const std::string& url, double timeout = 0) {
    auto r = engine::WebRequest::Get(url);
    if (timeout > 0) r->SetTimeout(timeout);
    r->SendWebRequest();
    // Caps the polling at 10 seconds, so a request that never finishes is handed back as it stands
    // instead of hanging the test.
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!r->isDone() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
    return r;
}

// A plain socket to the server: what a hostile or careless client can send.
int Connect(int port) {
    // The caller owns the returned descriptor and must close it; a failed connect closes it here
    // and gives -1.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    timeval tv{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return fd;
}

// Sends `request` and reads the answer until the server closes the connection.
std::string Exchange(int port, const std::string& request) {
    const int fd = Connect(port);
    if (fd < 0) return {};
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    // The loop ends on 0 (closed) as well as on -1 (error or receive time-out), so a partly
    // received answer is returned too.
    std::string answer;
    char buf[65536];
    ssize_t n;
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) answer.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    return answer;
}

class ServeToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes apart. Tests in one process reuse the name, so
        // TearDown has to remove the folder, or create_symlink would throw on the existing link.
        dir_ = fs::temp_directory_path() / ("gs_serve_" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "root" / "ui");
        std::ofstream(dir_ / "root" / "ui" / "main.assetbundle", std::ios::binary) << std::string(1000, 'b');
        std::ofstream(dir_ / "root" / "res_version.bytes", std::ios::binary) << "1.0.1";
        std::ofstream(dir_ / "secret.txt", std::ios::binary) << "outside";
        fs::create_symlink(dir_ / "secret.txt", dir_ / "root" / "link.txt");
    }
    void TearDown() override {
        server_.reset();
        fs::remove_all(dir_);
    }

    // Root, port and keepAlive are overwritten whatever the caller set. Port 0 asks the system for
    // a free port, so the URL is built only after the server has started. A second call in one
    // test replaces the earlier server.
    std::string Start(ServeOptions o) {
        o.root = (dir_ / "root").string();
        o.port = 0;
        o.keepAlive = false;
        server_ = std::make_unique<ServeTool>(o);
        std::string error;
        EXPECT_TRUE(server_->Start(error)) << error;
        return "http://127.0.0.1:" + std::to_string(server_->port());
    }

    fs::path dir_;
    std::unique_ptr<ServeTool> server_;
};

TEST_F(ServeToolTest, ServesFilesInsideTheFolderOnly) {
    const std::string base = Start({});
    // The ways out are tried plain, below a real folder, percent-encoded (%2e is a dot) and
    // through a symlink that lies inside the root.
    const struct {
        const char* path;
        long code;
    } cases[] = {
        {"/res_version.bytes", 200}, {"/ui/main.assetbundle", 200}, {"/missing", 404},           {"/ui", 404},
        {"/../secret.txt", 404},     {"/ui/../../secret.txt", 404}, {"/%2e%2e/secret.txt", 404}, {"/link.txt", 404},
    };
    for (const auto& c : cases) {
        auto r = Fetch(base + c.path);
        EXPECT_EQ(r->responseCode(), c.code) << c.path;
        EXPECT_EQ(r->text().find("outside"), std::string::npos) << c.path;
    }
    EXPECT_EQ(Fetch(base + "/res_version.bytes")->text(), "1.0.1");
}

TEST_F(ServeToolTest, InjectsFailuresTruncationAndDelay) {
    ServeOptions o;
    o.failEvery = 2;
    o.failStatus = 503;
    o.failPaths = {"broken"};
    std::string base = Start(o);
    // failEvery counts requests, so the order of these fetches matters: with 2, the first and
    // third pass and the second gets 503.
    EXPECT_EQ(Fetch(base + "/res_version.bytes")->error(), "");
    EXPECT_EQ(Fetch(base + "/res_version.bytes")->responseCode(), 503);
    EXPECT_EQ(Fetch(base + "/res_version.bytes")->error(), "");
    EXPECT_EQ(Fetch(base + "/broken/res_version.bytes")->responseCode(), 503);

    ServeOptions cut;
    cut.truncateEvery = 1;
    base = Start(cut);
    auto r = Fetch(base + "/ui/main.assetbundle");
    EXPECT_NE(r->error(), "");
    EXPECT_LT(r->bytes().size(), 1000u);

    ServeOptions slow;
    slow.delayMs = 500;
    base = Start(slow);
    EXPECT_NE(Fetch(base + "/res_version.bytes", 0.05)->error(), "") << "a short time-out gives up on a slow server";
}

// A second server on a port in use is refused (the library's SO_REUSEPORT would let both share
// it, each getting some of the connections); an address that cannot be listened on says why.
TEST_F(ServeToolTest, RefusesAPortInUseAndNamesWhyAnAddressFails) {
    Start({});
    ServeOptions o;
    o.root = (dir_ / "root").string();
    const std::pair<std::string, std::string> cases[] = {
        {"127.0.0.1", "port " + std::to_string(server_->port()) + " is in use"},
        {"999.1.1.1", "999.1.1.1 is no address"},
        {"192.0.2.1", "Cannot assign requested address"},  // a documentation address no interface has
    };
    for (const auto& [host, reason] : cases) {
        o.host = host;
        o.port = server_->port();
        ServeTool second(o);
        std::string error;
        EXPECT_FALSE(second.Start(error)) << host;
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
    // The first server still answers alone.
    EXPECT_EQ(Fetch("http://127.0.0.1:" + std::to_string(server_->port()) + "/res_version.bytes")->text(), "1.0.1");
}

// The served folder vanishing must not make the server fall back to its working folder.
TEST_F(ServeToolTest, AGoneRootServesNothing) {
    const std::string base = Start({});
    const fs::path cwd = fs::current_path();
    // The probe lies where a fallback to the working folder would find it. It is outside dir_, so
    // the test has to delete it itself.
    std::ofstream(cwd / "gs_serve_probe.txt") << "working folder";
    fs::remove_all(dir_ / "root");
    for (const char* path : {"/gs_serve_probe.txt", "/res_version.bytes"}) {
        auto r = Fetch(base + path);
        EXPECT_EQ(r->responseCode(), 500) << path;
        EXPECT_EQ(r->text().find("working folder"), std::string::npos) << path;
    }
    fs::remove(cwd / "gs_serve_probe.txt");
}

// Bodies stream from the file; ranges are answered as asked, except requests with so many (or so
// overlapping) ranges that they amplify the answer: those get the whole file once.
TEST_F(ServeToolTest, RangesAreAnsweredOrIgnoredWhenTheyAmplify) {
    std::string big(3 * 1024 * 1024 + 17, '\0');
    // The pattern repeats every 23 bytes, which shares no factor with power-of-two block sizes, so
    // a block repeated or left out while streaming changes the comparison.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 23);
    std::ofstream(dir_ / "root" / "big.bin", std::ios::binary) << big;
    Start({});
    const int port = server_->port();
    auto request = [](const std::string& ranges) {
        return "GET /big.bin HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" +
               (ranges.empty() ? std::string() : "Range: bytes=" + ranges + "\r\n") + "\r\n";
    };
    auto body = [](const std::string& answer) { return answer.substr(answer.find("\r\n\r\n") + 4); };

    std::string whole = Exchange(port, request(""));
    EXPECT_EQ(whole.rfind("HTTP/1.1 200", 0), 0u);
    // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of 3 MB each.
    EXPECT_TRUE(body(whole) == big) << "the streamed body equals the file";

    std::string one = Exchange(port, request("10-19"));
    // Both ends of a byte range are inclusive: 10-19 is ten bytes, hence substr(10, 10).
    EXPECT_EQ(one.rfind("HTTP/1.1 206", 0), 0u);
    EXPECT_EQ(body(one), big.substr(10, 10));

    std::string two = Exchange(port, request("0-3,100-103"));
    EXPECT_EQ(two.rfind("HTTP/1.1 206", 0), 0u);
    EXPECT_NE(two.find("multipart/byteranges"), std::string::npos);

    std::string many;
    // Each range spans the whole file, so honouring all 800 would mean sending about 2.5 GB.
    for (int i = 0; i < 800; ++i) many += (i ? "," : "") + std::string("0-") + std::to_string(big.size() - 1);
    std::string flood = Exchange(port, request(many));
    EXPECT_EQ(flood.rfind("HTTP/1.1 200", 0), 0u);
    EXPECT_EQ(body(flood).size(), big.size()) << "the file once, not 800 times";
}

// Clients that trickle their headers are dropped at the header time-out, and however many there
// are, others are still answered (they used to take every worker thread).
TEST_F(ServeToolTest, SlowClientsCannotHoldEveryoneOff) {
    ServeOptions o;
    o.headerTimeoutMs = 1500;
    const std::string base = Start(o);
    std::vector<int> slow;
    for (int i = 0; i < 40; ++i) {
        const int fd = Connect(server_->port());
        ASSERT_GE(fd, 0);
        ::send(fd, "G", 1, MSG_NOSIGNAL);
        slow.push_back(fd);
    }
    // A byte every 200 ms keeps the connections from ever looking idle, so what has to end them is
    // a limit on the total header time.
    std::atomic<bool> trickling{true};
    std::thread trickle([&] {
        while (trickling) {
            for (int fd : slow) ::send(fd, "E", 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(200ms);
        }
    });
    auto r = Fetch(base + "/res_version.bytes");
    EXPECT_EQ(r->text(), "1.0.1") << r->error();
    // Every trickling connection is closed by the server once its header time is up.
    int closedByServer = 0;
    for (int fd : slow) {
        char c;
        if (::recv(fd, &c, 1, 0) <= 0) ++closedByServer;
    }
    // The thread must be joined before the descriptors are closed, or it could send on closed
    // ones. Checks made while it runs are non-fatal, because leaving the test with a joinable
    // std::thread would terminate the process.
    trickling = false;
    trickle.join();
    for (int fd : slow) ::close(fd);
    EXPECT_EQ(closedByServer, 40);
}

}  // namespace
}  // namespace tools
