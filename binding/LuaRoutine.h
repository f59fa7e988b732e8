#pragma once
// A Lua coroutine as an engine step routine. A hook (or any operation) that returns a routine
// may get from Lua a coroutine, or a function to run as one; the routine resumes it once per
// wait, and what the coroutine yields is what the routine waits on:
//   nil (or nothing, or any other plain value)   the next frame
//   native.WaitForSeconds(s)                      s seconds of scaled time
//   native.WaitForSecondsRealtime(s)              s seconds of real time
//   native.WaitForEndOfFrame()                    the end of this frame
//   native.WaitForFixedUpdate()                   the next fixed step
//   another coroutine                             runs it as a child routine and waits for it
//   a routine (engine::Routine) or a routine handle  waits for it
//   an object or table with IsDone / isDone       until it reads true (polled once a frame)
//   a table or object with MoveNext (an enumerator)  runs it as a child routine: each step calls
//                                                 MoveNext and waits on Current, until MoveNext
//                                                 answers false
// A Lua error inside the coroutine fails the routine (logged by the frame loop); once the
// environment is disposed, the next resume fails the same way.
#include <memory>

#include <lua.hpp>

#include "binding/Values.h"
#include "engine/runtime/Routine.h"

namespace binding {

class LuaEnv;

// Registers the wait objects (native.WaitForSeconds, ...) in an environment.
void InstallRoutineWaits(LuaEnv& env);

template <>
struct Convert<engine::Routine> {
    // A routine given to Lua: a shared handle a coroutine can yield to wait for it.
    static void Push(lua_State* L, engine::Routine&& routine);
    static bool Is(lua_State* L, int idx);
    // A coroutine, a function (run as a coroutine), an enumerator table (MoveNext/Current), a
    // routine handle made by Push, or nil (an empty routine).
    static engine::Routine Get(lua_State* L, int idx);
};

template <>
struct Convert<engine::RoutineHandle> {
    static void Push(lua_State* L, const engine::RoutineHandle& handle);
    static bool Is(lua_State* L, int idx);
    static engine::RoutineHandle Get(lua_State* L, int idx);
};

}  // namespace binding
