#include "lua/ShellModules.h"

#include "binding/LuaEnv.h"
#include "modules/crypt/CryptModule.h"
#include "modules/pb/PbModule.h"

extern "C" {
#include <lua5.4/lua-lpeg.h>
}

// Gives the environment each module's open function under its require name; nothing is opened
// here, since a preloaded module runs at its first require.
void RegisterShellModules(binding::LuaEnv& env) {
    env.AddBuildin("pb", luaopen_pb);
    env.AddBuildin("pb.buffer", luaopen_pb_buffer);
    env.AddBuildin("pb.slice", luaopen_pb_slice);
    env.AddBuildin("pb.io", luaopen_pb_io);
    env.AddBuildin("pb.conv", luaopen_pb_conv);
    env.AddBuildin("lpeg", luaopen_lpeg);
    env.AddBuildin("crypt", luaopen_crypt);
}
