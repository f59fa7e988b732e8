#include "binding/LuaRoutine.h"

#include <cstring>
#include <mutex>
#include <string>
#include <variant>

#include "binding/Class.h"
#include "binding/LuaEnv.h"
#include "binding/LuaStack.h"

namespace binding {

namespace {

// A value kept in the registry of an environment; inert once the environment is disposed.
class LuaRef {
public:
    LuaRef(const std::shared_ptr<LuaCore>& core, lua_State* L, int idx) : core_(core) {
        lua_pushvalue(L, idx);
        ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    ~LuaRef() {
        auto core = core_.lock();
        if (!core) return;
        std::lock_guard lock(core->mutex);
        if (core->L) luaL_unref(core->L, LUA_REGISTRYINDEX, ref_);
    }
    LuaRef(const LuaRef&) = delete;
    LuaRef& operator=(const LuaRef&) = delete;

    std::shared_ptr<LuaCore> Core() const { return core_.lock(); }
    // Makes no check of its own: the caller holds the lock and passes a state of the same
    // environment, as the index means nothing in another registry.
    void PushLocked(lua_State* L) const { lua_rawgeti(L, LUA_REGISTRYINDEX, ref_); }

private:
    std::weak_ptr<LuaCore> core_;
    int ref_ = LUA_NOREF;
};

// What one resume of the coroutine asks the routine to wait on.
struct Finished {};
struct Poll {
    // Shared because a LuaRef cannot be copied, while the polling closure in RunCoroutine needs
    // its own hold on the operation.
    std::shared_ptr<LuaRef> operation;
};
// The alternatives' order is the switch of RunCoroutine.
using Wait =
    std::variant<Finished, engine::NextFrame, engine::WaitForSeconds, engine::WaitForSecondsRealtime,
                 engine::WaitForEndOfFrame, engine::WaitForFixedUpdate, engine::Routine, engine::RoutineHandle, Poll>;

engine::Routine RunCoroutine(std::shared_ptr<LuaRef> thread);

// Whether the value at idx may be indexed without raising.
bool Indexable(lua_State* L, int idx) {
    if (lua_type(L, idx) == LUA_TTABLE) return true;
    if (lua_type(L, idx) != LUA_TUSERDATA) return false;
    // luaL_getmetafield pushes nothing when the field is missing, so only the other branch has a
    // value to pop.
    if (luaL_getmetafield(L, idx, "__index") == LUA_TNIL) return false;
    lua_pop(L, 1);
    return true;
}

// Whether the value at idx is an enumerator: a table (or object) with a MoveNext function.
bool IsEnumerator(lua_State* L, int idx) {
    if (!Indexable(L, idx)) return false;
    const bool is = lua_getfield(L, idx, "MoveNext") == LUA_TFUNCTION;
    lua_pop(L, 1);
    return is;
}

// The enumerator bridge: a routine that calls MoveNext once per step and waits on Current, as
// the engine runs an enumerator given as a routine. Pushes nothing; the coroutine is built on L.
engine::Routine EnumeratorRoutine(const std::shared_ptr<LuaCore>& core, lua_State* L, int idx) {
    idx = lua_absindex(L, idx);
    static const char* const ADAPTER =
        "local e = ...\n"
        "return function() while e:MoveNext() do coroutine.yield(e.Current) end end";
    if (luaL_loadbuffer(L, ADAPTER, std::strlen(ADAPTER), "=enumerator") != LUA_OK) {
        std::string message = ErrorText(L, -1);
        lua_pop(L, 1);
        throw LuaError("Lua routine: " + message);
    }
    lua_pushvalue(L, idx);
    lua_call(L, 1, 1);
    lua_State* co = lua_newthread(L);
    lua_pushvalue(L, -2);
    lua_xmove(L, co, 1);
    auto thread = std::make_shared<LuaRef>(core, L, -1);
    lua_pop(L, 2);
    return RunCoroutine(std::move(thread));
}

// Reads what the coroutine yielded (moved to idx of the main state `co`).
Wait ReadYield(const std::shared_ptr<LuaCore>& core, lua_State* co, int idx) {
    idx = lua_absindex(co, idx);
    if (ObjectHandle* h = ToHandle(co, idx)) {
        void* p = h->Get();
        if (p && !h->isEngineObject) {
            if (h->type == typeid(engine::WaitForSeconds)) return *static_cast<engine::WaitForSeconds*>(p);
            if (h->type == typeid(engine::WaitForSecondsRealtime))
                return *static_cast<engine::WaitForSecondsRealtime*>(p);
            if (h->type == typeid(engine::WaitForEndOfFrame)) return engine::WaitForEndOfFrame{};
            if (h->type == typeid(engine::WaitForFixedUpdate)) return engine::WaitForFixedUpdate{};
            if (h->type == typeid(engine::RoutineHandle)) return *static_cast<engine::RoutineHandle*>(p);
            // A routine can be waited on once: the wait takes it.
            if (h->type == typeid(engine::Routine)) return std::move(*static_cast<engine::Routine*>(p));
        }
    }
    if (lua_type(co, idx) == LUA_TTHREAD) return RunCoroutine(std::make_shared<LuaRef>(core, co, idx));
    if (Indexable(co, idx)) {
        for (const char* name : {"IsDone", "isDone"}) {
            const int type = lua_getfield(co, idx, name);
            lua_pop(co, 1);
            if (type != LUA_TNIL) return Poll{std::make_shared<LuaRef>(core, co, idx)};
        }
        if (IsEnumerator(co, idx)) return EnumeratorRoutine(core, co, idx);
    }
    return engine::NextFrame{};
}

// Whether a polled operation is done: obj:IsDone() / obj.IsDone / obj.isDone. An operation
// whose check fails, or whose environment is gone, counts as done so the routine goes on (and
// meets the failure on its next resume).
bool PollDone(const LuaRef& op) {
    auto core = op.Core();
    if (!core) return true;
    std::lock_guard lock(core->mutex);
    lua_State* L = core->L;
    if (!L) return true;
    RunningScope running(*core);
    StackGuard guard(L);
    // The lookup runs inside a protected C function because both an __index metamethod and the
    // IsDone function itself may raise; lua_pcall below turns that into "done".
    lua_pushcfunction(L, [](lua_State* S) {
        for (const char* name : {"IsDone", "isDone"}) {
            if (lua_getfield(S, 1, name) == LUA_TNIL) {
                lua_pop(S, 1);
                continue;
            }
            if (lua_isfunction(S, -1)) {
                lua_pushvalue(S, 1);
                lua_call(S, 1, 1);
            }
            return 1;
        }
        lua_pushboolean(S, 1);
        return 1;
    });
    op.PushLocked(L);
    if (lua_pcall(L, 1, 1, 0) != LUA_OK) return true;
    // Lua truth applies: nil and false keep the routine waiting, while 0 counts as done.
    return lua_toboolean(L, -1) != 0;
}

// One resume; throws LuaError when the coroutine fails or the environment is gone.
Wait Resume(const LuaRef& thread) {
    auto core = thread.Core();
    if (!core) throw LuaError("Lua routine: the Lua environment has been disposed");
    std::unique_lock lock(core->mutex);
    lua_State* L = core->L;
    if (!L) throw LuaError("Lua routine: the Lua environment has been disposed");
    RunningScope running(*core);
    StackGuard guard(L);
    thread.PushLocked(L);
    lua_State* co = lua_tothread(L, -1);
    const int coStatus = lua_status(co);
    if (coStatus != LUA_OK && coStatus != LUA_YIELD) throw LuaError("Lua routine: the coroutine is dead");
    // A new coroutine and a finished one both report LUA_OK. The new one still has its function on
    // the stack; the finished one has an empty stack.
    if (coStatus == LUA_OK && lua_gettop(co) == 0) return Finished{};
    int results = 0;
    // Resumes with no arguments, so coroutine.yield returns nothing to the script.
    const int status = lua_resume(co, L, 0, &results);
    if (status == LUA_OK) {
        // Return values left here would make the finished coroutine look new: with two of them
        // lua_gettop would be 2, and another Resume would try to start it.
        lua_pop(co, results);
        return Finished{};
    }
    if (status != LUA_YIELD) {
        std::string message = ErrorText(co, -1);
        // A failed coroutine keeps its call stack, so the traceback can still be read from it;
        // this has to come before lua_settop clears the values. Its error status remains, and a
        // later Resume reports it as dead.
        luaL_traceback(L, co, message.c_str(), 0);
        message = ErrorText(L, -1);
        lua_settop(co, 0);
        throw LuaError("Lua routine: " + message);
    }
    // The yielded values are read on the main state: a suspended coroutine runs nothing, not
    // even the metamethods the reading may call.
    lua_xmove(co, L, results);
    // Only the first yielded value counts; a bare yield waits for the next frame.
    return results > 0 ? ReadYield(core, L, -results) : Wait(engine::NextFrame{});
}

// The waits are named locals, not temporaries of the co_await statements: g++ 12 destroys an
// aggregate or closure temporary of such a statement twice (see engine/runtime/WaitKinds.h).
engine::Routine RunCoroutine(std::shared_ptr<LuaRef> thread) {
    for (;;) {
        Wait wait = Resume(*thread);
        switch (wait.index()) {
            case 0: co_return;
            case 1: co_await engine::NextFrame{}; break;
            case 2: {
                engine::WaitForSeconds seconds = std::get<2>(wait);
                co_await seconds;
                break;
            }
            case 3: {
                engine::WaitForSecondsRealtime seconds = std::get<3>(wait);
                co_await seconds;
                break;
            }
            case 4: co_await engine::WaitForEndOfFrame{}; break;
            case 5: co_await engine::WaitForFixedUpdate{}; break;
            case 6: {
                // Moved, not copied, so this frame owns the child until it has finished.
                engine::Routine child = std::move(std::get<6>(wait));
                co_await child;
                break;
            }
            case 7: {
                engine::RoutineHandle handle = std::get<7>(wait);
                co_await handle;
                break;
            }
            default: {
                // The closure's copy of this pointer keeps the operation's registry reference in
                // place for as long as it is polled.
                std::shared_ptr<LuaRef> op = std::get<8>(wait).operation;
                auto done = [op] { return PollDone(*op); };
                engine::WaitUntil until{done};
                co_await std::move(until);
                break;
            }
        }
    }
}

}  // namespace

void InstallRoutineWaits(LuaEnv& env) {
    Class<engine::WaitForSeconds>(env, "WaitForSeconds").Constructor<double>();
    Class<engine::WaitForSecondsRealtime>(env, "WaitForSecondsRealtime").Constructor<double>();
    Class<engine::WaitForEndOfFrame>(env, "WaitForEndOfFrame").Constructor<>();
    Class<engine::WaitForFixedUpdate>(env, "WaitForFixedUpdate").Constructor<>();
    // This class and Routine get no constructor here; registering them gives scripts their methods
    // on the objects that the Push functions below create.
    Class<engine::RoutineHandle>(env, "RoutineHandle")
        .Method("IsDone", &engine::RoutineHandle::IsDone)
        .Method("Stop", &engine::RoutineHandle::Stop);
    Class<engine::Routine>(env, "Routine").Method("IsDone", &engine::Routine::IsDone);
}

// The routine moves into a shared object that the Lua handle refers to. Passing that handle to a
// routine parameter, or yielding it, moves the routine out again, so it serves once.
void Convert<engine::Routine>::Push(lua_State* L, engine::Routine&& routine) {
    auto shared = std::make_shared<engine::Routine>(std::move(routine));
    PushSharedObject(L, shared, shared.get(), typeid(engine::Routine));
}

bool Convert<engine::Routine>::Is(lua_State* L, int idx) {
    const int type = lua_type(L, idx);
    if (type == LUA_TNIL || type == LUA_TNONE || type == LUA_TTHREAD || type == LUA_TFUNCTION) return true;
    ObjectHandle* h = ToHandle(L, idx);
    return (h && h->type == typeid(engine::Routine)) || (type == LUA_TTABLE && IsEnumerator(L, idx));
}

engine::Routine Convert<engine::Routine>::Get(lua_State* L, int idx) {
    const int type = lua_type(L, idx);
    if (type == LUA_TNIL || type == LUA_TNONE) return {};
    if (ObjectHandle* h = ToHandle(L, idx); h && h->type == typeid(engine::Routine)) {
        auto* routine = static_cast<engine::Routine*>(h->Get());
        if (!routine) return {};
        return std::move(*routine);
    }
    const bool enumerator = type == LUA_TTABLE && IsEnumerator(L, idx);
    if (type != LUA_TTHREAD && type != LUA_TFUNCTION && !enumerator)
        ThrowConversion(L, idx, "coroutine, function or enumerator");
    LuaEnv* env = LuaEnv::FromState(L);
    if (!env) throw ConversionError("a Lua routine needs a state of a LuaEnv");
    if (enumerator) return EnumeratorRoutine(env->Core(), L, idx);
    if (type == LUA_TTHREAD) return RunCoroutine(std::make_shared<LuaRef>(env->Core(), L, idx));
    idx = lua_absindex(L, idx);
    lua_State* co = lua_newthread(L);
    lua_pushvalue(L, idx);
    lua_xmove(L, co, 1);
    auto thread = std::make_shared<LuaRef>(env->Core(), L, -1);
    lua_pop(L, 1);
    return RunCoroutine(std::move(thread));
}

void Convert<engine::RoutineHandle>::Push(lua_State* L, const engine::RoutineHandle& handle) {
    auto shared = std::make_shared<engine::RoutineHandle>(handle);
    PushSharedObject(L, shared, shared.get(), typeid(engine::RoutineHandle));
}

bool Convert<engine::RoutineHandle>::Is(lua_State* L, int idx) {
    ObjectHandle* h = ToHandle(L, idx);
    return lua_isnoneornil(L, idx) || (h && h->type == typeid(engine::RoutineHandle));
}

engine::RoutineHandle Convert<engine::RoutineHandle>::Get(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return {};
    ObjectHandle* h = ToHandle(L, idx);
    if (!h || h->type != typeid(engine::RoutineHandle)) ThrowConversion(L, idx, "routine handle");
    auto* handle = static_cast<engine::RoutineHandle*>(h->Get());
    // A handle whose object is gone reads as an empty routine handle, the same as nil.
    return handle ? *handle : engine::RoutineHandle();
}

}  // namespace binding
