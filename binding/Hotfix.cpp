/*
 * Installs native.hotfix, which puts Lua functions into hook slots and then opens the class's
 * private members. The Lua script turns method names into slot names and reports unknown ones,
 * while three C functions passed to it as arguments do the registry work. The global native table
 * must exist before installation.
 */
#include "binding/Hotfix.h"

#include <memory>
#include <string>

#include <lua.hpp>

#include "binding/ClassRegistry.h"
#include "binding/HookSlot.h"
#include "binding/LuaEnv.h"
#include "binding/LuaFunction.h"

namespace binding {

namespace {

// sethook(className, slotName, fn or nil) -> true when the slot exists.
int SetHook(lua_State* L) {
    std::string className = ClassNameOf(L, 1);
    const char* slotName = luaL_checkstring(L, 2);
    HookSlot* slot = HookRegistry::Find(className, slotName);
    if (!slot) {
        lua_pushboolean(L, 0);
        return 1;
    }
    // Stays null when argument 3 is not a function; storing null empties the slot, so the
    // operation's own body runs again.
    std::shared_ptr<LuaFunction> fn;
    if (lua_isfunction(L, 3)) {
        LuaEnv* env = LuaEnv::FromState(L);
        if (!env) return luaL_error(L, "hotfix: no environment");
        fn = std::make_shared<LuaFunction>(env->Core(), L, 3);
    }
    slot->Store(std::move(fn));
    lua_pushboolean(L, 1);
    return 1;
}

int OpenPrivate(lua_State* L) {
    std::string className = ClassNameOf(L, 1);
    OpenPrivateMembers(L, className);
    return 0;
}

int ClassName(lua_State* L) {
    std::string name = ClassNameOf(L, 1);
    if (name.empty()) lua_pushnil(L);
    else lua_pushstring(L, name.c_str());
    return 1;
}

// For "GetBuffer", slot __Hotfix0_GetBuffer must exist or an error is raised at the caller of
// native.hotfix; overloads 1 to 99 are then tried and missing ones ignored. With a table of names,
// an error leaves the hooks already set in place and skips openprivate.
const char* const HOTFIX_SCRIPT = R"lua(
local sethook, openprivate, classname = ...

local function set_one(cls, cname, name, fn)
  if type(fn) ~= "function" then fn = nil end
  if name == ".ctor" then
    if not sethook(cname, "_c__Hotfix0_ctor", fn) then
      error("can not find constructor of " .. cname, 3)
    end
    return
  end
  if not sethook(cname, "__Hotfix0_" .. name, fn) then
    error("can not find method " .. tostring(name) .. " in " .. cname, 3)
  end
  for i = 1, 99 do
    sethook(cname, "__Hotfix" .. i .. "_" .. name, fn)
  end
end

function native.hotfix(cls, name, fn)
  local cname = classname(cls)
  if not cname then error("hotfix: a class or a class name expected", 2) end
  if type(name) == "table" then
    for k, v in pairs(name) do set_one(cls, cname, k, v) end
  else
    set_one(cls, cname, name, fn)
  end
  openprivate(cname)
end
)lua";

}  // namespace

void InstallHotfix(LuaEnv& env) {
    lua_State* L = env.L();
    if (luaL_loadbuffer(L, HOTFIX_SCRIPT, std::char_traits<char>::length(HOTFIX_SCRIPT), "=hotfix") != LUA_OK) {
        lua_pop(L, 1);
        return;
    }
    // The push order must match the script's first line: sethook, openprivate, classname.
    lua_pushcfunction(L, SetHook);
    lua_pushcfunction(L, OpenPrivate);
    lua_pushcfunction(L, ClassName);
    lua_call(L, 3, 0);
}

}  // namespace binding
