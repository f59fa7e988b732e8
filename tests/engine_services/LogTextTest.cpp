// What leaves in a log line: addresses without their credentials, control bytes and bytes that
// are not UTF-8 escaped, everything else as it was.
#include <gtest/gtest.h>

#include <string>

#include "engine/runtime/Debug.h"
#include "engine/runtime/LogText.h"
#include "tests/support/LogCapture.h"

namespace engine {
namespace {

TEST(LogText, CredentialsAreDroppedAndControlBytesEscaped) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"from url : http://user:pw@cdn.example/res/a", "from url : http://cdn.example/res/a"},
        {"https://a:b@c@host:8080?x=1 and ftp://u@h/p", "https://host:8080?x=1 and ftp://h/p"},
        {"mail me at a@b.c, see http://host/x@y", "mail me at a@b.c, see http://host/x@y"},
        {"no address ://@", "no address ://"},
        {"name\x1b]0;title\x07.assetbundle", "name\\x1b]0;title\\x07.assetbundle"},
        {"clear\x1b[2J\r", "clear\\x1b[2J\\x0d"},
        {"line one\nline\ttwo\r\nthree", "line one\nline\ttwo\r\nthree"},
        {"del\x7f", "del\\x7f"},
        {"caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac", "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac"},
        {"c1 \xc2\x9b"
         "2J",
         "c1 \\xc2\\x9b2J"},
        {"bad \xff\xfe and cut \xe6\x97", "bad \\xff\\xfe and cut \\xe6\\x97"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
    };
    for (const auto& c : cases) EXPECT_EQ(LogText::Printable(c.in), c.out) << c.in;
}

TEST(LogText, EveryLogLineLeavesPrintable) {
    testsupport::LogCapture log;
    Debug::LogError("Refused \x1b[2J http://u:secret@h/x");
    ASSERT_EQ(log.Texts().size(), 1u);
    EXPECT_EQ(log.Texts()[0], "Refused \\x1b[2J http://h/x");
}

}  // namespace
}  // namespace engine
