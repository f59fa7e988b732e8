#pragma once
// `gameshell exec SCRIPT.lua [ARGS]`: runs a Lua file in a shell environment — the native
// modules, the registered shell and engine classes (a script steps the frame loop itself through
// native.Engine.Engine.Step) — with ARGS in the global `arg` table as the standalone interpreter
// gives them, `require` searching the script's folder before package.path. The exit status is 0
// when the script ends, 1 when it raises, and os.exit's status when it calls os.exit.
#include <string>
#include <vector>

namespace tools {

int RunExec(const std::vector<std::string>& args);

}  // namespace tools
