// A body sink continuing a partial file: the kept bytes count in the size and the hash, a partial
// at or over its ceiling is emptied, and a link at the path is never followed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/web/BodySink.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

Hash128 HashOf(const std::string& text) {
    return Hash128::Compute(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

TEST(BodySinkTest, APartialIsContinuedWithinItsCeilingAndNeverThroughALink) {
    testsupport::TempDir dir;
    const fs::path file = dir.path() / "body";
    struct Case {
        const char* what;
        std::uint64_t ceiling;
        std::uint64_t kept;  // bytes of "first " kept
    };
    const Case cases[] = {{"no ceiling", 0, 6}, {"under the ceiling", 7, 6}, {"at the ceiling", 6, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(file, "first ");
        BodySink sink;
        ASSERT_TRUE(sink.OpenPartial(file.string(), c.ceiling));
        EXPECT_EQ(sink.resumed(), c.kept);
        ASSERT_TRUE(sink.Append("rest", 4));
        ASSERT_TRUE(sink.Close());
        const std::string expected = std::string("first ").substr(0, c.kept) + "rest";
        EXPECT_EQ(Read(file), expected);
        EXPECT_EQ(sink.size(), expected.size());
        EXPECT_EQ(sink.hash(), HashOf(expected));
    }
    {
        // Reset (a server that sent the whole body) drops the kept bytes.
        Write(file, "first ");
        BodySink sink;
        ASSERT_TRUE(sink.OpenPartial(file.string(), 0));
        sink.Reset();
        ASSERT_TRUE(sink.Append("whole", 5));
        ASSERT_TRUE(sink.Close());
        EXPECT_EQ(Read(file), "whole");
        EXPECT_EQ(sink.hash(), HashOf("whole"));
    }
    {
        // A planted link: its target is neither read as the partial nor written.
        const fs::path target = dir.path() / "elsewhere";
        Write(target, "secret ");
        fs::remove(file);
        fs::create_symlink(target, file);
        BodySink sink;
        ASSERT_TRUE(sink.OpenPartial(file.string(), 0));
        EXPECT_EQ(sink.resumed(), 0u);
        ASSERT_TRUE(sink.Append("body", 4));
        ASSERT_TRUE(sink.Close());
        EXPECT_FALSE(fs::is_symlink(fs::symlink_status(file)));
        EXPECT_EQ(Read(file), "body");
        EXPECT_EQ(Read(target), "secret ");
    }
    {
        // No file yet: a new one.
        fs::remove(file);
        BodySink sink;
        ASSERT_TRUE(sink.OpenPartial(file.string(), 0));
        EXPECT_EQ(sink.resumed(), 0u);
    }
}

}  // namespace
}  // namespace engine
