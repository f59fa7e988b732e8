#pragma once
// The native Lua modules the shell offers every environment, registered in package.preload in
// this order: "pb", "pb.buffer", "pb.slice", "pb.io", "pb.conv", "lpeg", "crypt".
namespace binding {
class LuaEnv;
}

void RegisterShellModules(binding::LuaEnv& env);
