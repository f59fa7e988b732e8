// Whole-or-nothing writes: what happens to the target and its folder on success and on failure.
#include "engine/runtime/AtomicFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/TempDir.h"

namespace {

using engine::AtomicFile;
namespace fs = std::filesystem;

// The order of directory_iterator is unspecified, so names are sorted to allow comparison with a
// fixed list.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(AtomicFileTest, FailuresLeaveTheTargetAndNoTemporary) {
    testsupport::TempDir dir;
    dir.Write("a/target", "old");
    dir.Write("plain", "a file where a folder is expected");
    // The cases run in order on the same folder, so the checks after the loop see the result of
    // all of them together.
    struct Case {
        const char* what;
        std::string path;
        AtomicFile::Folders folders;
        bool ok;
    } cases[] = {
        {"replaces", (dir / "a/target").string(), AtomicFile::Folders::MustExist, true},
        {"missing folder", (dir / "missing/target").string(), AtomicFile::Folders::MustExist, false},
        {"missing folder, created", (dir / "made/deep/target").string(), AtomicFile::Folders::Create, true},
        {"folder is a file", (dir / "plain/target").string(), AtomicFile::Folders::Create, false},
        {"target is a folder", (dir / "a").string(), AtomicFile::Folders::MustExist, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_EQ(AtomicFile::Write(c.path, std::string_view("new"), error, c.folders), c.ok);
        // The error text must be filled exactly when the write fails; a success with a message
        // counts as wrong too.
        EXPECT_EQ(error.empty(), c.ok) << error;
    }
    EXPECT_EQ(dir.Read("a/target"), "new");
    EXPECT_EQ(dir.Read("made/deep/target"), "new");
    // A temporary file left behind would appear as an extra name. Both folders are listed because
    // one case aims at the folder "a" itself, whose siblings are in the top folder.
    EXPECT_EQ(Names(dir / "a"), std::vector<std::string>{"target"});
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a", "made", "plain"}));
}

}  // namespace
