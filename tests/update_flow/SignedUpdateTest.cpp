// Signed update metadata against the loopback server: app.json trusts Ed25519 keys, the pack
// tool signs the server folder, `sign` signs the URL lis A signature that is missing, made with
// another key or over other bytes is refused with a notice and a log line, never taken unsigned;
// a signed lower version is refused unless it is signed as a rollback; a rotated key verifies.
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/runtime/Application.h"
#include "tests/update_flow/UpdateFlowFixture.h"
#include "tools/pack/PackTool.h"
#include "tools/sign/SignTool.h"
#include "update/AssetbundleUpdater.h"

namespace fs = std::filesystem;

namespace updateflow {
namespace {

class SignedUpdateTest : public UpdateFlowFixture {
protected:
    void SetUp() override {
        UpdateFlowFixture::SetUp();
        oldKey = MakeKey("old");
        newKey = MakeKey("new");
        strangerKey = MakeKey("stranger");
    }

    struct Key {
        std::string file;
        std::string publicText;
    };
    Key MakeKey(const std::string& name) {
        Key key{(dir.path() / (name + ".pem")).string(), ""};
        std::string error;
        // EXPECT rather than ASSERT, since ASSERT_TRUE returns without a value and cannot stand in
        // a function that returns a Key.
        EXPECT_TRUE(tools::SignTool::Keygen(key.file, key.publicText, error)) << error;
        return key;
    }

    // app.json trusting `keys` (the fixture's settings otherwise).
    void Trust(const std::vector<Key>& keys) {
        std::string list;
        // The separator depends on whether the list is still empty, so keys A and B give "A", "B"
        // and no keys give an empty JSON array.
        for (const Key& k : keys) list += (list.empty() ? "\"" : ", \"") + k.publicText + "\"";
        // Replaces the whole file, so any setting a test made through Configure before this call
        // is gone.
        WriteText(dir.path() / "app" / "app.json", R"({"identifier": "com.example.flow", "servers": {"dranik": ")" +
                                                       server->Host() + R"("}, "update": {"publicKeys": [)" + list +
                                                       "]}}");
        engine::Application::Configure(
            {dir.path() / "app", dir.path() / "persistent", dir.path() / "cache", dir.path() / "packaged"});
    }

    // The server content and URL list of `version`, signed with `key`.
    void PublishSigned(const Content& content, const Key& key, bool rollback = false) {
        // The folder is named after the version and WriteProject empties it first, so publishing
        // the same version again starts from clean sources.
        const fs::path project = dir.path() / ("project-" + content.version);
        WriteProject(project, content);
        tools::PackOptions o;
        o.projectDir = project.string();
        o.serverDir = (dir.path() / "server" / "res").string();
        o.version = content.version;
        o.appVersion = "1.0.0";
        o.signKeyFiles = {key.file};
        o.rollback = rollback;
        tools::PackSummary summary;
        std::string error;
        ASSERT_TRUE(tools::PackTool::Pack(o, summary, error)) << error;
        // The list is written before it is signed, because the signature covers the bytes on disk.
        // Publishing a new list without signing it again would leave a signature over the old
        // bytes.
        Publish(UrlList(content.version));
        SignUrlList(content.version, key, rollback);
    }
    // Signs the list that is already on the server and leaves its text alone, so a test can change
    // the key without changing the content.
    void SignUrlList(const std::string& version, const Key& key, bool rollback = false) {
        tools::SignOptions s;
        s.file = (dir.path() / "server" / "apk" / "dranik_android").string();
        s.keyFiles = {key.file};
        s.resVersion = version;
        s.rollback = rollback;
        std::string error;
        ASSERT_TRUE(tools::SignTool::SignFile(s, error)) << error;
    }

    // Compares the whole "title|notice|button" text that AnswerNotice records, not a part of it.
    long CountNotice(const std::string& text) const {
        const auto n = Notices();
        return std::count(n.begin(), n.end(), text);
    }

    // Steps the started chain until `notices` of `text` were answered; the game must not star
    void ExpectRefusedUntilFixed(engine::RoutineHandle& chain, const std::string& text) {
        // StepUntil clicks each notice away, so a second notice with the same text shows that the
        // chain tried again after the first answer and was refused again. A failed ASSERT leaves
        // only this helper, not the calling test.
        ASSERT_TRUE(StepUntil([&] { return CountNotice(text) >= 2; }));
        EXPECT_FALSE(chain.IsDone());
        EXPECT_TRUE(Trace().empty());
        // The version file may be missing or may hold another version; only 1.0.1, the refused
        // one, counts as a failure. The text is read only if the file exists.
        EXPECT_FALSE(fs::exists(Persistent("res_version.bytes")) && PersistentText("res_version.bytes") == "1.0.1");
    }

    Key oldKey, newKey, strangerKey;
    // Launch sets text number N to "textN", so this is an empty title, notice text 21 and button
    // text 4.
    const std::string urlListNotice = "|text21|text4";
    const std::string failureNotice = "text13|text14|text12";
};

TEST_F(SignedUpdateTest, ASignedUpdateWithARotatedKeyStartsTheNewContent) {
    // Both keys are trusted but only newKey signs, so one matching key among several has to be
    // enough.
    Trust({oldKey, newKey});
    PackPackaged(MakeContent("1.0.0", 2));
    // Data1 differs from the packaged 1.0.0 and Data0 does not, so there is a real update to
    // fetch.
    PublishSigned(MakeContent("1.0.1", 2, {1}), newKey);
    Launch();
    ASSERT_TRUE(RunChain());
    EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.1"});
    EXPECT_EQ(PersistentText("res_version.bytes"), "1.0.1");
    // Exactly one request for each signature also shows that no step was repeated.
    for (const char* sig : {"/apk/dranik_android.sig", "/res/AssetBundles.sig", "/res/assetbundls_size.bytes.sig"}) {
        EXPECT_EQ(server->CountOf(sig), 1u) << sig;
    }
    EXPECT_FALSE(log.HasError("signature"));
}

TEST_F(SignedUpdateTest, AListSignedWithAnotherKeyIsRefusedUntilItIsSignedWithATrustedOne) {
    Trust({oldKey});
    PackPackaged(MakeContent("1.0.0", 2));
    PublishSigned(MakeContent("1.0.1", 2, {1}), strangerKey);
    Launch();
    auto chain = StartChain();
    ExpectRefusedUntilFixed(chain, urlListNotice);
    EXPECT_TRUE(log.HasError("Refused the url list"));
    EXPECT_TRUE(log.HasError("no signature verifies with a trusted key"));
    // Nothing of the refused list was used: no manifest was asked for.
    EXPECT_EQ(server->CountOf("/res/AssetBundles"), 0u);

    // PublishSigned used the stranger's key for the packed files as well as for the list, so
    // signing the list again is not enough and the pack is made again with oldKey. The chain that
    // was refused then finishes without a second Launch.
    SignUrlList("1.0.1", oldKey);
    PublishSigned(MakeContent("1.0.1", 2, {1}), oldKey);
    ASSERT_TRUE(StepUntil([&] { return chain.IsDone(); }));
    EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.1"});
}

TEST_F(SignedUpdateTest, MissingAndTamperedMetadataIsRefusedWithTheFailureNotice) {
    // Each case starts from a correctly signed server, breaks one thing before the launch and
    // repairs it while the chain is still asking. The last member is a part of the error expected
    // in the log.
    const struct Case {
        const char* what;
        std::function<void()> breakIt;
        std::function<void()> repair;
        const char* logged;
    } cases[] = {
        {"missing manifest signature", [this] { fs::remove(dir.path() / "server/res/AssetBundles.sig"); },
         [this] { PublishSigned(MakeContent("1.0.1", 2, {1}), oldKey); }, "no signature"},
        {"tampered size list",
         [this] {
             // The line is added after signing, so the signature file is present but covers the
             // shorter text.
             std::string sizes = ReadServer("res/assetbundls_size.bytes");
             sizes += "data9.assetbundle,1\n";
             ServerFile("res/assetbundls_size.bytes", sizes);
         },
         [this] { PublishSigned(MakeContent("1.0.1", 2, {1}), oldKey); }, "no signature verifies with a trusted key"},
        {"manifest signed for another version",
         [this] {
             PublishSigned(MakeContent("1.0.1", 2, {1}), oldKey);
             // The key is trusted and the manifest bytes are unchanged; only the version stated in
             // the signature, 1.0.9 against the list's 1.0.1, is wrong.
             tools::SignOptions s;
             s.file = (dir.path() / "server/res/AssetBundles").string();
             s.keyFiles = {oldKey.file};
             s.resVersion = "1.0.9";
             std::string error;
             ASSERT_TRUE(tools::SignTool::SignFile(s, error)) << error;
         },
         [this] { PublishSigned(MakeContent("1.0.1", 2, {1}), oldKey); },
         "the signature is for resource version 1.0.9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the persistent folder too, or the 1.0.1 installed by the case before would leave
        // nothing to update.
        ResetForNextRun();
        Trust({oldKey});
        PackPackaged(MakeContent("1.0.0", 2));
        PublishSigned(MakeContent("1.0.1", 2, {1}), oldKey);
        c.breakIt();
        Launch();
        auto chain = StartChain();
        ExpectRefusedUntilFixed(chain, failureNotice);
        EXPECT_TRUE(log.HasError("signature refused")) << c.what;
        EXPECT_TRUE(log.HasError(c.logged)) << c.what;
        c.repair();
        ASSERT_TRUE(StepUntil([&] { return chain.IsDone(); }));
        EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.1"});
        EXPECT_EQ(PersistentText("res_version.bytes"), "1.0.1");
    }
}

TEST_F(SignedUpdateTest, ALowerSignedVersionIsRefusedUnlessSignedAsARollback) {
    Trust({oldKey});
    PackPackaged(MakeContent("1.0.0", 2));
    // The first run installs 1.0.2, the version that the later runs are compared with.
    PublishSigned(MakeContent("1.0.2", 2, {0, 1}), oldKey);
    Launch();
    ASSERT_TRUE(RunChain());
    ASSERT_EQ(Trace(), std::vector<std::string>{"start 1.0.2"});

    // The server (or whoever answers for it) serves an older signed se
    ResetForNextRun(true);
    // The reset kept the persistent folder, so 1.0.2 is still installed, but it rewrote app.json,
    // so the key has to be given again.
    Trust({oldKey});
    PackPackaged(MakeContent("1.0.0", 2));
    PublishSigned(MakeContent("1.0.1", 2, {1}), oldKey);
    Launch();
    // Unlike a bad signature, a lower version does not hold up the chain: it shows one notice,
    // ends without failing and starts the installed 1.0.2.
    ASSERT_TRUE(RunChain());
    EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.2"});
    EXPECT_TRUE(log.HasError("Refused resource version 1.0.1: lower than the installed 1.0.2"));
    EXPECT_EQ(CountNotice(failureNotice), 1);
    // The manifest was not even requested, so the version was refused from the URL list alone.
    EXPECT_EQ(server->CountOf("/res/AssetBundles"), 0u);

    // The same set signed as a deliberate rollback is applied.
    ResetForNextRun(true);
    Trust({oldKey});
    PackPackaged(MakeContent("1.0.0", 2));
    // The flag goes into the pack's options and into the list's signature, since PublishSigned
    // hands it to both.
    PublishSigned(MakeContent("1.0.1", 2, {1}), oldKey, true);
    Launch();
    ASSERT_TRUE(RunChain());
    EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.1"});
    EXPECT_EQ(PersistentText("res_version.bytes"), "1.0.1");
}

TEST_F(SignedUpdateTest, AnInternalBuildChecksTheSignedResourceVersion) {
    Trust({oldKey});
    PackPackaged(MakeContent("1.0.0", 2));
    // With the empty channel given to Launch below, the update comes from this address and not
    // from a URL list, so the test publishes no list.
    WriteText(dir.path() / "packaged/AssetBundles/AssetBundleServerUrl.txt", server->Base() + "local/");
    const Content next = MakeContent("1.0.1", 2, {1});
    const fs::path project = dir.path() / "project-1.0.1";
    WriteProject(project, next);
    tools::PackOptions o;
    o.projectDir = project.string();
    o.serverDir = (dir.path() / "server/local/AssetBundles").string();
    o.version = "1.0.1";
    // The pack is signed correctly, but with a key that is not in app.json.
    o.signKeyFiles = {strangerKey.file};
    tools::PackSummary summary;
    std::string error;
    ASSERT_TRUE(tools::PackTool::Pack(o, summary, error)) << error;
    Launch("");
    // The refusal does not fail the chain; it ends normally with the packaged content.
    ASSERT_TRUE(RunChain());
    // Signed with a key the app does not trust: nothing is updated, the old content starts.
    EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.0"});
    EXPECT_TRUE(log.HasError("signature refused"));
    EXPECT_GE(CountNotice(failureNotice), 1);
    // Not even the folder for updated bundles may have been created.
    EXPECT_FALSE(fs::exists(Persistent("AssetBundles")));
}

}  // namespace
}  // namespace updateflow
