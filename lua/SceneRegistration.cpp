// The scene manager, scenes and asynchronous operations as scripts use them: loading by name,
// single or additive, at once or asynchronously, unloading, the active scene, and the
// scene-loaded and scene-unloaded events (SceneManager.sceneLoaded('+', fn)).
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "binding/Class.h"
#include "binding/ClassRegistry.h"
#include "binding/Enum.h"
#include "binding/LuaStack.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/runtime/Debug.h"
#include "engine/runtime/LoadOperation.h"
#include "lua/ShellRegistration.h"

namespace {

using engine::LoadOperation;
using engine::LoadSceneMode;
using engine::Scene;
using engine::SceneManager;

// Neither facade is instantiated here. Each only gives binding::Class a distinct type on which to
// hang a class table made of static members.
struct SceneManagerFacade {};
struct SceneUtilityFacade {};

// Registry key of the link's metatable. RegisterSceneEvents creates the metatable under this name
// and LinkGc checks its argument against it, so both must use the same string.
constexpr const char* LINK_METATABLE = "gameshell.SceneEventLink";

// One environment's subscriptions to the scene manager's two events. The userdata lives in the
// environment's registry; its __gc unsubscribes, so a closed environment is never called.
struct SceneEventLink {
    int loadedId = 0;
    int unloadedId = 0;
    // A third id, for activeSceneChanged, held and released like the other two. Each id stays 0
    // until its Add call has returned.
    int activeId = 0;
};

// Runs as the link's finalizer. RegisterSceneEvents anchors the link in the registry, so this
// normally happens while the state is closing.
int LinkGc(lua_State* L) {
    auto* link = static_cast<SceneEventLink*>(luaL_checkudata(L, 1, LINK_METATABLE));
    SceneManager::RemoveSceneLoaded(link->loadedId);
    SceneManager::RemoveSceneUnloaded(link->unloadedId);
    SceneManager::RemoveActiveSceneChanged(link->activeId);
    return 0;
}

// Calls every listener of the table at `tableRef` with the arguments PushArgs pushes; a listener
// that raises is logged and the others still run.
template <class PushArgs>
void Dispatch(const std::weak_ptr<binding::LuaCore>& weak, int tableRef, const char* event, PushArgs pushArgs) {
    // The engine's callbacks hold only a weak pointer, so a subscription does not keep an
    // environment alive. Once locked, `core` is declared before the mutex guard and so outlives
    // it: the mutex is released before the core can go.
    auto core = weak.lock();
    if (!core) return;
    std::lock_guard lock(core->mutex);
    lua_State* L = core->L;
    // The state is read only under the mutex, and a core that no longer has one is skipped.
    if (!L) return;
    binding::RunningScope running(*core);
    // The handler, the listener table and its copy are not popped at the end of this function;
    // clearing them is left to this guard.
    binding::StackGuard guard(L);
    lua_pushcfunction(L, binding::MessageHandler);
    // lua_pcall takes the message handler as a stack index. It sits below everything pushed later,
    // so this absolute index stays right for each call in the loop.
    const int handler = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, tableRef);
    // A copy, so a listener may add or remove listeners.
    const int listeners = lua_gettop(L);
    // The raw length equals the number of listeners only because EventFunction keeps the table
    // free of gaps.
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, listeners));
    lua_createtable(L, static_cast<int>(n), 0);
    for (lua_Integer i = 1; i <= n; ++i) {
        lua_rawgeti(L, listeners, i);
        lua_rawseti(L, -2, i);
    }
    const int copy = lua_gettop(L);
    // The loop walks the copy, so changes made by a listener count from the next event on. With
    // listeners {a, b}, if a removes b, b is still called this time; one added by a is not.
    for (lua_Integer i = 1; i <= n; ++i) {
        lua_rawgeti(L, copy, i);
        // The arguments are pushed anew for each listener, since lua_pcall consumes the function
        // and its arguments. The count returned must match what was pushed.
        const int argc = pushArgs(L);
        if (lua_pcall(L, argc, 0, handler) != LUA_OK) {
            engine::Debug::LogError(std::string("SceneManager.") + event + ": " + binding::ErrorText(L, -1));
            // A failed call leaves exactly one value, the error, which the log has just read. A
            // successful one leaves nothing, as zero results are requested.
            lua_pop(L, 1);
        }
    }
}

// The event function: event('+', fn) adds a listener, event('-', fn) removes its last addition.
int EventFunction(lua_State* L) {
    const char* verb = luaL_checkstring(L, 1);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    // The upvalue is the same table that Dispatch reaches through the registry reference, so a
    // change here is what the next event sees. Being a pseudo-index, it does not shift as values
    // are pushed.
    const int listeners = lua_upvalueindex(1);
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, listeners));
    if (verb[0] == '+' && verb[1] == '\0') {
        lua_pushvalue(L, 2);
        // No check for duplicates: a function added twice is called twice per event and needs two
        // removals.
        lua_rawseti(L, listeners, n + 1);
        return 0;
    }
    if (verb[0] != '-' || verb[1] != '\0')
        return luaL_error(L, "SceneManager event: '+' or '-' expected, got '%s'", verb);
    // Searching from the end finds the latest of several equal entries. Removing f from {f, g, f}
    // clears slot 3 and leaves {f, g}. A function that is not in the table is ignored without an
    // error.
    for (lua_Integer i = n; i >= 1; --i) {
        lua_rawgeti(L, listeners, i);
        // Raw equality on functions is identity, so a script must pass the same function value it
        // added; a new closure with the same body does not match.
        const bool same = lua_rawequal(L, -1, 2);
        lua_pop(L, 1);
        if (!same) continue;
        // Moves the later entries down one slot so that order is kept and no hole appears.
        // Removing a from {a, b, c} gives {b, c, c}, and clearing slot 3 then leaves {b, c}.
        for (lua_Integer j = i; j < n; ++j) {
            lua_rawgeti(L, listeners, j + 1);
            lua_rawseti(L, listeners, j);
        }
        lua_pushnil(L);
        lua_rawseti(L, listeners, n);
        break;
    }
    return 0;
}

// Pushes a new listener table, leaves its registry reference in `ref`.
void NewListenerTable(lua_State* L, int& ref) {
    lua_newtable(L);
    // luaL_ref pops the value it stores, so a second reference is pushed first; the one that
    // remains becomes the upvalue of the event function.
    lua_pushvalue(L, -1);
    ref = luaL_ref(L, LUA_REGISTRYINDEX);
}

// Needs the SceneManager class to be registered already, because the event functions are set as
// fields on its table. Each run creates its own listener tables and its own link.
void RegisterSceneEvents(binding::LuaEnv& env) {
    std::lock_guard lock(env.Mutex());
    lua_State* L = env.L();
    if (!L) return;
    binding::StackGuard guard(L);
    std::weak_ptr<binding::LuaCore> weak = env.Core();
    binding::PushDeclaredClassTable(L, "Engine.SceneManagement.SceneManager");
    const int cls = lua_gettop(L);
    int loadedRef = LUA_NOREF, unloadedRef = LUA_NOREF, activeRef = LUA_NOREF;
    NewListenerTable(L, loadedRef);
    // The closure takes the listener table off the stack and lua_setfield takes the closure, so
    // the class table is on top again before the next event is set up.
    lua_pushcclosure(L, EventFunction, 1);
    lua_setfield(L, cls, "sceneLoaded");
    NewListenerTable(L, unloadedRef);
    lua_pushcclosure(L, EventFunction, 1);
    lua_setfield(L, cls, "sceneUnloaded");
    NewListenerTable(L, activeRef);
    lua_pushcclosure(L, EventFunction, 1);
    lua_setfield(L, cls, "activeSceneChanged");

    auto* link = static_cast<SceneEventLink*>(lua_newuserdatauv(L, sizeof(SceneEventLink), 0));
    *link = SceneEventLink{};
    // Returns 0 when this state already has the metatable, but pushes it either way, so the stack
    // is the same on both paths.
    if (luaL_newmetatable(L, LINK_METATABLE)) {
        lua_pushcfunction(L, LinkGc);
        lua_setfield(L, -2, "__gc");
    }
    // Lua marks an object for finalization only if __gc is in the metatable at this moment, so the
    // field has to be filled in before. The link's ids were zeroed earlier too, so LinkGc cannot
    // read uninitialized memory.
    lua_setmetatable(L, -2);
    // The callback captures the table's registry reference, a plain integer, rather than a
    // lua_State, which might be closed by the time the event fires. Listeners receive the scene
    // and the mode as an integer.
    link->loadedId = SceneManager::AddSceneLoaded([weak, loadedRef](Scene* scene, LoadSceneMode mode) {
        Dispatch(weak, loadedRef, "sceneLoaded", [scene, mode](lua_State* S) {
            binding::Push(S, scene);
            lua_pushinteger(S, static_cast<lua_Integer>(mode));
            return 2;
        });
    });
    link->unloadedId = SceneManager::AddSceneUnloaded([weak, unloadedRef](Scene* scene) {
        Dispatch(weak, unloadedRef, "sceneUnloaded", [scene](lua_State* S) {
            binding::Push(S, scene);
            return 1;
        });
    });
    link->activeId = SceneManager::AddActiveSceneChanged([weak, activeRef](Scene* previous, Scene* next) {
        Dispatch(weak, activeRef, "activeSceneChanged", [previous, next](lua_State* S) {
            binding::Push(S, previous);
            binding::Push(S, next);
            return 2;
        });
    });
    // Without this reference the collector could finalize the link while scripts still run, and
    // LinkGc would end all three subscriptions. The returned key is dropped because nothing
    // releases the link early.
    luaL_ref(L, LUA_REGISTRYINDEX);  // the link lives as long as the state
}

// Serves both as GetSceneByName and as the lookup for the overload of UnloadSceneAsync that takes
// a name.
Scene* SceneNamed(const std::string& name) { return SceneManager::GetSceneByName(name); }

void RegisterSceneManager(binding::LuaEnv& env) {
    binding::Enum<LoadSceneMode>(env, "Engine.SceneManagement.LoadSceneMode", {{"Single", 0}, {"Additive", 1}});
    // A script may hold a scene after it was destroyed, so isLoaded and IsValid both test
    // IsDestroyed and read false from then on.
    binding::Class<Scene>(env, "Engine.SceneManagement.Scene")
        .Property("name", [](Scene& s) { return s.name(); })
        .Property("path", [](Scene& s) { return s.path(); })
        .Property("buildIndex", [](Scene& s) { return s.buildIndex(); })
        .Property("isLoaded", [](Scene& s) { return s.isLoaded() && !s.IsDestroyed(); })
        .Property("rootCount", [](Scene& s) { return static_cast<int>(s.rootCount()); })
        .Method("IsValid", [](Scene& s) { return !s.IsDestroyed(); })
        .Method("GetRootGameObjects", [](Scene& s) { return s.GetRootGameObjects(); });
    // GetSceneAt answers a negative index with null before the cast, since -1 as std::size_t would
    // become a huge index. The load methods have four overloads: index or name, each with or
    // without a mode.
    binding::Class<SceneManagerFacade>(env, "Engine.SceneManagement.SceneManager")
        .StaticProperty("sceneCount", [] { return static_cast<int>(SceneManager::sceneCount()); })
        .StaticMethod("GetActiveScene", [] { return SceneManager::GetActiveScene(); })
        .StaticMethod("SetActiveScene", [](Scene* scene) { return SceneManager::SetActiveScene(scene); })
        .StaticMethod(
            "GetSceneAt",
            [](int index) { return index < 0 ? nullptr : SceneManager::GetSceneAt(static_cast<std::size_t>(index)); })
        .StaticMethod("GetSceneByName", &SceneNamed)
        .StaticMethod("CreateScene", [](const std::string& name) { return SceneManager::CreateScene(name); })
        .StaticMethod(
            "MoveGameObjectToScene",
            [](engine::GameObject* go, Scene* scene) { return SceneManager::MoveGameObjectToScene(go, scene); })
        // A scene document for later loads by name, for scripts that run without an application
        // folder (gameshell exec); false, logged, when the text is no scene.
        .StaticMethod("RegisterScene",
                      [](const std::string& name, const std::string& json) {
                          engine::Value document;
                          std::string error;
                          // Being valid JSON is not enough: the top level must be a map, so a text
                          // such as [1, 2] is logged and refused, and nothing is registered.
                          if (!engine::Value::ParseJson(json, document, &error) || !document.IsMap()) {
                              engine::Debug::LogError("RegisterScene: " + name + " is no scene document " + error);
                              return false;
                          }
                          SceneManager::RegisterScene(name, std::move(document));
                          return true;
                      })
        // By build index (an integer) or by name.
        .StaticMethod(
            "LoadScene", [](int index) { return SceneManager::LoadScene(index); },
            [](int index, LoadSceneMode mode) { return SceneManager::LoadScene(index, mode); },
            [](const std::string& name) { return SceneManager::LoadScene(name); },
            [](const std::string& name, LoadSceneMode mode) { return SceneManager::LoadScene(name, mode); })
        .StaticMethod(
            "LoadSceneAsync", [](int index) { return SceneManager::LoadSceneAsync(index); },
            [](int index, LoadSceneMode mode) { return SceneManager::LoadSceneAsync(index, mode); },
            [](const std::string& name) { return SceneManager::LoadSceneAsync(name); },
            [](const std::string& name, LoadSceneMode mode) { return SceneManager::LoadSceneAsync(name, mode); })
        .StaticProperty("sceneCountInBuildSettings", [] { return SceneManager::sceneCountInBuildSettings(); })
        .StaticMethod("GetSceneByBuildIndex", [](int index) { return SceneManager::GetSceneByBuildIndex(index); })
        .StaticMethod(
            "UnloadSceneAsync", [](Scene* scene) { return SceneManager::UnloadSceneAsync(scene); },
            [](const std::string& name) { return SceneManager::UnloadSceneAsync(SceneNamed(name)); });
    // Has to follow the class registration above, whose table it extends.
    RegisterSceneEvents(env);
    // A scene's path is its name (a document may give another "path"); the build list holds names.
    binding::Class<SceneUtilityFacade>(env, "Engine.SceneManagement.SceneUtility")
        .StaticMethod("GetScenePathByBuildIndex", [](int index) { return SceneManager::GetBuildSceneName(index); })
        .StaticMethod("GetBuildIndexByScenePath",
                      [](const std::string& path) { return SceneManager::GetBuildIndex(path); });
}

void RegisterOperations(binding::LuaEnv& env) {
    binding::Class<LoadOperation>(env, "Engine.AsyncOperation")
        .Property("isDone", [](LoadOperation& op) { return op.isDone(); })
        .Method("IsDone", [](LoadOperation& op) { return op.isDone(); })
        .Property("progress", [](LoadOperation& op) { return op.progress(); })
        .Property(
            "priority", [](LoadOperation& op) { return op.priority(); },
            [](LoadOperation& op, int priority) { op.SetPriority(priority); })
        .Property(
            "allowSceneActivation", [](LoadOperation& op) { return op.allowSceneActivation(); },
            [](LoadOperation& op, bool allow) { op.SetAllowSceneActivation(allow); })
        // op:completed('+', fn): fn(op) once the operation is done (at once when it is).
        .Method("completed",
                [](LoadOperation& op, const std::string& verb, std::function<void(std::shared_ptr<LoadOperation>)> fn) {
                    // The verb is checked before the function, so a wrong verb raises even with an
                    // empty function, while '+' with an empty function does nothing. Unlike the
                    // scene events, a listener cannot be removed.
                    if (verb != "+") throw std::invalid_argument("completed: only '+' adds a listener");
                    if (!fn) return;
                    // The script gets shared ownership of the operation, so it may keep it after
                    // the callback. shared_from_this requires the operation to be owned by a
                    // shared_ptr.
                    op.AddCompleted([fn](LoadOperation& done) { fn(done.shared_from_this()); });
                });
}

}  // namespace

void RegisterSceneClasses(binding::LuaEnv& env) {
    RegisterOperations(env);
    RegisterSceneManager(env);
}
