#pragma once
// native.hotfix(class, name, fn) / native.hotfix(class, {name = fn, ...}): fills or clears hook
// slots from Lua, then opens the class's non-public members to Lua. Defined in every new
// environment by a short Lua script over two native helpers.
namespace binding {

class LuaEnv;

void InstallHotfix(LuaEnv& env);

}  // namespace binding
