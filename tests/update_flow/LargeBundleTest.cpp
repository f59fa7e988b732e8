// Bundles of several hundred KiB: a body that does not match the manifest's hash fails its pass
// and is fetched again; the update ends with every bundle in place.
#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "tests/update_flow/UpdateFlowFixture.h"
#include "update/AssetbundleUpdater.h"

namespace fs = std::filesystem;

namespace updateflow {
namespace {

constexpr std::size_t LARGE = 256 * 1024;

class LargeBundleTest : public UpdateFlowFixture {};

TEST_F(LargeBundleTest, ALargeBodyIsCheckedInTheFrameAndACorruptOneIsFetchedAgain) {
    Content next = MakeContent("1.0.1", 2, {1});
    std::mt19937 random(3);
    for (const char* folder : {"Big0", "Big1"}) {
        std::string text(LARGE * 4, ' ');
        for (char& c : text) c = static_cast<char>(random());
        next.files[std::string(folder) + "/item.bytes"] = text;
    }
    PackPackaged(MakeContent("1.0.0", 2));
    PackServer(next);
    Publish(UrlList("1.0.1"));
    ASSERT_GT(ReadServer("res/big0.assetbundle").size(), LARGE);
    server->FaultOnce("/res/big0.assetbundle", ContentServer::Fault::Corrupt);
    Launch();
    ASSERT_TRUE(RunChain());
    EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.1"});
    EXPECT_TRUE(log.HasError("big0.assetbundle"));
    EXPECT_TRUE(log.HasError("does not match the manifest's"));
    EXPECT_EQ(server->CountOf("/res/big0.assetbundle"), 2u);
    for (const char* name : {"big0.assetbundle", "big1.assetbundle", "data1.assetbundle"}) {
        EXPECT_EQ(PersistentText(name), ReadServer(std::string("res/") + name)) << name;
    }
    EXPECT_EQ(Notices().back(), "text13|text19|text12");
}

}  // namespace
}  // namespace updateflow
