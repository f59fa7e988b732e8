#pragma once
// binding::LuaEnv: the one Lua state of the shell, with its recursive lock, its script loaders,
// its native modules and its disposal. Every call into Lua takes the lock (hooks may be reached
// from the TCP threads). Function handles (LuaFunction) keep only a weak link to the environment
// and become inert once it is disposed.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "binding/LuaMutex.h"

struct lua_State;

namespace binding {

// Lock order, kept everywhere in the binding and the layers that use it:
//   1. the Lua lock (LuaCore::mutex) comes first; pool and queue locks are taken after it, never
//      the other way round;
//   2. no thread joins or waits for another thread while it holds the Lua lock (LuaUnlock lets
//      go of it for the wait);
//   3. no hookable operation is called while a pool or queue lock is held (a filled slot takes
//      the Lua lock);
//   4. engine events raised on worker threads reach Lua through the main thread.

// The part of an environment that outlives it for handles: the state pointer (null once
// disposed) and the lock. Handles hold a weak_ptr to it.
struct LuaCore {
    lua_State* L = nullptr;
    LuaMutex mutex;
    // Calls into Lua now running, on any of the environment's threads (the main state or a
    // coroutine the engine resumes); changed under `mutex`.
    int running = 0;
};

// Rule: every entry into Lua counts itself in its core while it runs, so "is Lua running" sees
// a call inside a coroutine too, not only the main state's stack. The caller holds the lock.
class RunningScope {
public:
    explicit RunningScope(LuaCore& core) : core_(core) { ++core_.running; }
    ~RunningScope() { --core_.running; }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;

private:
    LuaCore& core_;
};

class LuaEnv {
public:
    // A script loader: given the module name `require` asked for (which it may rewrite in place),
    // returns the chunk text, or nothing when it does not know the module.
    using Loader = std::function<std::optional<std::string>(std::string& moduleName)>;
    using NativeModule = int (*)(lua_State*);

    LuaEnv();
    ~LuaEnv();
    LuaEnv(const LuaEnv&) = delete;
    LuaEnv& operator=(const LuaEnv&) = delete;

    lua_State* L() const { return core_->L; }
    LuaMutex& Mutex() { return core_->mutex; }
    const std::shared_ptr<LuaCore>& Core() const { return core_; }
    bool IsDisposed() const { return core_->L == nullptr; }

    // Runs text as a chunk named `chunkName`. On a Lua error returns false and, when `error` is
    // given, fills it with the message and its traceback. Results are discarded.
    bool DoString(std::string_view text, const std::string& chunkName, std::string* error = nullptr);

    // Adds a loader consulted by `require` before the standard searchers, in the order added.
    void AddLoader(Loader loader);
    // Registers a native module under package.preload[name].
    void AddBuildin(const std::string& name, NativeModule open);

    // One incremental step of the garbage collector.
    void Tick();
    // Whether a call into the state is running on any of its threads (a script reached the
    // host from inside Lua): closing the state now would pull it out from under that code.
    bool IsRunning() const;
    // Closes the state; handles still held elsewhere become inert. Refused (false, the state
    // stays open) while a call is running.
    bool Dispose();

    // The environment a raw state belongs to (for C functions that need the loaders).
    static LuaEnv* FromState(lua_State* L);

    // Runs one loader lookup for `require`; used by the searcher installed in the state.
    std::optional<std::string> FindModule(std::string& moduleName);

private:
    void InstallSearcher();
    void Close();

    std::shared_ptr<LuaCore> core_;
    std::vector<Loader> loaders_;
};

}  // namespace binding
