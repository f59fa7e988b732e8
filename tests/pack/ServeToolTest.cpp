// `gameshell serve` on 127.0.0.1: files, the folder boundary and each injected fault, seen
// through the engine's web requests.
#include <gtest/gtest.h>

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

std::shared_ptr<engine::WebRequest> Fetch(const std::string& url, double timeout = 0) {
    auto r = engine::WebRequest::Get(url);
    if (timeout > 0) r->SetTimeout(timeout);
    r->SendWebRequest();
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!r->isDone() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
    return r;
}

class ServeToolTest : public ::testing::Test {
protected:
    void SetUp() override {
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
    const struct {
        const char* path;
        long code;
    } cases[] = {
        {"/res_version.bytes", 200}, {"/ui/main.assetbundle", 200}, {"/missing", 404},   {"/ui", 404},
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

}  // namespace
}  // namespace tools
