#include "tools/exec/ExecTool.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <lua.hpp>

#include "binding/LuaEnv.h"
#include "engine/platform/PlatformServices.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Engine.h"
#include "engine/skeleton/SkeletonDataAsset.h"
#include "engine/ui/UiTypes.h"
#include "lua/ShellModules.h"
#include "lua/ShellRegistration.h"

namespace fs = std::filesystem;

namespace tools {

namespace {

// os.exit unwinds the script instead of ending the process under the environment's feet: it
// raises this marker, which the runner recognises and turns into the exit status. The status is
// also recorded here, because the marker may not survive the way up (a hotfix body's error
// becomes a message on the binding's error path) and a pcall may catch it: from the exit on,
// a count hook raises the marker again at every instruction, so no Lua code runs any more.
const char* const EXIT_MARKER = "gameshell.exec.exit";
int requestedExit = -1;  // the status of the first os.exit, -1 while none was called

int RaiseExit(lua_State* L) {
    lua_newtable(L);
    lua_pushboolean(L, 1);
    lua_setfield(L, -2, EXIT_MARKER);
    lua_pushinteger(L, requestedExit);
    lua_setfield(L, -2, "status");
    return lua_error(L);
}

void ExitHook(lua_State* L, lua_Debug*) { RaiseExit(L); }

int ScriptExit(lua_State* L) {
    int status = 0;
    if (lua_isboolean(L, 1)) {
        status = lua_toboolean(L, 1) ? 0 : 1;
    } else if (!lua_isnoneornil(L, 1)) {
        status = static_cast<int>(luaL_checkinteger(L, 1));
    }
    if (requestedExit < 0) requestedExit = status;
    lua_sethook(L, ExitHook, LUA_MASKCOUNT, 1);
    return RaiseExit(L);
}

// The message handler of the protected call: an exit marker passes through untouched, any
// other error gets a traceback.
int Traceback(lua_State* L) {
    if (lua_istable(L, 1)) {
        lua_getfield(L, 1, EXIT_MARKER);
        const bool isExit = lua_toboolean(L, -1);
        lua_pop(L, 1);
        if (isExit) return 1;
    }
    const char* msg = lua_tostring(L, 1);
    if (!msg) {
        if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) return 1;
        msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
    luaL_traceback(L, L, msg, 1);
    return 1;
}

void SetArgs(lua_State* L, const std::vector<std::string>& args) {
    lua_createtable(L, static_cast<int>(args.size()), 2);
    lua_pushstring(L, "gameshell");
    lua_rawseti(L, -2, -1);
    for (std::size_t i = 0; i < args.size(); ++i) {
        lua_pushlstring(L, args[i].data(), args[i].size());
        lua_rawseti(L, -2, static_cast<lua_Integer>(i));  // arg[0] is the script
    }
    lua_setglobal(L, "arg");
}

void PrependPackagePath(lua_State* L, const fs::path& dir) {
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "path");
    std::string path = (dir / "?.lua").string() + ";" + (dir / "?" / "init.lua").string() + ";" +
                       (lua_isstring(L, -1) ? lua_tostring(L, -1) : "");
    lua_pop(L, 1);
    lua_pushlstring(L, path.data(), path.size());
    lua_setfield(L, -2, "path");
    lua_pop(L, 1);
}

int RunScript(binding::LuaEnv& env, const std::string& script, const std::vector<std::string>& args) {
    std::ifstream in(script, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "gameshell exec: cannot open %s\n", script.c_str());
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const std::string source = text.str();

    std::lock_guard lock(env.Mutex());
    lua_State* L = env.L();
    requestedExit = -1;
    SetArgs(L, args);
    PrependPackagePath(L, fs::absolute(script).parent_path());
    lua_getglobal(L, "os");
    lua_pushcfunction(L, ScriptExit);
    lua_setfield(L, -2, "exit");
    lua_pop(L, 1);

    lua_pushcfunction(L, Traceback);
    const int handler = lua_gettop(L);
    const std::string chunkName = "@" + script;
    if (luaL_loadbuffer(L, source.data(), source.size(), chunkName.c_str()) != LUA_OK) {
        std::fprintf(stderr, "gameshell exec: %s\n", lua_tostring(L, -1));
        lua_settop(L, 0);
        return 1;
    }
    for (std::size_t i = 1; i < args.size(); ++i) lua_pushlstring(L, args[i].data(), args[i].size());
    const int rc = lua_pcall(L, static_cast<int>(args.size()) - 1, 0, handler);
    int status = 0;
    if (requestedExit >= 0) {
        status = requestedExit;
    } else if (rc != LUA_OK) {
        if (lua_istable(L, -1)) {
            lua_getfield(L, -1, "status");
            status = static_cast<int>(lua_tointeger(L, -1));
        } else {
            std::fprintf(stderr, "gameshell exec: %s\n", lua_tostring(L, -1));
            status = 1;
        }
    }
    lua_sethook(L, nullptr, 0, 0);
    lua_settop(L, 0);
    return status;
}

}  // namespace

int RunExec(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::fprintf(stderr, "usage: gameshell exec SCRIPT.lua [ARGS]\n");
        return 2;
    }
    engine::Engine::Reset();
    engine::RegisterRenderTypes();
    engine::RegisterUiTypes();
    engine::RegisterSkeletonTypes();
    engine::PlatformServices::Attach();
    int status = 1;
    {
        binding::LuaEnv env;
        RegisterShellModules(env);
        RegisterShellClasses(env);
        status = RunScript(env, args[0], args);
        env.Dispose();
    }
    engine::Engine::Reset();
    return status;
}

}  // namespace tools
