// The application-version and resource-version rules over real packaged and persistent folders.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "channel/ChannelManager.h"
#include "engine/runtime/Application.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "update/BuildUtils.h"
#include "update/VersionRules.h"

namespace {

namespace fs = std::filesystem;
using GameChannel::ChannelManager;

// Each test gets its own temporary folder holding the packaged and the persistent data, and the
// engine is pointed at both. The rules then work on real files, which the helpers below write and
// read back.
class VersionRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(dir / "app.json") << "{}";
        engine::Application::Configure(
            {dir.path(), dir.path() / "persistent", dir.path() / "cache", dir.path() / "packaged"});
        // ChannelManager is a singleton that holds the versions the rules set; dropping it keeps
        // one test's values out of the next.
        ChannelManager::Release();
    }
    void TearDown() override { ChannelManager::Release(); }

    fs::path Packaged(const std::string& name) const { return dir.path() / "packaged" / "AssetBundles" / name; }
    fs::path Persistent(const std::string& name) const { return dir.path() / "persistent" / "AssetBundles" / name; }

    // Binary mode keeps "\n" and "\r\n" unchanged on disk, which the cases with line breaks depend
    // on. An existing file is replaced.
    static void Write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // A missing file gives nullopt and an empty file gives "", so a test can tell "not written"
    // from "written empty".
    static std::optional<std::string> Read(const fs::path& path) {
        if (!fs::exists(path)) return std::nullopt;
        std::ifstream in(path, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Names are relative to AssetBundles with forward slashes, and sorted because the order of
    // directory iteration is unspecified. Only regular files are listed, so empty folders go
    // unnoticed; a missing root gives an empty list.
    std::vector<std::string> PersistentFiles() const {
        std::vector<std::string> names;
        const fs::path root = dir.path() / "persistent" / "AssetBundles";
        if (!fs::exists(root)) return names;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), root).generic_string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // What an earlier run and its updates left behind.
    void SeedDownloads(const std::string& appVersion) {
        Write(Persistent("app_version.bytes"), appVersion);
        // Higher than every packaged resource version in the tests that read it back, so it shows
        // at once whether the downloads outlived the application rule.
        Write(Persistent("res_version.bytes"), "9.9.9");
        Write(Persistent("AssetBundles"), "manifest bytes");
        // Lies in a subfolder, so clearing the top level alone would not be enough.
        Write(Persistent("ui/common.assetbundle"), "bundle bytes");
    }

    testsupport::TempDir dir;
};

// The downloads go only when the packaged version is strictly newer than the persistent one. An
// equal, older or unreadable version on either side keeps them, yet the packaged text becomes the
// version in use in every case.
TEST_F(VersionRulesTest, ApplicationVersionRule) {
    struct Case {
        const char* label;
        std::optional<std::string> persistent;  // none: a first run
        std::string packaged;
        bool clears;
    };
    const Case cases[] = {
        {"first run", std::nullopt, "1.1.0", false},
        {"upgrade", "1.0.0", "1.1.0", true},
        {"upgrade, packaged text with a line break", "1.0.9", "1.0.10\n", true},
        {"same package", "1.1.0", "1.1.0", false},
        {"downgrade", "1.2.0", "1.1.0", false},
        {"empty persistent copy", "", "1.1.0", false},
        {"unreadable persistent copy", "one.two.three", "1.1.0", false},
        {"unreadable packaged copy", "1.0.0", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The order matters: empty the folder, seed it, list it, and only then apply the rule, so
        // that `before` describes this case alone.
        fs::remove_all(dir.path() / "persistent");
        if (c.persistent) SeedDownloads(*c.persistent);
        const std::vector<std::string> before = PersistentFiles();
        Write(Packaged("app_version.bytes"), c.packaged);
        ChannelManager::Release();
        testsupport::LogCapture log;

        const std::string inUse =
            VersionRules::ApplyAppVersionRule(VersionRules::ReadPackagedText(BuildUtils::AppVersionFileName));

        // The packaged text comes back verbatim: "1.0.10\n" keeps its line break here, in the
        // ChannelManager and in the file.
        EXPECT_EQ(inUse, c.packaged);
        EXPECT_EQ(ChannelManager::instance()->get_appVersion(), c.packaged);
        // Holds for a downgrade and for an empty packaged text as well; in the latter case the
        // file must exist and be empty.
        EXPECT_EQ(Read(Persistent("app_version.bytes")), c.packaged);
        EXPECT_TRUE(log.Contains("streamingAppVersion = " + c.packaged +
                                 ", persistentAppVersion = " + c.persistent.value_or("")));
        if (c.clears) {
            // The version file is the sole survivor, with the new text in it, so the folder is
            // cleared and the version is stored as well.
            EXPECT_EQ(PersistentFiles(), std::vector<std::string>{"app_version.bytes"});
        } else if (c.persistent) {
            // Compares names, not contents: app_version.bytes was seeded, so rewriting it leaves
            // the list as it was.
            EXPECT_EQ(PersistentFiles(), before);
        }
    }
}

TEST_F(VersionRulesTest, ResourceVersionRule) {
    struct Case {
        std::optional<std::string> persistent;
        std::string packaged;
        std::string client;
    };
    const Case cases[] = {
        {"1.0.5", "1.0.3", "1.0.5"},     {"1.0.5", "1.0.7", "1.0.7"},
        {"1.0.5", "1.0.5\n", "1.0.5\n"}, {std::nullopt, "1.0.3", "1.0.3"},
        {"", "1.0.3", "1.0.3"},          {"1.0.x", "1.0.3", "1.0.3"},
        {"1.1", "1.0.3", "1.0.3"},       {"1.0.4.1", "1.0.4.7", "1.0.4.7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.persistent.value_or("<none>") + " over " + c.packaged);
        fs::remove_all(dir.path() / "persistent");
        if (c.persistent) Write(Persistent("res_version.bytes"), *c.persistent);
        ChannelManager::Release();
        // The application rule does not run in this test, so the version that clientAppVersion has
        // to report is set by hand.
        ChannelManager::instance()->set_appVersion("2.0.0");
        testsupport::LogCapture log;

        const VersionRules::LocalResVersion local = VersionRules::ApplyResVersionRule(c.packaged);

        EXPECT_EQ(local.clientResVersion, c.client);
        EXPECT_EQ(local.clientAppVersion, "2.0.0");
        // Compared as paths, so a different but equivalent separator does not fail the test.
        EXPECT_EQ(fs::path(local.resVersionPath), Persistent("res_version.bytes"));
        // The winner is written back, even where no persistent file existed before.
        EXPECT_EQ(Read(Persistent("res_version.bytes")), c.client);
        EXPECT_EQ(ChannelManager::instance()->get_resVersion(), c.client);
        EXPECT_TRUE(log.Contains("--------------------------------------streamingResVersion " + c.packaged));
        EXPECT_TRUE(log.Contains("persistentResVersion " + c.persistent.value_or("")));
    }
}

TEST_F(VersionRulesTest, AnUpgradeStartsTheUpdateCheckFromThePackagedContent) {
    SeedDownloads("1.0.0");
    Write(Packaged("app_version.bytes"), "1.1.0");
    Write(Packaged("res_version.bytes"), "1.1.0.0");

    VersionRules::ApplyAppVersionRule(VersionRules::ReadPackagedText(BuildUtils::AppVersionFileName));
    EXPECT_EQ(PersistentFiles(), std::vector<std::string>{"app_version.bytes"}) << "no bundle survives an upgrade";
    const auto local =
        VersionRules::ApplyResVersionRule(VersionRules::ReadPackagedText(BuildUtils::ResVersionFileName));
    EXPECT_EQ(local.clientResVersion, "1.1.0.0") << "the downloaded 9.9.9 went with the old package";
    // Nothing sets this version by hand here: it travels from the application rule through the
    // ChannelManager to the resource rule.
    EXPECT_EQ(local.clientAppVersion, "1.1.0");
}

TEST_F(VersionRulesTest, ADowngradeKeepsTheDownloads) {
    SeedDownloads("1.2.0");
    Write(Packaged("app_version.bytes"), "1.1.0");
    Write(Packaged("res_version.bytes"), "1.1.0");
    VersionRules::ApplyAppVersionRule(VersionRules::ReadPackagedText(BuildUtils::AppVersionFileName));
    const auto local =
        VersionRules::ApplyResVersionRule(VersionRules::ReadPackagedText(BuildUtils::ResVersionFileName));
    // With nothing cleared, the resource rule still finds 9.9.9, which is newer than the packaged
    // 1.1.0.
    EXPECT_EQ(local.clientResVersion, "9.9.9");
    EXPECT_EQ(Read(Persistent("ui/common.assetbundle")), "bundle bytes");
    // The stored version follows the package down, so the next start compares 1.1.0 with 1.1.0.
    EXPECT_EQ(Read(Persistent("app_version.bytes")), "1.1.0");
}

TEST_F(VersionRulesTest, PackagedReadsAreWholeAndMissingFilesReadEmpty) {
    Write(Packaged("channel_name.bytes"), "Android_Dranik\r\n");
    EXPECT_EQ(VersionRules::ReadPackagedText(BuildUtils::ChannelNameFileName), "Android_Dranik\r\n");
    // This file was never written, so a missing file and an empty one look the same to callers of
    // these readers.
    EXPECT_EQ(VersionRules::ReadPackagedText(BuildUtils::ResVersionFileName), "");
    EXPECT_EQ(VersionRules::ReadPersistentText(BuildUtils::ResVersionFileName), "");
    fs::create_directories(Packaged("app_version.bytes"));  // a folder where the file should be
    EXPECT_EQ(VersionRules::ReadPackagedText(BuildUtils::AppVersionFileName), "");
}

}  // namespace
