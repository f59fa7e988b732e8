// File helpers over real files in a temporary folder.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "binding/HookSlot.h"
#include "binding/LuaEnv.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "util/GameUtility.h"

namespace fs = std::filesystem;

namespace {

// Creates missing parent folders and overwrites what the file held. The stream is a temporary that
// closes at the end of the statement, so the text can be read back right after the call.
void Touch(const std::string& path, const std::string& text = "x") {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Binary mode returns the bytes unchanged. A file that cannot be opened reads as an empty string,
// so comparing with a non-empty text also proves that the file exists.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Searches the whole tree for ".tmp" anywhere in a file name, not just at its end, so a temporary
// with a further suffix is found as well.
std::vector<std::string> LeftoverTemporaries(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.path().filename().string().find(".tmp") != std::string::npos) out.push_back(e.path().string());
    return out;
}

class GameUtilityTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    testsupport::LogCapture log;
};

// The extension comes back in lower case with its dot, taken from the last dot of the file name:
// "b.tar.gz" gives ".gz". A dot in a folder name does not count, so "a.b/c" has no extension.
TEST_F(GameUtilityTest, PathTexts) {
    EXPECT_EQ(GameUtility::FormatToEnginePath("a\\b\\c.txt"), "a/b/c.txt");
    EXPECT_EQ(GameUtility::FormatToSysFilePath("a/b/c.txt"), "a\\b\\c.txt");
    struct {
        const char* path;
        const char* ext;
    } cases[] = {{"a/b.PNG", ".png"}, {"a/b.tar.gz", ".gz"}, {"a/b", ""}, {"a.b/c", ""}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(GameUtility::GetFileExtension(c.path), c.ext) << c.path;
}

TEST_F(GameUtilityTest, WritesCreateFoldersReplaceWholeAndLeaveNoTemporaries) {
    const std::string file = dir / "new/deeper/file.txt";
    ASSERT_TRUE(GameUtility::SafeWriteAllText(file, "first"));
    // The second write must replace the text, not append to it; appending would leave
    // "firstsecond".
    ASSERT_TRUE(GameUtility::SafeWriteAllText(file, "second"));
    EXPECT_EQ(Read(file), "second");
    // The values 0 and 255 show that the data is handled as raw bytes: a zero does not end it.
    ASSERT_TRUE(GameUtility::SafeWriteAllBytes(dir / "b.bin", {0, 1, 2, 255}));
    EXPECT_EQ(GameUtility::SafeReadAllBytes(dir / "b.bin"), (GameUtility::Bytes{0, 1, 2, 255}));
    ASSERT_TRUE(GameUtility::SafeWriteAllLines(dir / "l.txt", {"a", "b"}));
    // Each line is written with its own newline, the last one included. Reading "a\nb\n" back
    // gives two lines, with no empty third one for the final newline.
    EXPECT_EQ(Read(dir / "l.txt"), "a\nb\n");
    EXPECT_EQ(GameUtility::SafeReadAllLines(dir / "l.txt"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(LeftoverTemporaries(dir.path()).empty());
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(GameUtilityTest, ReadOnlyFileIsClearedBeforeItIsReplaced) {
    const std::string file = dir / "ro.txt";
    Touch(file, "old");
    // The replace option sets exactly these bits, so the owner loses write permission on the file
    // and the next write has to cope with that.
    fs::permissions(file, fs::perms::owner_read, fs::perm_options::replace);
    EXPECT_TRUE(GameUtility::SafeWriteAllText(file, "new"));
    EXPECT_EQ(Read(file), "new");
}

TEST_F(GameUtilityTest, FailedWriteKeepsTheOldFileAndLogsTheFixedText) {
    // Root is not held back by permission bits, so the write below would succeed and the test
    // would prove nothing.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    const std::string sub = dir / "locked";
    Touch(sub + "/keep.txt", "whole");
    // Read and execute still let the folder be listed and its files opened, but no entry can be
    // created, renamed or removed in it. A replacement file therefore cannot be put in place.
    fs::permissions(sub, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
    EXPECT_FALSE(GameUtility::SafeWriteAllText(sub + "/keep.txt", "half"));
    // Write permission returns before the checks, because an ordinary user could not remove the
    // folder's contents without it.
    fs::permissions(sub, fs::perms::owner_all, fs::perm_options::replace);
    EXPECT_EQ(Read(sub + "/keep.txt"), "whole");
    ASSERT_EQ(log.Errors().size(), 1u);
    // rfind with position 0 tests for a prefix: it returns 0 on a match at the start and npos
    // otherwise. The text after "err = " comes from the failure itself and is left open.
    EXPECT_EQ(log.Errors()[0].rfind("SafeWriteAllText failed! path = " + sub + "/keep.txt with err = ", 0), 0u)
        << log.Errors()[0];
}

TEST_F(GameUtilityTest, AWriteThatCannotReplaceItsTargetLeavesNothingBehind) {
    // A folder in the file's place cannot be replaced, whoever runs the test.
    Touch(dir / "busy/inside.txt", "kept");
    EXPECT_FALSE(GameUtility::SafeWriteAllBytes(dir / "busy", {1, 2, 3}));
    EXPECT_EQ(Read(dir / "busy/inside.txt"), "kept");
    // The failure must not leave a half-finished temporary anywhere in the tree, whatever stage
    // the write had reached.
    EXPECT_TRUE(LeftoverTemporaries(dir.path()).empty());
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0].rfind("SafeWriteAllBytes failed! path = " + (dir / "busy").string() + " with err = ", 0),
              0u)
        << log.Errors()[0];
}

TEST_F(GameUtilityTest, EmptyAndMissingPathsGiveTheDocumentedResultsSilently) {
    // An empty path is refused for writes and gives no value for reads.
    EXPECT_FALSE(GameUtility::SafeWriteAllText("", "x"));
    EXPECT_FALSE(GameUtility::SafeWriteAllBytes("", {}));
    EXPECT_FALSE(GameUtility::SafeReadAllText("").has_value());
    EXPECT_FALSE(GameUtility::SafeReadAllText(dir / "missing.txt").has_value());
    EXPECT_FALSE(GameUtility::SafeReadAllBytes(dir / "missing.bin").has_value());
    // Deleting or renaming something that is not there counts as done, so these return true. The
    // copy below returns false, because it has no source to produce a file from.
    EXPECT_TRUE(GameUtility::SafeDeleteDir(dir / "missing"));
    EXPECT_TRUE(GameUtility::SafeDeleteFile(dir / "missing.txt"));
    EXPECT_TRUE(GameUtility::SafeRenameFile(dir / "missing.txt", dir / "other.txt"));
    EXPECT_FALSE(GameUtility::SafeCopyFile(dir / "missing.txt", dir / "other.txt"));
    EXPECT_TRUE(GameUtility::SafeClearDir(""));
    EXPECT_FALSE(GameUtility::GetAllFilesInFolder("").has_value());
    // Lines() is checked rather than Errors(), so even an ordinary message for one of these cases
    // fails the test.
    EXPECT_TRUE(log.Lines().empty());
}

// A read that did not complete is a failure with the fixed text, never an empty or short text.
TEST_F(GameUtilityTest, ReadsThatCannotCompleteReportFailure) {
    fs::create_directories(dir / "folder");
    struct Case {
        std::string path;
        const char* why;
    } cases[] = {
        {dir / "folder", "a folder"},
        // Opens, then every read fails (its first page is not mapped).
        {"/proc/self/mem", "a read error after the open"},
    };
    for (const auto& c : cases) {
        // Clearing per case keeps the indexes below valid: entries 0, 1 and 2 are the text, bytes
        // and lines reads of this path, in call order.
        log.Clear();
        EXPECT_FALSE(GameUtility::SafeReadAllText(c.path).has_value()) << c.why;
        EXPECT_FALSE(GameUtility::SafeReadAllBytes(c.path).has_value()) << c.why;
        EXPECT_FALSE(GameUtility::SafeReadAllLines(c.path).has_value()) << c.why;
        // ASSERT rather than EXPECT, since the lines below index the list and need three entries.
        ASSERT_EQ(log.Errors().size(), 3u) << c.why;
        EXPECT_EQ(log.Errors()[0].rfind("SafeReadAllText failed! path = " + c.path + " with err = ", 0), 0u)
            << log.Errors()[0];
        EXPECT_EQ(log.Errors()[1].rfind("SafeReadAllBytes failed! path = " + c.path + " with err = ", 0), 0u)
            << log.Errors()[1];
        EXPECT_EQ(log.Errors()[2].rfind("SafeReadAllLines failed! path = " + c.path + " with err = ", 0), 0u)
            << log.Errors()[2];
    }
}

// Both operations overwrite an existing destination. They differ in what happens to the source: a
// rename takes it away, a copy leaves it.
TEST_F(GameUtilityTest, RenameAndCopyReplaceTheDestination) {
    Touch(dir / "src.txt", "source");
    Touch(dir / "dst.txt", "old");
    EXPECT_TRUE(GameUtility::SafeRenameFile(dir / "src.txt", dir / "dst.txt"));
    EXPECT_EQ(Read(dir / "dst.txt"), "source");
    EXPECT_FALSE(fs::exists(dir / "src.txt"));

    Touch(dir / "to/copy.txt", "older");
    EXPECT_TRUE(GameUtility::SafeCopyFile(dir / "dst.txt", dir / "to/copy.txt"));
    EXPECT_EQ(Read(dir / "to/copy.txt"), "source");
    // Neither "fresh" nor "fresh/dir" exists yet, so the copy has to create the folders itself.
    EXPECT_TRUE(GameUtility::SafeCopyFile(dir / "dst.txt", dir / "fresh/dir/copy.txt"));
    EXPECT_EQ(Read(dir / "dst.txt"), "source");
}

TEST_F(GameUtilityTest, ClearAndDeleteFolders) {
    Touch(dir / "tree/a.txt");
    Touch(dir / "tree/sub/b.txt");
    // A read-only file deep in the tree must not stop the folder from being cleared.
    fs::permissions(dir / "tree/sub/b.txt", fs::perms::owner_read, fs::perm_options::replace);
    EXPECT_TRUE(GameUtility::SafeClearDir(dir / "tree"));
    // Clearing removes the contents but keeps the folder itself, unlike SafeDeleteDir below.
    EXPECT_TRUE(fs::is_directory(dir / "tree"));
    EXPECT_TRUE(fs::is_empty(dir / "tree"));
    // Puts a file back so that the delete faces a folder that is not empty.
    Touch(dir / "tree/c.txt");
    EXPECT_TRUE(GameUtility::SafeDeleteDir(dir / "tree"));
    EXPECT_FALSE(fs::exists(dir / "tree"));
}

TEST_F(GameUtilityTest, ListingFilters) {
    // The names are picked to separate the filters: one extension in capitals, one file where
    // ".png" is not the last extension, and files at three depths.
    for (const char* f : {"a.png", "b.txt", "sub/c.PNG", "sub/d.lua", "sub/deeper/e.png.bytes"}) Touch(dir / f);
    // Turns a listing into something comparable. Paths are made relative to the temporary folder,
    // whose own name varies, and sorted, because directory iteration has no fixed order. `*paths`
    // needs a listing that holds a value, so this is only for folders that exist.
    auto names = [&](const GameUtility::Paths& paths) {
        std::vector<std::string> out;
        for (const auto& p : *paths) out.push_back(fs::relative(p, dir.path()).string());
        std::sort(out.begin(), out.end());
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(names(GameUtility::GetAllFilesInFolder(dir.str())),
              (V{"a.png", "b.txt", "sub/c.PNG", "sub/d.lua", "sub/deeper/e.png.bytes"}));
    // With false, the files whose extension is in the list are kept. Case is ignored, so "c.PNG"
    // passes, while "e.png.bytes" does not because its extension is ".bytes".
    EXPECT_EQ(names(GameUtility::GetSpecifyFilesInFolder(dir.str(), V{".png"}, false)), (V{"a.png", "sub/c.PNG"}));
    // With true the same list excludes instead, giving the other three of the five files.
    EXPECT_EQ(names(GameUtility::GetSpecifyFilesInFolder(dir.str(), V{".png"}, true)),
              (V{"b.txt", "sub/d.lua", "sub/deeper/e.png.bytes"}));
    // The pattern overload matches the file name and respects case: "*.png*" takes "e.png.bytes"
    // but not "c.PNG", the reverse of the extension list above.
    EXPECT_EQ(names(GameUtility::GetSpecifyFilesInFolder(dir.str(), std::string("*.png*"))),
              (V{"a.png", "sub/deeper/e.png.bytes"}));
    // Folders are listed at every depth, but the starting folder is not part of the result.
    EXPECT_EQ(names(GameUtility::GetAllDirsInFolder(dir.str())), (V{"sub", "sub/deeper"}));
}

TEST_F(GameUtilityTest, HotfixReplacesBothOverloadsOfOneNameAndClearingRestoresThem) {
    // Hooks live in a registry outside the fixture, so one set earlier in the same process could
    // otherwise still be active here.
    binding::HookRegistry::ClearAll();
    binding::LuaEnv env;
    Touch(dir / "a.png");
    std::string err;
    // One Lua function serves both overloads: it uses the path and takes the differing remaining
    // arguments as `...`. The table it returns becomes the list of paths.
    ASSERT_TRUE(env.DoString(R"(native.hotfix("GameUtility", "GetSpecifyFilesInFolder",
        function(path, ...) return { "hooked:" .. path } end))",
                             "hotfix", &err))
        << err;
    // The argument types select the overload: an optional list with a flag here, a pattern string
    // on the next call. Different paths, "p" and "q", show that each call reached the hook with
    // its own argument.
    EXPECT_EQ(GameUtility::GetSpecifyFilesInFolder("p", std::nullopt, false), (std::vector<std::string>{"hooked:p"}));
    EXPECT_EQ(GameUtility::GetSpecifyFilesInFolder("q", std::string("*")), (std::vector<std::string>{"hooked:q"}));
    // GetAllFilesInFolder has its own slot and still runs its body, which calls the hooked overload.
    EXPECT_EQ(GameUtility::GetAllFilesInFolder("r"), (std::vector<std::string>{"hooked:r"}));

    // Passing nil in place of a function removes the hook. The real body then runs again and finds
    // the single file a.png.
    ASSERT_TRUE(env.DoString(R"(native.hotfix("GameUtility", "GetSpecifyFilesInFolder", nil))", "clear", &err)) << err;
    EXPECT_EQ(GameUtility::GetSpecifyFilesInFolder(dir.str(), std::string("*.png"))->size(), 1u);

    ASSERT_TRUE(env.DoString(
        R"(native.hotfix("GameUtility", "SafeReadAllText", function() error("no reading today") end))", "fail", &err))
        << err;
    // An error raised in a hook must reach the C++ caller as an exception instead of turning into
    // an empty result, which would look like a missing file.
    try {
        GameUtility::SafeReadAllText(dir / "a.png");
        ADD_FAILURE() << "the hook's error did not reach the caller";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("no reading today"), std::string::npos);
    }
    // The remaining hook belongs to `env`, which is destroyed when the test returns, so it is
    // cleared while the environment still exists.
    binding::HookRegistry::ClearAll();
}

// The vectors are compared element by element, so the order of the slots matters as well as their
// names. The number after "__Hotfix" tells overloads apart: GetSpecifyFilesInFolder has slots 0
// and 1, and the other operations only 0.
TEST(GameUtilityHooks, SlotNamesFollowTheDeclaredOperations) {
    const std::vector<std::string> expected = {
        "_c__Hotfix0_ctor",
        "__Hotfix0_FormatToEnginePath",
        "__Hotfix0_FormatToSysFilePath",
        "__Hotfix0_FullPathToAssetPath",
        "__Hotfix0_GetFileExtension",
        "__Hotfix0_GetSpecifyFilesInFolder",
        "__Hotfix1_GetSpecifyFilesInFolder",
        "__Hotfix0_GetAllFilesInFolder",
        "__Hotfix0_GetAllDirsInFolder",
        "__Hotfix0_CheckFileAndCreateDirWhenNeeded",
        "__Hotfix0_CheckDirAndCreateWhenNeeded",
        "__Hotfix0_SafeWriteAllBytes",
        "__Hotfix0_SafeWriteAllLines",
        "__Hotfix0_SafeWriteAllText",
        "__Hotfix0_SafeReadAllBytes",
        "__Hotfix0_SafeReadAllLines",
        "__Hotfix0_SafeReadAllText",
        "__Hotfix0_DeleteDirectory",
        "__Hotfix0_SafeClearDir",
        "__Hotfix0_SafeDeleteDir",
        "__Hotfix0_SafeDeleteFile",
        "__Hotfix0_SafeRenameFile",
        "__Hotfix0_SafeCopyFile",
        "__Hotfix0_GetScreenShotPath",
        "__Hotfix0_CaptureScreen",
    };
    EXPECT_EQ(binding::HookRegistry::SlotNames("GameUtility"), expected);
}

}  // namespace

#include "engine/runtime/Application.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/PlayerPrefs.h"
#include "util/URLSetting.h"

namespace {

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        // app.json is written, and closed at the end of this statement, before Configure is given
        // the folder. The small 64 by 32 screen keeps the captured image small.
        std::ofstream(app / "app.json") << R"({"identifier": "test.shots", "screen": {"width": 64, "height": 32}})";
        engine::AppOptions options;
        options.appDir = app.path();
        options.persistentDir = persistent.path();
        options.cacheDir = cache.path();
        engine::Application::Configure(options);
        engine::Engine::Reset();
    }
    void TearDown() override { engine::Engine::Reset(); }

    // Asks for one screenshot and steps frames until the callback delivers its path, at most five.
    // An empty return means that no callback came in that time.
    std::string TakeOne() {
        std::string saved;
        GameUtility::Instance()->GetScreenShotPath([&](std::string path) { saved = std::move(path); });
        for (int i = 0; i < 5 && saved.empty(); ++i) engine::Engine::Step(0.016);
        return saved;
    }

    // Separate folders keep the app's files, the stored preferences and the screenshots apart, so
    // the checks on `cache` see only what the capture wrote.
    testsupport::TempDir app, persistent, cache;
    testsupport::LogCapture log;
};

TEST_F(ScreenshotTest, NamesCountUpAcrossRunsAndTheFileIsAPng) {
    const std::string first = TakeOne();
    EXPECT_EQ(first, cache / "shot_1.png");
    EXPECT_EQ(TakeOne(), cache / "shot_2.png");
    const std::string bytes = Read(first);
    // A PNG file opens with an eight-byte signature whose second to fourth bytes are the letters
    // "PNG", hence substr(1, 3) and the demand for more than eight bytes.
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    EXPECT_TRUE(log.Contains("Screenshot saved: " + first));

    // A later run reads the counter back from the stored preferences.
    engine::PlayerPrefs::Reload();
    engine::Engine::Reset();
    // Two shots were taken, so the next number is 3. A file already under that name must be
    // deleted and replaced, and the changed content below proves that it was.
    Touch(cache / "shot_3.png", "stale");
    EXPECT_EQ(TakeOne(), cache / "shot_3.png");
    EXPECT_TRUE(log.Contains("shot_3.png deleted first!"));
    EXPECT_NE(Read(cache / "shot_3.png"), "stale");
}

TEST_F(ScreenshotTest, FullPathToAssetPathMapsOnlyPathsUnderTheDataFolder) {
    const std::string data = engine::Application::dataPath();
    // The data folder's path is replaced by "Assets" and the rest is kept. A path outside that
    // folder gives no value rather than an unchanged path.
    EXPECT_EQ(GameUtility::FullPathToAssetPath(data + "/AssetsPackage/UI/a.prefab"),
              "Assets/AssetsPackage/UI/a.prefab");
    EXPECT_FALSE(GameUtility::FullPathToAssetPath("/elsewhere/a.prefab").has_value());
}

TEST(URLSettingTest, StringsReadAsNoneUntilSetAndWritesAreSeenAtOnce) {
    // The settings are static and shared by the whole process, so they are reset here and again at
    // the end to keep tests from affecting each other.
    URLSetting::Reset();
    EXPECT_FALSE(URLSetting::get_LOGIN_URL().has_value());
    EXPECT_FALSE(URLSetting::get_SERVER_MAINTAINCE().has_value());
    EXPECT_TRUE(URLSetting::UpdateTextConfig.empty());
    EXPECT_TRUE(URLSetting::LanTypeConfig.empty());
    URLSetting::set_SERVER_RESOURCE_URL(std::string("http://127.0.0.1/res/"));
    EXPECT_EQ(URLSetting::get_SERVER_RESOURCE_URL(), "http://127.0.0.1/res/");
    // An optional holding "" differs from one holding nothing: the comparison below would fail for
    // an unset value.
    URLSetting::set_SERVER_RESOURCE_URL(std::string());
    EXPECT_EQ(URLSetting::get_SERVER_RESOURCE_URL(), "") << "empty is a value, not none";
    URLSetting::Reset();
}

}  // namespace
