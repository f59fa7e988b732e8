// gameshell: the command line. Each verb lives in tools/ or launch/; this file only dispatches.
#include <cstdio>
#include <cstring>
#include <string>

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: gameshell <command> [options]\n"
                 "  run APP_DIR [options]        run the game in APP_DIR\n"
                 "  pack PROJECT_DIR --packaged DIR --server DIR [--version X.Y.Z]\n"
                 "  exec SCRIPT.lua [ARGS]       run a Lua script in a shell environment\n"
                 "  serve DIR [options]          serve DIR over HTTP for development\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string verb = argv[1];
    (void)verb;
    return Usage();
}
