// The command line as users meet it: where help, version and errors go, and the exit codes.
#include <gtest/gtest.h>

#include <sstream>

#include "tools/cli/CommandLine.h"
#include "tools/run/PlayerTool.h"

namespace {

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

TEST(CommandLine, BadCommandLinesNameTheirFaultAndGiveTwo) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{}, "A subcommand is required"},
        {{"fly"}, "fly"},
        {{"run", "app", "--bogus"}, "--bogus"},
        {{"run"}, "APP_DIR"},
        {{"run", "app", "--frames", "-3"}, "--frames"},
        {{"run", "app", "--click", "10,20"}, "X,Y@FRAME"},
        {{"run", "app", "--touch", "press:10,20@3"}, "PHASE:X,Y@FRAME"},
        {{"pack", "project", "--nope"}, "--nope"},
        {{"serve", "dir", "--fail-status", "200"}, "--fail-status"},
        {{"serve", "dir", "--port"}, "--port"},
    };
    for (const auto& [args, named] : cases) {
        const Outcome o = Invoke(args);
        EXPECT_EQ(o.code, 2) << named;
        EXPECT_NE(o.err.find(named), std::string::npos) << o.err;
        EXPECT_TRUE(o.out.empty()) << o.out;
    }
}

TEST(CommandLine, ExecHandsEveryWordAfterTheScriptToIt) {
    // A missing script is the script's failure (1), not a command-line error: options after the
    // script name belong to the script.
    const Outcome o = Invoke({"exec", "/nonexistent/script.lua", "--verbose", "x"});
    EXPECT_EQ(o.code, 1);
}

}  // namespace
