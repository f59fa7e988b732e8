// Audio for Lua: the audio manager, its players and the engine's audio clips and sources.
#include "lua/ShellRegistration.h"

void RegisterAudioClasses(binding::LuaEnv&) {}
