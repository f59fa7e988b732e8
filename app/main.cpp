// gameshell: the command line. The parser and the verbs live in tools/; this file only hands
// them the words.
#include <iostream>
#include <string>
#include <vector>

#include "engine/runtime/Engine.h"
#include "tools/cli/CommandLine.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int status = tools::RunCommandLine(args, std::cout, std::cerr);
    // The scene's objects go while the engine's registries still live: left to static
    // destruction, a component's destructor could reach a registry destroyed before it.
    engine::Engine::Reset();
    return status;
}
