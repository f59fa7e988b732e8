// The pooled web requester over packaged files and a real HTTP server on 127.0.0.1: results,
// errors (404, refused connection, a body cut short, bytes that are not a bundle), progress,
// numbering and the pool.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "bundles/ResourceWebRequester.h"
#include "engine/assets/AssetBundle.h"
#include "tests/bundles/BundleFixture.h"
#include "tests/support/LoopbackHttpServer.h"

namespace bundletest {
namespace {

using AssetBundles::ResourceWebRequester;

// Gives a port on which nothing listens, for the refused-connection case. The zeroed address asks
// the system to pick a free port, getsockname reads back which one it was, and closing the socket
// frees it again.
int ClosedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    // The port is stored in network byte order and has to be converted before it goes into a URL.
    return ntohs(addr.sin_port);
}

class WebRequesterTest : public BundleTest {
protected:
    void SetUp() override {
        BundleTest::SetUp();
        bundle_ = BuildBundle({"ui.assetbundle", {{"UI/a.bytes", "alpha"}}, {}});
        // The handler reads bundle_ when a request arrives, so the bundle is built beforehand and
        // left unchanged while the server runs.
        server_.routes().Get("/ui.assetbundle", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(bundle_.begin(), bundle_.end()), "application/octet-stream");
        });
        server_.routes().Get("/garbage.assetbundle", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("not a bundle at all", "application/octet-stream");
        });
        // Announces 1000 bytes, sends 11, and returns false when asked to continue from offset 11.
        // The connection ends early and the client sees a body that is too short.
        server_.routes().Get("/short", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(1000, "application/octet-stream",
                                     [](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset > 0) return false;
                                         sink.write("only a part", 11);
                                         return true;
                                     });
        });
        ASSERT_TRUE(server_.Start());
    }
    void TearDown() override {
        // Stopped first, since one route holds a pointer to this fixture.
        server_.Stop();
        BundleTest::TearDown();
    }
    std::string Url(const std::string& path) const { return server_.Url(path); }

    // A started requester for `url`, updated frame by frame until done.
    std::shared_ptr<ResourceWebRequester> Fetch(const std::string& url) {
        // The requester is used without the manager here, so Update has to be called by hand each
        // frame. The URL doubles as the bundle name, and the last argument sets noCache.
        auto r = ResourceWebRequester::Get();
        r->Init(url, url, true);
        r->Start();
        EXPECT_TRUE(StepUntil([&] {
            r->Update();
            return r->IsDone();
        }));
        return r;
    }

    Bytes bundle_;
    testsupport::LoopbackHttpServer server_;
};

// Traced: first and second get numbers 1 and 2 and go back as second, then first. The pool hands
// them out in that same order, and once it is empty a new object gets number 3. The number belongs
// to the object and survives reuse.
TEST_F(WebRequesterTest, SequenceFromOneKeptAcrossReuseAndPoolOrder) {
    auto first = ResourceWebRequester::Get();
    auto second = ResourceWebRequester::Get();
    EXPECT_EQ(first->get_Sequence(), 1);
    EXPECT_EQ(second->get_Sequence(), 2);
    second->Dispose();
    first->Dispose();
    first->Dispose();  // a second hand-back must not pool it twice
    EXPECT_EQ(ResourceWebRequester::PoolSize(), 2u);
    EXPECT_EQ(log.Count("ResourceWebRequester recycled twice"), 1u);
    // The test still holds both objects, so comparing addresses proves reuse and not just an equal
    // number.
    EXPECT_EQ(ResourceWebRequester::Get().get(), second.get());
    EXPECT_EQ(ResourceWebRequester::Get()->get_Sequence(), 1);
    EXPECT_EQ(ResourceWebRequester::Get()->get_Sequence(), 3);
}

TEST_F(WebRequesterTest, InitStateAndProgressBeforeStart) {
    auto r = ResourceWebRequester::Get();
    r->Init("key", "nowhere", false);
    EXPECT_EQ(r->get_assetbundleName(), "key");
    EXPECT_EQ(r->get_url(), "nowhere");
    EXPECT_FALSE(r->get_noCache());
    // An Update before Start must leave the requester idle: not finished, no progress and no
    // error, although the URL could not be loaded.
    r->Update();
    EXPECT_FALSE(r->IsDone());
    EXPECT_EQ(r->Progress(), 0.0f);
    EXPECT_EQ(r->get_error(), std::nullopt);
    EXPECT_TRUE(r->get_bytes().empty());
    EXPECT_EQ(r->get_assetbundle(), nullptr);
}

TEST_F(WebRequesterTest, PackagedFileAndServerBundle) {
    WriteFile(Packaged("app_version.bytes"), ToBytes("1.2.3"));
    // A plain file path works without a scheme, so packaged files and server bundles go through
    // the same requester.
    auto file = Fetch(Packaged("app_version.bytes"));
    EXPECT_EQ(file->get_text(), "1.2.3");
    EXPECT_EQ(file->get_error(), std::nullopt);
    EXPECT_EQ(file->Progress(), 1.0f);

    auto r = Fetch(Url("/ui.assetbundle"));
    EXPECT_EQ(r->get_bytes(), bundle_);
    auto a = r->get_assetbundle();
    auto b = r->get_assetbundle();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());  // every read loads another bundle
    EXPECT_EQ(a->GetAllAssetNames(), std::vector<std::string>{"Assets/AssetsPackage/UI/a.bytes"});
    // Each read gave a separate bundle, so each has to be unloaded by whoever asked for it.
    a->Unload(true);
    b->Unload(true);
    EXPECT_TRUE(log.Errors().empty());
    // Dispose keeps the finished flag until the next Init.
    r->Dispose();
    EXPECT_TRUE(r->IsDone());
    // Unlike the finished flag, the bytes are gone after Dispose, so results must be copied out
    // before it.
    EXPECT_TRUE(r->get_bytes().empty());
}

// A status error, a refused connection, a cut body and an absent file must all end the same way:
// finished, with an error text, full progress and no bundle. Otherwise a caller waiting for IsDone
// would hang.
TEST_F(WebRequesterTest, FailuresFinishWithTheirErrorLoggedOnce) {
    struct Case {
        std::string url;
        bool bodyKept;
    } cases[] = {
        {Url("/missing.assetbundle"), true},
        {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/ui.assetbundle", false},
        {Url("/short"), false},
        {Packaged("absent.bytes"), false},
    };
    for (const Case& c : cases) {
        log.Clear();
        auto r = Fetch(c.url);
        ASSERT_TRUE(r->IsDone()) << c.url;
        ASSERT_TRUE(r->get_error().has_value()) << c.url;
        EXPECT_FALSE(r->get_error()->empty()) << c.url;
        EXPECT_EQ(r->Progress(), 1.0f) << c.url;
        EXPECT_EQ(r->get_assetbundle(), nullptr) << c.url;
        // One more Update after the end checks that a finished requester does not log its error
        // again; the list below must hold exactly one entry.
        r->Update();
        EXPECT_EQ(log.Errors(), std::vector<std::string>{*r->get_error()}) << c.url;
        r->Dispose();
    }
}

TEST_F(WebRequesterTest, BytesThatAreNotABundleGiveNoBundle) {
    auto r = Fetch(Url("/garbage.assetbundle"));
    // The transfer itself succeeded, so there is no request error. The bad content shows up when
    // the bundle is asked for, and that attempt is what logs, so callers must check the bundle for
    // null as well.
    EXPECT_EQ(r->get_error(), std::nullopt);
    EXPECT_EQ(r->get_text(), "not a bundle at all");
    EXPECT_EQ(r->get_assetbundle(), nullptr);
    EXPECT_FALSE(log.Errors().empty());
}

}  // namespace
}  // namespace bundletest
