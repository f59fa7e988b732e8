// gameshell: the command line. The parser and the verbs live in tools/; this file only hands
// them the words.
#include <iostream>
#include <string>
#include <vector>

#include "tools/cli/CommandLine.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return tools::RunCommandLine(args, std::cout, std::cerr);
}
