// The command line as users meet it: where help, version and errors go, and the exit codes.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tools/cli/CommandLine.h"
#include "tools/run/PlayerTool.h"

namespace {

// Runs the command line in process through RunCommandLine, with string streams in place of the
// real outputs, so that a test can check the exit code and both texts. Invoke makes the call and
// bundles the three results into an Outcome. The expectations form one contract: help and version
// give 0 and write to the standard output, a bad command line gives 2 and writes only to the error
// output, and a script that can't be run gives 1.
struct Outcome {
    int code;
    std::string out;
    std::string err;
};

Outcome Invoke(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = tools::RunCommandLine(args, out, err);
    return {code, out.str(), err.str()};
}

struct HelpCase {
    std::vector<std::string> args;
    const char* mentions;  // an option the usage must list
};

TEST(CommandLine, HelpOfTheToolAndEveryVerbGoesToStandardOutput) {
    const HelpCase cases[] = {
        {{"--help"}, "run"},
        {{"-h"}, "serve"},
        {{"run", "--help"}, "--record-audio"},
        {{"pack", "--help"}, "--app-version"},
        {{"serve", "--help"}, "--truncate-every"},
        {{"exec", "--help"}, "SCRIPT"},
    };
    for (const auto& c : cases) {
        const Outcome o = Invoke(c.args);
        EXPECT_EQ(o.code, 0) << c.args.back();
        EXPECT_NE(o.out.find(c.mentions), std::string::npos) << o.out;
        EXPECT_TRUE(o.err.empty()) << o.err;
    }
}

TEST(CommandLine, VersionGoesToStandardOutput) {
    const Outcome o = Invoke({"--version"});
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.out, std::string("gameshell ") + tools::ToolVersion() + "\n");
}

// Every message names the option (or word), the value and what is expected, in a few words.
TEST(CommandLine, BadCommandLinesNameTheirFaultAndGiveTwo) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{}, "a command is needed: run, pack, serve or exec"},
        {{"fly"}, "unknown command fly; expected run, pack, serve or exec"},
        {{"--bogus"}, "unknown option --bogus"},
        {{"--version", "extra"}, "--version takes nothing after it, not extra"},
        {{"run", "app", "--bogus"}, "--bogus"},
        {{"run"}, "APP_DIR"},
        {{"run", "app", "--frames", "-3"},
         "--frames: -3 is out of range; expected a whole number of frames, 0 or more"},
        {{"run", "app", "--frames", "abc"}, "--frames: abc is not a number"},
        {{"run", "app", "--frames", "2.5"}, "--frames: 2.5 is not a whole number"},
        {{"run", "app", "--frames", "99999999999999999999"}, "--frames: 99999999999999999999 is too large"},
        {{"run", "app", "--seconds", "nan"}, "--seconds: nan is not a number; expected seconds, 0 or more"},
        {{"run", "app", "--seconds", "inf"}, "--seconds: inf is not a finite number"},
        {{"run", "app", "--seconds", "-1"}, "--seconds: -1 is out of range"},
        {{"run", "app", "--seconds", "1e999"}, "--seconds: 1e999 is out of range"},
        {{"run", "app", "--game-seconds", "nan"}, "--game-seconds: nan is not a number"},
        {{"run", "app", "--screenshot-every", "x"}, "--screenshot-every: x is not a number"},
        {{"run", "app", "--click", "10,20"}, "X,Y@FRAME"},
        {{"run", "app", "--touch", "press:10,20@3"}, "PHASE:X,Y@FRAME"},
        {{"pack", "project", "--nope"}, "--nope"},
        {{"pack", "project"}, "nothing to write; give --packaged DIR and/or --server DIR"},
        {{"pack", "project", "--server", "s", "--version", "abc"}, "--version: abc is not a version; expected X.Y.Z"},
        {{"pack", "project", "--server", "s", "--app-version", "1.0"}, "--app-version: 1.0 is not a version"},
        {{"serve", "dir", "--fail-status", "200"}, "--fail-status: 200 is out of range; expected an HTTP error status"},
        {{"serve", "dir", "--port"}, "--port"},
        {{"serve", "dir", "--port", "70000"}, "--port: 70000 is out of range; expected a port from 0 to 65535"},
        {{"serve", "dir", "--delay", "soon"}, "--delay: soon is not a number; expected milliseconds"},
    };
    for (const auto& [args, named] : cases) {
        const Outcome o = Invoke(args);
        EXPECT_EQ(o.code, 2) << named;
        EXPECT_NE(o.err.find(named), std::string::npos) << o.err;
        EXPECT_TRUE(o.out.empty()) << o.out;
        // Limits in a few words, never a double's 300 digits.
        EXPECT_EQ(o.err.find("179769"), std::string::npos) << o.err;
    }
}

// The defaults a user meets are in the help: where the folders and the log go, what 0 means,
// where the screenshots land, and the exit statuses.
TEST(CommandLine, RunHelpStatesTheDefaults) {
    const Outcome o = Invoke({"run", "--help"});
    for (const char* fact :
         {"~/.local/share/gameshell/<identifier>", "gameshell.log", "(0: no limit)",
          "frame_<N>.png in the cache folder", "checked between frames", "3 when --frames or --seconds"}) {
        EXPECT_NE(o.out.find(fact), std::string::npos) << fact << "\n" << o.out;
    }
}

// A run that cannot start names what is missing and where.
TEST(CommandLine, RunOnAFolderThatIsNoApplicationSaysSo) {
    testsupport::TempDir dir;
    testing::internal::CaptureStderr();
    const Outcome o = Invoke({"run", dir.str()});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(err.find("no app.json found at " + (dir.path() / "app.json").string()), std::string::npos) << err;
    dir.Write("app.json", R"({"identifier": "test.noscene"})");
    testsupport::LogCapture log;
    EXPECT_EQ(Invoke({"run", dir.str(), "--persistent", dir / "p", "--cache", dir / "c"}).code, 1);
    EXPECT_TRUE(log.Contains("no launch scene Launch found at " + (dir.path() / "scenes/Launch.json").string()));
}

TEST(CommandLine, ExecHandsEveryWordAfterTheScriptToIt) {
    // A missing script is the script's failure (1), not a command-line error: options after the
    // script name belong to the script.
    const Outcome o = Invoke({"exec", "/nonexistent/script.lua", "--verbose", "x"});
    EXPECT_EQ(o.code, 1);
}

}  // namespace
