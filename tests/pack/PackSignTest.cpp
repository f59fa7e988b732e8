// `gameshell keygen`, `pack --sign` and `sign`: the key pair on disk, the signature files beside
// the server folder's metadata (verifying with the public key and stating the version and the
// rollback), and a bad key that leaves nothing written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/TempDir.h"
#include "tools/pack/PackTool.h"
#include "tools/sign/SignTool.h"
#include "update/MetadataSignature.h"

namespace fs = std::filesystem;

namespace tools {
namespace {

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

class PackSignTest : public ::testing::Test {
protected:
    void SetUp() override {
        Write(dir / "project/Assets/AssetsPackage/Lua/GameMain.lua.bytes", "GameMain = {}");
        std::string error;
        ASSERT_TRUE(SignTool::Keygen((dir / "key.pem").string(), publicText, error)) << error;
        key = *MetadataSignature::ParsePublicKey(publicText);
    }
    PackOptions Options(bool rollback = false) const {
        PackOptions o;
        o.projectDir = (dir / "project").string();
        o.serverDir = (dir / "server").string();
        o.version = "1.2.3";
        o.signKeyFiles = {(dir / "key.pem").string()};
        o.rollback = rollback;
        return o;
    }
    // Verifies server/NAME against NAME.sig; the statement on success.
    std::string Verify(const std::string& name, MetadataSignature::Statement& statement) const {
        const std::string data = Read(dir / "server" / name);
        return MetadataSignature::Verify(std::vector<std::uint8_t>(data.begin(), data.end()),
                                         Read(dir / "server" / (name + ".sig")), std::vector{key}, statement);
    }

    testsupport::TempDir dir;
    std::string publicText;
    MetadataSignature::PublicKey key{};
};

TEST_F(PackSignTest, KeygenWritesAPrivateKeyForItsOwnerAndThePublicKeyBesideIt) {
    struct stat st {};
    ASSERT_EQ(::stat((dir / "key.pem").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Read(dir / "key.pem.pub"), publicText + "\n");
    std::string again, error;
    EXPECT_FALSE(SignTool::Keygen((dir / "key.pem").string(), again, error));  // never overwritten
    EXPECT_EQ(Read(dir / "key.pem.pub"), publicText + "\n");
}

TEST_F(PackSignTest, PackSignsTheManifestTheSizeListAndTheVersion) {
    for (const bool rollback : {false, true}) {
        SCOPED_TRACE(rollback);
        PackSummary summary;
        std::string error;
        ASSERT_TRUE(PackTool::Pack(Options(rollback), summary, error)) << error;
        for (const char* name : {"AssetBundles", "assetbundls_size.bytes", "res_version.bytes"}) {
            MetadataSignature::Statement statement;
            EXPECT_EQ(Verify(name, statement), "") << name;
            EXPECT_EQ(statement.file, name);
            EXPECT_EQ(statement.resVersion, "1.2.3");
            EXPECT_EQ(statement.rollback, rollback);
        }
    }
    // `sign` for a URL list, under its published name.
    Write(dir / "server/apk/list", R"({"res_ver": "1.2.3"})");
    SignOptions s{(dir / "server/apk/list").string(), {(dir / "key.pem").string()}, "1.2.3", "dranik_android", false};
    std::string error;
    ASSERT_TRUE(SignTool::SignFile(s, error)) << error;
    MetadataSignature::Statement statement;
    EXPECT_EQ(Verify("apk/list", statement), "");
    EXPECT_EQ(statement.file, "dranik_android");
}

TEST_F(PackSignTest, AKeyThatCannotSignLeavesNothingWritten) {
    Write(dir / "bad.pem", "-----BEGIN PRIVATE KEY-----\nnot a key\n-----END PRIVATE KEY-----\n");
    for (const fs::path& bad : {dir / "bad.pem", dir / "missing.pem"}) {
        PackOptions o = Options();
        o.signKeyFiles = {bad.string()};
        PackSummary summary;
        std::string error;
        EXPECT_FALSE(PackTool::Pack(o, summary, error)) << bad;
        EXPECT_NE(error.find(bad.filename().string()), std::string::npos) << error;
        EXPECT_FALSE(fs::exists(dir / "server"));
    }
}

}  // namespace
}  // namespace tools
