#pragma once
// The gameshell command line: one parser (CLI11) for the tool and its verbs run, pack, serve and
// exec. `--help` on the tool or a verb prints the usage to `out` and gives 0, `--version` prints
// the tool's version; a bad command line (an unknown option is named) goes to `err` and gives 2.
// Otherwise the verb runs and its exit code is returned.
#include <iosfwd>
#include <string>
#include <vector>

namespace tools {

// `args` are the words after the program name.
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

const char* ToolVersion();

}  // namespace tools
