// The engine's interface system as Lua sees it: canvases, graphics, texts, images, buttons, sliders, toggles.
#include "lua/ShellRegistration.h"

void RegisterUiClasses(binding::LuaEnv&) {}
