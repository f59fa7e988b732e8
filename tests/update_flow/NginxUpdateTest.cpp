// The update served by a production web server: the server folder as the pack tool writes it,
// published by nginx as plain static files.
#include <gtest/gtest.h>

#include "tests/support/NginxServer.h"
#include "tests/update_flow/UpdateFlowFixture.h"
#include "util/URLSetting.h"

namespace updateflow {
namespace {

class NginxUpdateTest : public UpdateFlowFixture {};

TEST_F(NginxUpdateTest, AnUpdateFromStaticFilesOnNginx) {
    testsupport::NginxServer nginx(dir / "server");
    std::string why;
    if (!nginx.Start(why)) GTEST_SKIP() << "nginx cannot run here: " << why;

    PackPackaged(MakeContent("1.0.0", 6));
    PackServer(MakeContent("1.0.1", 6, {0, 2, 5}));
    // The URL list comes from the test server; the resources from nginx.
    Publish(R"({"res_url": ")" + nginx.Base() + R"(res/", "res_ver": "1.0.1"})");
    Launch();
    ASSERT_TRUE(RunChain());

    EXPECT_EQ(URLSetting::get_SERVER_RESOURCE_URL(), nginx.Base() + "res/");
    EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.1"});
    for (const char* name :
         {"data0.assetbundle", "data2.assetbundle", "data5.assetbundle", "lua.assetbundle", "AssetBundles"}) {
        EXPECT_EQ(PersistentText(name), ReadServer(std::string("res/") + name)) << name;
    }
    EXPECT_EQ(PersistentText("res_version.bytes"), "1.0.1");
    EXPECT_TRUE(BundleRequests().empty());  // nothing went to the test server
}

}  // namespace
}  // namespace updateflow
