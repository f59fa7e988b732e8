// The shell's touch and visual components for Lua.
#include "lua/ShellRegistration.h"

void RegisterUiComponentClasses(binding::LuaEnv&) {}
