/*
 * Owns a Lua state from creation to closing. The constructor publishes the state in the shared
 * core and stores the environment's own address in the registry, which is how a bare C function
 * such as the module searcher gets back to the loaders. Running text, adding native modules and
 * stepping the collector each take the recursive lock first and then test the state pointer,
 * because closing nulls it while handles may still share the core.
 */
#include "binding/LuaEnv.h"

#include <lua.hpp>

#include "binding/ClassRegistry.h"
#include "binding/HookSlot.h"
#include "binding/Hotfix.h"
#include "binding/LuaRoutine.h"
#include "binding/LuaStack.h"

namespace binding {

namespace {

const char* const ENV_KEY = "binding.env";

// package.searchers entry that asks the environment's loaders.
int SearchLoaders(lua_State* L) {
    // A copy, because a loader may rewrite it: the rewritten name labels the chunk, while the "no
    // loader found" text keeps the name the script asked for.
    std::string name = luaL_checkstring(L, 1);
    LuaEnv* env = LuaEnv::FromState(L);
    std::optional<std::string> chunk;
    std::string error;
    try {
        if (env) chunk = env->FindModule(name);
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!error.empty()) return luaL_error(L, "%s", error.c_str());
    if (!chunk) {
        lua_pushfstring(L, "\n\tno loader found for '%s'", lua_tostring(L, 1));
        return 1;
    }
    if (luaL_loadbuffer(L, chunk->data(), chunk->size(), name.c_str()) != LUA_OK) {
        return luaL_error(L, "error loading module '%s':\n\t%s", name.c_str(), lua_tostring(L, -1));
    }
    // require passes this second value to the chunk, after the requested name.
    lua_pushstring(L, name.c_str());
    return 2;
}

}  // namespace

LuaEnv::LuaEnv() : core_(std::make_shared<LuaCore>()) {
    lua_State* L = luaL_newstate();
    core_->L = L;
    std::lock_guard lock(core_->mutex);
    luaL_openlibs(L);
    lua_pushlightuserdata(L, this);
    lua_setfield(L, LUA_REGISTRYINDEX, ENV_KEY);
    InstallSearcher();
    OpenNativeTable(L);
    InstallHotfix(*this);
    InstallRoutineWaits(*this);
}

// The owner goes away: nothing can still run in the state, whatever the count says.
LuaEnv::~LuaEnv() {
    std::lock_guard lock(core_->mutex);
    Close();
}

LuaEnv* LuaEnv::FromState(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, ENV_KEY);
    auto* env = static_cast<LuaEnv*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return env;
}

void LuaEnv::InstallSearcher() {
    lua_State* L = core_->L;
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "searchers");
    // Our loaders come right after the preload searcher, before the file searchers.
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, -1));
    // Goes from the top down so that no entry is overwritten before it is copied: with four
    // searchers, 4 moves to 5, 3 to 4 and 2 to 3, which frees slot 2.
    for (lua_Integer i = n; i >= 2; --i) {
        lua_rawgeti(L, -1, i);
        lua_rawseti(L, -2, i + 1);
    }
    lua_pushcfunction(L, SearchLoaders);
    lua_rawseti(L, -2, 2);
    lua_pop(L, 2);
}

bool LuaEnv::DoString(std::string_view text, const std::string& chunkName, std::string* error) {
    std::lock_guard lock(core_->mutex);
    lua_State* L = core_->L;
    if (!L) {
        if (error) *error = "the Lua environment has been disposed";
        return false;
    }
    RunningScope running(*core_);
    StackGuard guard(L);
    lua_pushcfunction(L, MessageHandler);
    const int handler = lua_gettop(L);
    int status = luaL_loadbuffer(L, text.data(), text.size(), chunkName.c_str());
    if (status == LUA_OK) status = lua_pcall(L, 0, 0, handler);
    if (status != LUA_OK) {
        if (error) *error = ErrorText(L, -1);
        return false;
    }
    return true;
}

void LuaEnv::AddLoader(Loader loader) { loaders_.push_back(std::move(loader)); }

// The loaders share one string, so a name rewritten by a loader that then returns nothing is what
// the next loader sees.
std::optional<std::string> LuaEnv::FindModule(std::string& moduleName) {
    for (auto& loader : loaders_) {
        if (auto chunk = loader(moduleName)) return chunk;
    }
    return std::nullopt;
}

void LuaEnv::AddBuildin(const std::string& name, NativeModule open) {
    std::lock_guard lock(core_->mutex);
    lua_State* L = core_->L;
    if (!L) return;
    // The preload searcher stays in slot 1, so a module registered here wins over a loader's
    // script of the same name.
    luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_PRELOAD_TABLE);
    lua_pushcfunction(L, open);
    lua_setfield(L, -2, name.c_str());
    lua_pop(L, 1);
}

void LuaEnv::Tick() {
    std::lock_guard lock(core_->mutex);
    if (core_->L) lua_gc(core_->L, LUA_GCSTEP, 0);
}

bool LuaEnv::IsRunning() const {
    std::lock_guard lock(core_->mutex);
    lua_State* L = core_->L;
    if (!L) return false;
    lua_Debug ar;
    // The count covers coroutines; the stack test adds calls on the main state that made no
    // RunningScope.
    return core_->running > 0 || lua_getstack(L, 0, &ar) != 0;
}

bool LuaEnv::Dispose() {
    std::lock_guard lock(core_->mutex);
    if (!core_->L) return true;
    if (IsRunning()) return false;
    Close();
    return true;
}

void LuaEnv::Close() {
    if (!core_->L) return;
    // Hooks filled by this environment would only fail from now on: empty them, so the
    // operations run their own bodies again until the next environment fills them.
    HookRegistry::ClearFunctionsOf(core_.get());
    lua_State* L = core_->L;
    // Nulled before lua_close because finalizers run during the close: a function handle released
    // by one of them finds no state and leaves the registry alone.
    core_->L = nullptr;
    lua_close(L);
}

}  // namespace binding
