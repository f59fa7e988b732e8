// gameshell: the command line. Each verb lives in tools/; this file only dispatches.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/exec/ExecTool.h"
#include "tools/pack/PackTool.h"
#include "tools/run/PlayerTool.h"
#include "tools/serve/ServeTool.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: gameshell <command> [options]\n"
                 "  run APP_DIR [--persistent DIR] [--cache DIR] [--frames N] [--seconds S]\n"
                 "              [--auto-confirm] [--screenshot-every N]\n"
                 "  pack PROJECT_DIR --packaged DIR --server DIR [--version X.Y.Z]\n"
                 "  serve DIR [options]\n"
                 "  exec SCRIPT.lua [ARGS]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string verb = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (verb == "run") return tools::RunPlayerCommand(args);
    if (verb == "pack") return tools::RunPack(args);
    if (verb == "serve") return tools::RunServe(args);
    if (verb == "exec") return tools::RunExec(args);
    return Usage();
}
